/*
 * A scripted HTTP server on loopback for network tests. The constructor binds a free port and
 * starts an accept thread, and each accepted connection runs the script on its own thread through
 * a FaultConnection, which reads requests, writes answers and pauses. Every fully headed request
 * is recorded under the server's mutex for Requests(). The destructor marks the server as
 * stopping, shuts down open sockets, wakes pauses and the accept poll, then joins all threads. The
 * NoAccept form fills the backlog so connection attempts hang, and ClosedPort hands out a port
 * with no listener.
 */
#include "FaultServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace nettest {

namespace {

int ListenOnLoopback(int backlog, int& port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, backlog) != 0) {
        ::close(fd);
        throw std::runtime_error("bind/listen failed");
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

// Header names are stored lowercased so that lookups such as "content-length" ignore the client's
// case.
std::string Lower(std::string s)
{
    for (auto& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

// ---------------------------------------------------------------------------

ReceivedRequest FaultConnection::ReadRequest()
{
    // Requests that were pipelined are handled by starting from bytes a previous call read past
    // its body. Giving up (peer closed, or a head over 64 KiB with no blank line) returns an empty
    // request that is not recorded.
    ReceivedRequest req;
    // Clearing after the move leaves m_pending defined as empty, since a moved-from string's
    // contents are unspecified.
    std::string data = std::move(m_pending);
    m_pending.clear();
    char buf[4096];
    size_t headEnd;
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        if (data.size() > 64 * 1024)
            return req;
        ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0)
            return req;
        data.append(buf, static_cast<size_t>(n));
    }
    std::string head = data.substr(0, headEnd);
    std::string rest = data.substr(headEnd + 4);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t sp1 = requestLine.find(' ');
    size_t sp2 = requestLine.find(' ', sp1 + 1);
    req.method = requestLine.substr(0, sp1);
    req.path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
    // Headers start after the first CRLF; a head with no CRLF holds only the request line and has
    // no headers. A repeated header name keeps its last value.
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t end = head.find("\r\n", pos);
        if (end == std::string::npos)
            end = head.size();
        std::string line = head.substr(pos, end - pos);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string value = line.substr(colon + 1);
            value.erase(0, value.find_first_not_of(' '));
            req.headers[Lower(line.substr(0, colon))] = value;
        }
        pos = end + 2;
    }
    size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end())
        length = std::stoul(it->second);
    while (rest.size() < length) {
        ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        if (n <= 0)
            break;
        rest.append(buf, static_cast<size_t>(n));
    }
    req.body = rest.substr(0, length);
    // Bytes past the body belong to the next request and wait in m_pending.
    if (rest.size() > length)
        m_pending = rest.substr(length);
    // False when the peer stopped sending before Content-Length bytes arrived, and such a request
    // is still recorded.
    req.complete = req.body.size() == length;
    m_server.Record(req);
    return req;
}

bool FaultConnection::Send(const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // send may write only part of the buffer, hence the loop. MSG_NOSIGNAL makes a closed peer
        // give an error here instead of raising SIGPIPE.
        ssize_t n = ::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool FaultConnection::SendHead(int status, int64_t contentLength)
{
    std::string head = "HTTP/1.1 " + std::to_string(status) + (status < 400 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: text/plain\r\n";
    // A negative length leaves the header out, so the body runs until the connection closes.
    if (contentLength >= 0)
        head += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return Send(head);
}

bool FaultConnection::SendAnswer(int status, const std::string& body)
{
    // The body is sent only if the whole head went out.
    return SendHead(status, static_cast<int64_t>(body.size())) && Send(body);
}

bool FaultConnection::Pause(int ms)
{
    std::unique_lock lock(m_server.m_mutex);
    // With a predicate, wait_for returns the predicate's value, so this is true only when the full
    // time passed without the server stopping.
    return !m_server.m_stopWake.wait_for(lock, std::chrono::milliseconds(ms),
                                         [this] { return m_server.m_stopping.load(); });
}

bool FaultConnection::Stopping() const
{
    return m_server.m_stopping.load();
}

// ---------------------------------------------------------------------------

FaultServer::FaultServer(Script script) : m_script(std::move(script))
{
    m_listenFd = ListenOnLoopback(64, m_port);
    if (::pipe2(m_stopPipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // The thread starts last, once the listening socket and stop pipe exist.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

FaultServer::FaultServer(NoAccept)
{
    // With a backlog of 0 the kernel queues one finished handshake; the
    // filler takes that place, so later connection attempts are left
    // unanswered until the client gives up.
    m_listenFd = ListenOnLoopback(0, m_port);
    // The filler connects but is never accepted, since this form starts no accept thread.
    m_fillerFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(m_port));
    ::connect(m_fillerFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
}

FaultServer FaultServer::Unreachable()
{
    return FaultServer(NoAccept{});
}

FaultServer::~FaultServer()
{
    {
        // Marking stopping and shutting sockets under the lock wakes handlers blocked in recv. It
        // also stops AcceptLoop from registering a socket after this point.
        std::lock_guard lock(m_mutex);
        m_stopping.store(true);
        for (int fd : m_openFds)
            ::shutdown(fd, SHUT_RDWR);
    }
    m_stopWake.notify_all();
    if (m_stopPipe[1] >= 0) {
        char c = 0;
        // The byte wakes the accept thread's poll.
        [[maybe_unused]] auto n = ::write(m_stopPipe[1], &c, 1);
    }
    // The accept thread is joined before the handlers because it is the one that appends to
    // m_handlers.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    for (auto& t : m_handlers)
        t.join();
    for (int fd : {m_listenFd, m_stopPipe[0], m_stopPipe[1], m_fillerFd})
        if (fd >= 0)
            ::close(fd);
}

std::string FaultServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

std::vector<ReceivedRequest> FaultServer::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

int FaultServer::ClosedPort()
{
    int port = 0;
    // The port was free a moment ago and nothing listens once it is closed, so connecting to it is
    // normally refused.
    int fd = ListenOnLoopback(1, port);
    ::close(fd);
    return port;
}

void FaultServer::Record(const ReceivedRequest& request)
{
    std::lock_guard lock(m_mutex);
    m_requests.push_back(request);
}

void FaultServer::AcceptLoop()
{
    for (;;) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        // A failed poll, such as one interrupted by a signal, is retried.
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents || m_stopping.load())
            return;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_connections;
        // Checking the flag and registering the socket under one lock means the destructor either
        // shuts this socket down or the loop sees stopping and closes it.
        std::lock_guard lock(m_mutex);
        if (m_stopping.load()) {
            ::close(fd);
            return;
        }
        m_openFds.push_back(fd);
        m_handlers.emplace_back([this, fd] {
            FaultConnection connection(fd, *this);
            // Exceptions from the script are swallowed so a failing connection still deregisters
            // and closes its socket.
            try {
                m_script(connection);
            } catch (...) {
            }
            std::lock_guard lock(m_mutex);
            // The socket leaves m_openFds before it is closed, so the destructor never shuts down
            // a number that has since been reused.
            std::erase(m_openFds, fd);
            ::close(fd);
        });
    }
}

} // namespace nettest
