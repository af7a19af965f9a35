#pragma once
// One exchange with the service: an HTTP POST of a URL-encoded form, and its
// answer read as lines and raw chunks from one bounded buffer. Every
// transport failure (no connection, timeout, cancel, cut-off body) becomes a
// false result or a request that is not open; nothing is thrown and nothing
// is shown here.
//
// The transfer runs on libcurl's multi interface, driven by the thread that
// reads: when the reader falls behind the buffer fills, the transfer is
// paused and the socket is left alone until there is room again, so memory
// stays flat whatever the size of the body.

#include "AnswerReader.h"
#include "ByteSource.h"
#include "ReceiveBuffer.h"
#include "RequestKind.h"
#include "TransportSettings.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace fnk::net {

class CFNKHttpRequest : private ByteSource {
public:
    /// Prepares a POST to url ("http://host[:port]/path"). Never throws; an
    /// address that does not parse or a library failure leaves the request
    /// not open. No connection is made before Send.
    CFNKHttpRequest(RequestKind kind, const std::string& url, TransportSettings settings = {});
    ~CFNKHttpRequest() override;
    CFNKHttpRequest(const CFNKHttpRequest&) = delete;
    CFNKHttpRequest& operator=(const CFNKHttpRequest&) = delete;

    bool IsOpen() const noexcept { return m_open; }
    RequestKind Kind() const noexcept { return m_kind; }
    const std::string& Url() const noexcept { return m_url; }

    /// Sends body with the one header "Content-Type:
    /// application/x-www-form-urlencoded" and waits for the answer's headers.
    /// True when the server answered (whatever its status); false on any
    /// transport failure. A request is sent once.
    bool Send(const std::string& body);

    /// Answer readers; see AnswerReader.
    bool ReadLine(std::string& out) { return m_reader.ReadLine(out); }
    bool ReadAnswer(std::string& out) { return m_reader.ReadAnswer(out); }
    bool ReadClientId(std::string& out) { return m_reader.ReadClientId(out); }
    bool ReadOneTimeCode(std::string& out) { return m_reader.ReadOneTimeCode(out); }
    size_t ReadChunk(uint8_t* buffer, size_t capacity = kChunkSize)
    {
        return m_reader.ReadChunk(buffer, capacity);
    }
    /// True once a read failed: a chunk read that returned 0 for this
    /// reason did not reach the end of the body.
    bool ReadFailed() const noexcept { return m_reader.Failed(); }

    /// The answer's HTTP status, 0 before the headers arrived.
    long StatusCode() const noexcept { return m_status; }
    /// True when the answer's status is a success (below 400): an error
    /// page (403, 404, 500...) is never the answer of an exchange.
    bool StatusAccepted() const noexcept { return m_status > 0 && m_status < 400; }
    /// What went wrong, for diagnostics; empty while nothing did.
    const std::string& LastError() const noexcept { return m_error; }

    /// Aborts the transfer from any thread: the reading thread's current and
    /// later calls fail promptly.
    void Cancel() noexcept;
    bool IsCancelled() const noexcept { return m_cancelled.load(); }
    /// The time a stalled read may take before it fails (any thread).
    int64_t ReceiveTimeoutMs() const noexcept { return m_settings.stallTimeoutMs; }

private:
    using Clock = std::chrono::steady_clock;

    // ByteSource over the receive buffer, driving the transfer when empty.
    std::span<const uint8_t> Peek() override;
    void Consume(size_t n) override;
    bool Failed() const override { return m_failed; }

    /// Runs the transfer until ready() holds; false when it failed first.
    bool Pump(const std::function<bool()>& ready);
    void CollectFinished();
    /// Marks the transfer failed and stops it. A cancel or timeout drops
    /// what is buffered; an end with an error keeps it for the reader.
    void Fail(std::string why, bool dropBuffered = true);
    void ResumeIfRoom();

    static size_t OnWrite(char* data, size_t size, size_t count, void* self);
    static size_t OnHeader(char* data, size_t size, size_t count, void* self);
    static int OnProgress(void* self, int64_t dlTotal, int64_t dlNow, int64_t ulTotal, int64_t ulNow);
    static int OnConnected(void* self, char* ip, char* localIp, int remotePort, int localPort);

    RequestKind m_kind;
    std::string m_url;
    TransportSettings m_settings;
    void* m_easy = nullptr;   ///< CURL*
    void* m_multi = nullptr;  ///< CURLM*
    void* m_headers = nullptr; ///< curl_slist*
    bool m_open = false;
    bool m_sent = false;
    bool m_added = false;
    bool m_paused = false;
    bool m_connected = false;
    bool m_headersDone = false;
    bool m_finished = false;
    bool m_failed = false;
    long m_status = 0;
    int64_t m_uploaded = 0;
    Clock::time_point m_lastActivity{};
    std::atomic<bool> m_cancelled{false};
    std::string m_error;
    ReceiveBuffer m_buffer;
    AnswerReader m_reader;
};

} // namespace fnk::net
