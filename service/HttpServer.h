#pragma once
// The stand-in service's HTTP/1.1 server (Boost.Beast over Boost.Asio).
//
// Slow or hostile clients cannot hold it up:
// - every socket is read and written asynchronously, so a client that
//   sends nothing, or one byte at a time, costs no thread;
// - the request line and headers must arrive within a fixed time from the
//   start of the request, the body within another, the answer must be
//   taken within a third, whatever the pace of the bytes;
// - one client address holds a bounded number of connections, and the
//   whole server another bound; a connection past either bound is answered
//   503 at once and closed;
// - handlers run on their own pool of workers, apart from the sockets.
// The listening port is never shared with another program: a second server
// on a busy port fails to start and says so.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace service {

struct HttpRequest {
    std::string method;  ///< "GET", "POST", ...
    std::string target;  ///< as sent: path and query
    std::string path;    ///< target up to "?"
    std::string body;
    std::string peer;    ///< the client's address
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::string> matches; ///< the route pattern's groups, [0] the whole path

    /// The first header of that name (case-insensitive), or "".
    std::string Header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers;

    void SetContent(std::string content, std::string type);
    void SetHeader(std::string name, std::string value);
};

struct HttpLimits {
    std::chrono::milliseconds headerDeadline{10000}; ///< request line and headers, from the request's start
    std::chrono::milliseconds bodyDeadline{10000};   ///< the body, from the end of the headers
    std::chrono::milliseconds writeDeadline{30000};  ///< the whole answer
    size_t maxHeaderBytes = 16 * 1024;
    size_t maxBodyBytes = 8 * 1024;
    int connectionsPerAddress = 24;
    int maxConnections = 512;
    int ioThreads = 2;
    int workerThreads = 8;
};

/// What the server has turned away since it started.
struct HttpCounters {
    uint64_t refusedBusy = 0; ///< connections past the per-address or total bound
    uint64_t timedOut = 0;    ///< requests that missed a deadline
};

class HttpServer {
public:
    using Handler = std::function<void(const HttpRequest&, HttpResponse&)>;

    explicit HttpServer(HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    /// Routes requests of the method whose path matches the whole regular
    /// expression. Routes are tried in the order added. Add them before Start.
    void Route(const std::string& method, const std::string& pathPattern, Handler handler);
    /// Called with the status already set (404 for no route, 400, 408, 413,
    /// 431 for refused requests) to fill in the page.
    void SetErrorHandler(Handler handler);

    /// Binds host:port (port 0 picks a free one) and starts serving. False,
    /// with the reason in error, when the address cannot be bound; a port
    /// another program listens on is never shared.
    bool Start(const std::string& host, int port, std::string& error);
    /// Stops accepting and serving; waits for running handlers. Idempotent.
    void Stop();
    int Port() const;
    HttpCounters Counters() const;

    /// The sockets, sessions and workers (defined with the server's code).
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace service
