/*
 * Runs an HTTP/1.1 server on Boost.Beast. One acceptor on an io_context, run by the I/O threads,
 * hands each connection to a Session on its own strand. The session reads one request at a time
 * under deadlines, runs it on a separate worker pool and writes the answer back on the strand.
 * Impl holds the routes, the error handler and the connection counts; Reserve and Release, under
 * countMutex, bound connections in total and per peer address. A connection past a bound gets an
 * immediate 503 and is closed, and every error answer passes through Fail.
 */
#include "HttpServer.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <regex>
#include <thread>

namespace service {

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
using tcp = boost::asio::ip::tcp;

namespace {

// ASCII case-insensitive equality, used for header names and the Expect value.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

/// Sent without waiting to a connection past a bound, which is then closed.
constexpr std::string_view kBusyAnswer = "HTTP/1.1 503 Service Unavailable\r\n"
                                         "Content-Type: text/plain; charset=us-ascii\r\n"
                                         "Content-Length: 35\r\n"
                                         "Retry-After: 5\r\n"
                                         "Connection: close\r\n\r\n"
                                         "Too many connections; try it again.";

// How many pending connections the system may queue before they are accepted.
constexpr int kListenBacklog = 256;

} // namespace

// The first header with a matching name wins; an absent header gives an empty string.
std::string HttpRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (SameName(key, name))
            return value;
    return {};
}

void HttpResponse::SetContent(std::string content, std::string type)
{
    body = std::move(content);
    contentType = std::move(type);
}

// Replaces the first header with the same name in any case, or else appends, so each name is set
// once.
void HttpResponse::SetHeader(std::string name, std::string value)
{
    for (auto& [key, v] : headers)
        if (SameName(key, name)) {
            v = std::move(value);
            return;
        }
    headers.emplace_back(std::move(name), std::move(value));
}

struct HttpServer::Impl {
    struct Route {
        std::string method;
        std::regex pattern;
        Handler handler;
    };

    explicit Impl(HttpLimits l) : limits(l) {}

    /// Takes a connection slot for the address; false past a bound.
    bool Reserve(const std::string& address)
    {
        std::lock_guard lock(countMutex);
        // operator[] inserts a zero count for a new address; a refused new address is erased
        // again, so the map holds only addresses with live connections.
        int& mine = perAddress[address];
        // Example: with connectionsPerAddress at 4, an address already holding 4 is refused even
        // when the total is far below its bound.
        if (mine >= limits.connectionsPerAddress || total >= limits.maxConnections) {
            if (mine == 0)
                perAddress.erase(address);
            ++counters.refusedBusy;
            return false;
        }
        ++mine;
        ++total;
        return true;
    }

    void Release(const std::string& address)
    {
        std::lock_guard lock(countMutex);
        auto it = perAddress.find(address);
        // The address's entry goes once its count reaches zero.
        if (it != perAddress.end() && --it->second <= 0)
            perAddress.erase(it);
        --total;
    }

    void CountTimeout()
    {
        std::lock_guard lock(countMutex);
        ++counters.timedOut;
    }

    /// Runs the matching route (or the error handler) for a parsed request.
    /// A known path asked with another method is "no such page" too.
    void Handle(HttpRequest& req, HttpResponse& res) const
    {
        for (const auto& route : routes) {
            std::smatch m;
            // Exact method comparison and a match of the whole path, not a prefix; the query
            // string has already been cut off.
            if (route.method != req.method || !std::regex_match(req.path, m, route.pattern))
                continue;
            // Capture groups reach the handler through req.matches, with the whole path at index
            // 0.
            req.matches.assign(m.begin(), m.end());
            try {
                route.handler(req, res);
            } catch (const std::exception&) {
                // A throwing handler's partial response, headers included, is discarded and
                // replaced by a 500.
                res = HttpResponse();
                res.status = 500;
                Fail(req, res);
            }
            return;
        }
        // No route matched, including a known path asked with another method.
        res.status = 404;
        Fail(req, res);
    }

    void Fail(const HttpRequest& req, HttpResponse& res) const
    {
        // The error handler starts from an empty body; if it leaves the body empty, a plain text
        // line with the status is sent.
        res.body.clear();
        if (errorHandler)
            errorHandler(req, res);
        if (res.body.empty())
            res.SetContent("Error " + std::to_string(res.status) + "\n", "text/plain; charset=us-ascii");
    }

    void Accept();
    void OnAccept(tcp::socket socket);

    HttpLimits limits;
    std::vector<Route> routes;
    Handler errorHandler;

    mutable std::mutex countMutex;
    std::map<std::string, int> perAddress;
    int total = 0;
    // Counts of refused and timed-out connections, copied out by Counters under countMutex.
    HttpCounters counters;

    std::vector<std::thread> ioThreads;
    std::unique_ptr<net::thread_pool> workers;
    std::atomic<bool> running{false};
    int port = 0;
    std::mutex stopMutex;
    // Destroyed first: the sessions it still holds release their slots above.
    net::io_context ioc;
    std::optional<tcp::acceptor> acceptor;
    std::optional<net::steady_timer> retryTimer;
};

namespace {

/// One connection: reads requests one after the other, each under its
/// deadlines, hands them to a worker and writes the answers back.
class Session : public std::enable_shared_from_this<Session> {
public:
    // The caller has already reserved a slot for address; the destructor gives it back once no
    // pending operation holds the session.
    Session(HttpServer::Impl& server, tcp::socket socket, std::string address)
        : m_server(server), m_stream(std::move(socket)), m_address(std::move(address))
    {
    }
    ~Session() { m_server.Release(m_address); }

    void Start()
    {
        // Every handler binds shared_from_this, so the session lives as long as an operation is
        // pending on it; the first read starts on the connection's strand.
        net::dispatch(m_stream.get_executor(), beast::bind_front_handler(&Session::Read, shared_from_this()));
    }

private:
    void Read()
    {
        // A fresh parser for each request, with its limits set before reading; the header read
        // runs under the header deadline.
        m_parser.emplace();
        m_parser->header_limit(static_cast<uint32_t>(m_server.limits.maxHeaderBytes));
        m_parser->body_limit(m_server.limits.maxBodyBytes);
        m_stream.expires_after(m_server.limits.headerDeadline);
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
    }

    void OnHeader(beast::error_code ec, size_t)
    {
        if (ec)
            return Failed(ec);
        // A request without a body is complete once its header is read.
        if (m_parser->is_done())
            return Dispatch();
        m_stream.expires_after(m_server.limits.bodyDeadline);
        // A client sending Expect: 100-continue holds back its body until the interim answer
        // arrives, so that answer is written before the body is read.
        if (SameName(std::string(m_parser->get()[http::field::expect]), "100-continue")) {
            static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
            net::async_write(m_stream, net::buffer(kContinue.data(), kContinue.size()),
                             [self = shared_from_this()](beast::error_code e, size_t) {
                                 if (e)
                                     return self->Failed(e);
                                 self->ReadBody();
                             });
            return;
        }
        ReadBody();
    }

    void ReadBody()
    {
        http::async_read(m_stream, m_buffer, *m_parser, beast::bind_front_handler(&Session::OnBody, shared_from_this()));
    }

    void OnBody(beast::error_code ec, size_t)
    {
        if (ec)
            return Failed(ec);
        Dispatch();
    }

    /// A request that could not be read: closed quietly when the client went
    /// away or missed a deadline, answered with a status when it was malformed.
    void Failed(beast::error_code ec)
    {
        // A missed deadline is counted and the connection closed without an answer.
        if (ec == beast::error::timeout) {
            m_server.CountTimeout();
            return Close();
        }
        if (ec == http::error::end_of_stream || ec == net::error::eof || ec == net::error::connection_reset ||
            ec == net::error::operation_aborted || ec == net::error::broken_pipe)
            return Close();
        int status = 400;
        if (ec == http::error::body_limit)
            status = 413;
        else if (ec == http::error::header_limit)
            status = 431;
        // The status answer for a malformed request is the connection's last, and nothing after it
        // is read.
        m_keepAlive = false;
        HttpRequest req;
        // No request was parsed, so the error handler gets one with only a method and the peer
        // set.
        req.method = "GET";
        req.peer = m_address;
        HttpResponse res;
        res.status = status;
        m_server.Fail(req, res);
        Write(std::move(res));
    }

    void Dispatch()
    {
        auto& msg = m_parser->get();
        auto req = std::make_shared<HttpRequest>();
        req->method = std::string(msg.method_string());
        req->target = std::string(msg.target());
        // The path drops the query: "/a?b=1" gives "/a".
        req->path = req->target.substr(0, req->target.find('?'));
        req->body = std::move(msg.body());
        req->peer = m_address;
        for (const auto& field : msg)
            req->headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        m_keepAlive = msg.keep_alive();
        // No deadline while the worker runs, so a slow handler does not time the connection out.
        m_stream.expires_never();
        // The handler runs on the worker pool, off the I/O threads; its response is posted back to
        // the stream's strand, so the write runs there like every other operation on this socket.
        net::post(*m_server.workers, [self = shared_from_this(), req] {
            HttpResponse res;
            self->m_server.Handle(*req, res);
            net::post(self->m_stream.get_executor(), [self, res = std::move(res)]() mutable {
                self->Write(std::move(res));
            });
        });
    }

    void Write(HttpResponse res)
    {
        // The response is a member because async_write needs it alive until the write completes.
        auto& out = m_response;
        out = {};
        out.version(11);
        out.result(static_cast<unsigned>(res.status));
        out.set(http::field::content_type, res.contentType);
        for (const auto& [name, value] : res.headers)
            out.set(name, value);
        out.body() = std::move(res.body);
        out.keep_alive(m_keepAlive);
        // Sets Content-Length from the body.
        out.prepare_payload();
        m_stream.expires_after(m_server.limits.writeDeadline);
        http::async_write(m_stream, out, beast::bind_front_handler(&Session::OnWrite, shared_from_this()));
    }

    void OnWrite(beast::error_code ec, size_t)
    {
        if (ec) {
            if (ec == beast::error::timeout)
                m_server.CountTimeout();
            return Close();
        }
        // Otherwise the next request is read on the same connection; m_buffer keeps any bytes
        // already received past the previous request.
        if (!m_keepAlive)
            return Close();
        Read();
    }

    void Close()
    {
        beast::error_code ignored;
        // Errors are ignored because the peer may already be gone; once no operation is pending,
        // the last reference drops and the slot is released.
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.close();
    }

    HttpServer::Impl& m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<http::request_parser<http::string_body>> m_parser;
    http::response<http::string_body> m_response;
    std::string m_address;
    bool m_keepAlive = false;
};

} // namespace

void HttpServer::Impl::Accept()
{
    // Each accepted connection gets its own strand.
    acceptor->async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        // After Stop or a closed acceptor, the loop ends without arming another accept.
        if (!running || !acceptor->is_open())
            return;
        // The retry timer re-arms accept after 50 ms, and only while the server is running.
        if (ec) {
            // Out of descriptors and the like: try again shortly rather than spin.
            retryTimer->expires_after(std::chrono::milliseconds(50));
            retryTimer->async_wait([this](beast::error_code e) {
                if (!e && running)
                    Accept();
            });
            return;
        }
        OnAccept(std::move(socket));
        Accept();
    });
}

void HttpServer::Impl::OnAccept(tcp::socket socket)
{
    beast::error_code ec;
    // A peer that has already gone away has no endpoint, and its socket is dropped.
    const auto peer = socket.remote_endpoint(ec);
    if (ec)
        return;
    std::string address = peer.address().to_string();
    if (!Reserve(address)) {
        // The busy answer is one non-blocking write, so a slow client cannot hold an I/O thread;
        // whatever does not fit at once is not sent.
        socket.non_blocking(true, ec);
        socket.write_some(net::buffer(kBusyAnswer.data(), kBusyAnswer.size()), ec);
        socket.shutdown(tcp::socket::shutdown_both, ec);
        socket.close(ec);
        return;
    }
    std::make_shared<Session>(*this, std::move(socket), std::move(address))->Start();
}

HttpServer::HttpServer(HttpLimits limits) : m_impl(std::make_unique<Impl>(limits)) {}

HttpServer::~HttpServer()
{
    Stop();
}

void HttpServer::Route(const std::string& method, const std::string& pathPattern, Handler handler)
{
    // The pattern is compiled once, here; std::regex throws std::regex_error for an invalid
    // pattern.
    m_impl->routes.push_back({method, std::regex(pathPattern), std::move(handler)});
}

void HttpServer::SetErrorHandler(Handler handler)
{
    m_impl->errorHandler = std::move(handler);
}

bool HttpServer::Start(const std::string& host, int port, std::string& error)
{
    Impl& s = *m_impl;
    if (s.running) {
        error = "the server is already running";
        return false;
    }
    const std::string where = host + ":" + std::to_string(port);
    beast::error_code ec;
    tcp::endpoint endpoint;
    // A literal address is used as given; anything else is resolved and the first result taken.
    const auto address = net::ip::make_address(host, ec);
    if (!ec) {
        endpoint = tcp::endpoint(address, static_cast<unsigned short>(port));
    } else {
        tcp::resolver resolver(s.ioc);
        auto results = resolver.resolve(host, std::to_string(port), ec);
        if (ec || results.empty()) {
            error = "cannot listen on " + where + ": the host name does not resolve";
            return false;
        }
        endpoint = results.begin()->endpoint();
    }
    s.acceptor.emplace(s.ioc);
    s.acceptor->open(endpoint.protocol(), ec);
    // Address reuse only lets a restarted service bind while old connections
    // linger in TIME_WAIT; Linux still refuses a port another socket listens
    // on. Port sharing (SO_REUSEPORT) is never asked for.
    if (!ec)
        s.acceptor->set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        s.acceptor->bind(endpoint, ec);
    if (ec) {
        error = ec == net::error::address_in_use
                    ? where + " is already in use: another program (perhaps another vantrelle-service) listens there"
                    : "cannot listen on " + where + ": " + ec.message();
        s.acceptor.reset();
        return false;
    }
    s.acceptor->listen(kListenBacklog, ec);
    if (ec) {
        error = "cannot listen on " + where + ": " + ec.message();
        s.acceptor.reset();
        return false;
    }
    // With port 0 the system picks a free port; Port reports the one actually bound.
    s.port = s.acceptor->local_endpoint().port();
    s.retryTimer.emplace(s.ioc);
    // Both thread counts are raised to at least 1.
    s.workers = std::make_unique<net::thread_pool>(static_cast<size_t>(std::max(1, s.limits.workerThreads)));
    s.running = true;
    // The first accept is armed before any thread runs the context, so ioc.run has work and does
    // not return at once.
    s.Accept();
    for (int i = 0; i < std::max(1, s.limits.ioThreads); ++i)
        s.ioThreads.emplace_back([&s] { s.ioc.run(); });
    return true;
}

void HttpServer::Stop()
{
    Impl& s = *m_impl;
    std::lock_guard lock(s.stopMutex);
    // Only the call that switches running off goes on, and stopMutex makes a concurrent call wait
    // for it; a server that was never started returns here.
    if (!s.running.exchange(false))
        return;
    // The I/O threads are stopped and joined first, then the worker pool is waited for.
    s.ioc.stop();
    for (auto& t : s.ioThreads)
        t.join();
    s.ioThreads.clear();
    s.workers->join();
    // No thread runs the sockets any more: the port is let go at once.
    beast::error_code ignored;
    s.acceptor->close(ignored);
}

int HttpServer::Port() const
{
    return m_impl->port;
}

HttpCounters HttpServer::Counters() const
{
    std::lock_guard lock(m_impl->countMutex);
    return m_impl->counters;
}

} // namespace service
