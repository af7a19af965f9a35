#pragma once
// A small HTTP server on 127.0.0.1 for transport tests. Each connection is
// handed to a script that reads the request and answers however the test
// wants: well, late, cut off, or not at all. Stalling scripts wake up when
// the server stops, so a test never waits for them.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct ReceivedRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers; ///< names in lower case
    std::string body;
    bool complete = false; ///< the whole request (with its body) arrived
};

class FaultServer;

/// One accepted connection, as the script sees it.
class FaultConnection {
public:
    FaultConnection(int fd, FaultServer& server) : m_fd(fd), m_server(server) {}
    /// Reads the request line, headers and the body announced by Content-Length.
    ReceivedRequest ReadRequest();
    /// Sends raw bytes; false once the peer is gone.
    bool Send(const std::string& bytes);
    /// Sends status line and headers; with contentLength < 0 no length is
    /// announced and the body ends when the connection closes.
    bool SendHead(int status, int64_t contentLength);
    /// A whole answer: head with the body's length, then the body.
    bool SendAnswer(int status, const std::string& body);
    /// Waits ms milliseconds, or less when the server stops. False when stopped.
    bool Pause(int ms);
    bool Stopping() const;

private:
    int m_fd;
    FaultServer& m_server;
    std::string m_pending; ///< bytes read past the request
};

class FaultServer {
public:
    using Script = std::function<void(FaultConnection&)>;

    /// Listens on an ephemeral port of 127.0.0.1 and runs script for every connection.
    explicit FaultServer(Script script);
    /// A server that accepts nothing: its queue is filled at once, so new
    /// connections hang in the handshake (for connect timeouts).
    static FaultServer Unreachable();
    ~FaultServer();
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;
    FaultServer(FaultServer&& other) = delete;

    int Port() const { return m_port; }
    /// "http://127.0.0.1:<port><path>"
    std::string Url(const std::string& path = "/fennock/sys/cgi-bin/test.cgi") const;
    /// Requests seen so far (copies).
    std::vector<ReceivedRequest> Requests() const;
    int Connections() const { return m_connections.load(); }

    /// A port on which nothing listens (connection refused).
    static int ClosedPort();

private:
    friend class FaultConnection;
    struct NoAccept {};
    explicit FaultServer(NoAccept);
    void AcceptLoop();
    void Record(const ReceivedRequest& request);

    Script m_script;
    int m_listenFd = -1;
    int m_stopPipe[2] = {-1, -1};
    int m_fillerFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopWake;
    std::vector<ReceivedRequest> m_requests;
    std::vector<std::thread> m_handlers;
    std::vector<int> m_openFds;
    std::thread m_acceptThread;
};

} // namespace nettest
