#include "CFNKHttpRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace fnk::net {

namespace {

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURL* Easy(void* p) { return static_cast<CURL*>(p); }
CURLM* Multi(void* p) { return static_cast<CURLM*>(p); }

/// Accepts only plain HTTP addresses with a host, as the service uses.
bool IsUsableHttpUrl(const std::string& url)
{
    CURLU* u = curl_url();
    if (!u)
        return false;
    bool ok = false;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        if (curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK)
            ok = std::string(scheme) == "http" && host[0] != '\0';
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return ok;
}

/// libcurl hands at most this much to one write call (and re-delivers at
/// most this much after a pause), so resuming needs this much room.
constexpr size_t kLargestDelivery = std::max<size_t>(CURL_MAX_WRITE_SIZE, kTransferBufferSize);

} // namespace

CFNKHttpRequest::CFNKHttpRequest(RequestKind kind, const std::string& url, TransportSettings settings)
    : m_kind(kind), m_url(url), m_settings(settings), m_buffer(kReceiveBufferSize), m_reader(*this)
{
    static_assert(kReceiveBufferSize >= 2 * kLargestDelivery);
    InitCurlOnce();
    if (!IsUsableHttpUrl(url)) {
        m_error = "not a usable http address: \"" + url + "\"";
        return;
    }
    m_easy = curl_easy_init();
    m_multi = curl_multi_init();
    if (!m_easy || !m_multi) {
        m_error = "libcurl could not create a transfer";
        return;
    }
    curl_slist* headers = curl_slist_append(nullptr, kContentTypeHeader);
    // No "Expect: 100-continue" round trip and no accept types, as the
    // service expects a plain form post.
    if (headers)
        headers = curl_slist_append(headers, "Expect:");
    if (headers)
        headers = curl_slist_append(headers, "Accept:");
    m_headers = headers;
    if (!headers) {
        m_error = "libcurl could not build the request headers";
        return;
    }

    CURL* e = Easy(m_easy);
    bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // The local stand-in service must be reached directly even when the
    // environment names a proxy (lower-case http_proxy applies to loopback).
    ok = ok && curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1") == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_settings.connectTimeoutMs)) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_BUFFERSIZE, static_cast<long>(kTransferBufferSize)) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CFNKHttpRequest::OnWrite) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_WRITEDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &CFNKHttpRequest::OnHeader) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_HEADERDATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &CFNKHttpRequest::OnProgress) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_XFERINFODATA, this) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &CFNKHttpRequest::OnConnected) == CURLE_OK;
    ok = ok && curl_easy_setopt(e, CURLOPT_PREREQDATA, this) == CURLE_OK;
    if (!ok) {
        m_error = "libcurl refused an option of the request";
        return;
    }
    m_open = true;
}

CFNKHttpRequest::~CFNKHttpRequest()
{
    if (m_added)
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
    if (m_easy)
        curl_easy_cleanup(Easy(m_easy));
    if (m_multi)
        curl_multi_cleanup(Multi(m_multi));
    curl_slist_free_all(static_cast<curl_slist*>(m_headers));
}

bool CFNKHttpRequest::Send(const std::string& body)
{
    if (!m_open) {
        if (m_error.empty())
            m_error = "the request is not open";
        return false;
    }
    if (m_sent) {
        m_error = "a request is sent only once";
        return false;
    }
    m_sent = true;
    if (m_cancelled.load()) {
        Fail("cancelled");
        return false;
    }
    CURL* e = Easy(m_easy);
    if (curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size())) != CURLE_OK ||
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str()) != CURLE_OK) {
        Fail("libcurl refused the request body");
        return false;
    }
    if (curl_multi_add_handle(Multi(m_multi), e) != CURLM_OK) {
        Fail("libcurl could not start the transfer");
        return false;
    }
    m_added = true;
    return Pump([this] { return m_headersDone; });
}

void CFNKHttpRequest::Cancel() noexcept
{
    m_cancelled.store(true);
    if (m_multi)
        curl_multi_wakeup(Multi(m_multi));
}

std::span<const uint8_t> CFNKHttpRequest::Peek()
{
    if (m_cancelled.load() && !m_failed)
        Fail("cancelled");
    if (m_buffer.Empty() && m_added && !m_failed)
        Pump([this] { return !m_buffer.Empty(); });
    // Bytes that arrived before a failure are still handed out; the failure
    // shows once they are read.
    return m_buffer.Front();
}

void CFNKHttpRequest::Consume(size_t n)
{
    m_buffer.Consume(n);
    ResumeIfRoom();
}

void CFNKHttpRequest::ResumeIfRoom()
{
    if (!m_paused || m_failed || m_buffer.Free() < kLargestDelivery)
        return;
    m_paused = false;
    // May call OnWrite at once with the bytes held back, which can pause again.
    if (curl_easy_pause(Easy(m_easy), CURLPAUSE_CONT) != CURLE_OK)
        Fail("libcurl could not resume the transfer");
}

bool CFNKHttpRequest::Pump(const std::function<bool()>& ready)
{
    const auto waitStart = Clock::now();
    for (;;) {
        if (m_failed)
            return ready();
        if (ready())
            return true;
        if (m_cancelled.load()) {
            Fail("cancelled");
            return false;
        }
        if (m_finished)
            return ready();
        int running = 0;
        if (curl_multi_perform(Multi(m_multi), &running) != CURLM_OK) {
            Fail("libcurl failed while running the transfer");
            return false;
        }
        CollectFinished();
        if (m_failed || ready() || m_finished)
            continue;

        // The connect timeout is libcurl's; once connected, a wait without
        // any progress fails after the stall timeout, counted from the later
        // of the last progress and the start of this wait.
        int pollMs = 1000;
        if (m_connected && !m_paused) {
            auto since = std::max(m_lastActivity, waitStart);
            auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count();
            if (idle >= m_settings.stallTimeoutMs) {
                Fail("no progress for " + std::to_string(m_settings.stallTimeoutMs) + " ms");
                return false;
            }
            pollMs = static_cast<int>(std::min<int64_t>(pollMs, m_settings.stallTimeoutMs - idle));
        }
        if (m_paused) {
            // Nothing can arrive while paused; the caller is the one who
            // frees room, so this only happens if a delivery can never fit.
            Fail("an answer piece is larger than the receive buffer");
            return false;
        }
        if (curl_multi_poll(Multi(m_multi), nullptr, 0, std::max(pollMs, 1), nullptr) != CURLM_OK) {
            Fail("libcurl failed while waiting for the server");
            return false;
        }
    }
}

void CFNKHttpRequest::CollectFinished()
{
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(m_multi), &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        m_finished = true;
        if (msg->data.result != CURLE_OK)
            Fail(std::string("transfer failed: ") + curl_easy_strerror(msg->data.result), false);
        else if (!m_headersDone)
            Fail("the server closed the connection without an answer", false);
    }
}

void CFNKHttpRequest::Fail(std::string why, bool dropBuffered)
{
    if (m_failed)
        return;
    m_failed = true;
    m_error = std::move(why);
    if (dropBuffered)
        m_buffer.Clear();
    // Stop the transfer at once so the socket is released and nothing more
    // is delivered into the buffer.
    if (m_added) {
        curl_multi_remove_handle(Multi(m_multi), Easy(m_easy));
        m_added = false;
    }
}

size_t CFNKHttpRequest::OnWrite(char* data, size_t size, size_t count, void* self)
{
    auto* r = static_cast<CFNKHttpRequest*>(self);
    size_t len = size * count;
    if (len > r->m_buffer.Capacity())
        return 0; // cannot ever fit: fails the transfer with a write error
    if (!r->m_buffer.Append({reinterpret_cast<const uint8_t*>(data), len})) {
        r->m_paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    r->m_lastActivity = Clock::now();
    return len;
}

size_t CFNKHttpRequest::OnHeader(char* data, size_t size, size_t count, void* self)
{
    auto* r = static_cast<CFNKHttpRequest*>(self);
    size_t len = size * count;
    std::string_view line(data, len);
    r->m_lastActivity = Clock::now();
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim 1xx answer is followed by the real one.
        r->m_headersDone = false;
        long code = 0;
        curl_easy_getinfo(Easy(r->m_easy), CURLINFO_RESPONSE_CODE, &code);
        r->m_status = code;
    } else if (line == "\r\n" || line == "\n") {
        curl_easy_getinfo(Easy(r->m_easy), CURLINFO_RESPONSE_CODE, &r->m_status);
        if (r->m_status >= 200)
            r->m_headersDone = true;
    }
    return len;
}

int CFNKHttpRequest::OnProgress(void* self, int64_t, int64_t, int64_t, int64_t ulNow)
{
    auto* r = static_cast<CFNKHttpRequest*>(self);
    if (ulNow != r->m_uploaded) {
        r->m_uploaded = ulNow;
        r->m_lastActivity = Clock::now();
    }
    return r->m_cancelled.load() ? 1 : 0;
}

int CFNKHttpRequest::OnConnected(void* self, char*, char*, int, int)
{
    auto* r = static_cast<CFNKHttpRequest*>(self);
    r->m_connected = true;
    r->m_lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
}

} // namespace fnk::net
