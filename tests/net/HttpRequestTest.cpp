// The transport against a server that misbehaves on purpose.

#include "CFNKHttpRequest.h"
#include "FaultServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

using fnk::net::CFNKHttpRequest;
using fnk::net::RequestKind;
using fnk::net::TransportSettings;
using nettest::FaultConnection;
using nettest::FaultServer;

namespace {

using Clock = std::chrono::steady_clock;

// Uses the steady clock, so a change of the wall clock during a test cannot move the timing bounds
// checked below.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

/// A script that reads the request and answers body with status.
FaultServer::Script Answer(std::string body, int status = 200)
{
    // Body and status are captured by value, so the script stays valid after the caller's
    // arguments are gone. Each connection runs the same script, so every request to this server
    // gets the same reply.
    return [body, status](FaultConnection& c) {
        c.ReadRequest();
        c.SendAnswer(status, body);
    };
}

// The bytes depend only on n. A test can therefore compare what it reads byte for byte, and the
// reader is shown not to treat line ends specially after the first line.
std::string BinaryBytes(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 7 + i / 251) & 0xFF); // includes CR and LF bytes
    return s;
}

// Only the two timeouts are set; every other field keeps its default.
TransportSettings Short(int64_t connectMs, int64_t stallMs)
{
    TransportSettings s;
    s.connectTimeoutMs = connectMs;
    s.stallTimeoutMs = stallMs;
    return s;
}

} // namespace

TEST(HttpRequest, AddressesThatAreNotHttpLeaveTheRequestClosed)
{
    for (const char* url : {"", "not a url", "ftp://127.0.0.1/x", "file:///etc/passwd", "http://"}) {
        CFNKHttpRequest r(RequestKind::Download, url);
        EXPECT_FALSE(r.IsOpen()) << url;
        EXPECT_FALSE(r.Send("client_id=1")) << url;
        std::string line;
        EXPECT_FALSE(r.ReadLine(line)) << url;
    }
}

// The URL parses, so the request is open. The connect is refused at once, which leaves an error
// text, and the later read counts as a read failure rather than a wrong answer.
TEST(HttpRequest, ConnectionRefusedFailsTheSend)
{
    CFNKHttpRequest r(RequestKind::NewClient,
                      "http://127.0.0.1:" + std::to_string(FaultServer::ClosedPort()) + "/x.cgi");
    ASSERT_TRUE(r.IsOpen());
    EXPECT_FALSE(r.Send("sex=1"));
    EXPECT_FALSE(r.LastError().empty());
    std::string out;
    EXPECT_FALSE(r.ReadClientId(out));
    EXPECT_TRUE(r.ReadFailed());
}

// Checks the request on the wire: one POST to the URL's path, the body unchanged, exactly one
// content type, the fixed user agent, and no Expect or Accept header. Header names are looked up
// in lower case, as ReceivedRequest stores them.
TEST(HttpRequest, PostsTheFormWithOneContentTypeToTheGivenPort)
{
    FaultServer server(Answer("OK\n"));
    const std::string body = "client_id=0123456789ABCDEF01&calendar_id=200204,200205";
    CFNKHttpRequest r(RequestKind::CompleteCalendar, server.Url("/fennock/sys/cgi-bin/complete_calendar.cgi"));
    ASSERT_TRUE(r.Send(body));
    EXPECT_EQ(r.StatusCode(), 200);
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& q = requests[0];
    EXPECT_EQ(q.method, "POST");
    EXPECT_EQ(q.path, "/fennock/sys/cgi-bin/complete_calendar.cgi");
    EXPECT_EQ(q.body, body);
    EXPECT_EQ(q.headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(q.headers.at("user-agent"), "Vantrelle");
    EXPECT_EQ(q.headers.count("expect"), 0u);
    EXPECT_EQ(q.headers.count("accept"), 0u);
}

// Both proxy variables point at a dead port, so the send would fail if the transport routed
// loopback through them.
TEST(HttpRequest, LoopbackIsNeverReachedThroughAProxy)
{
    FaultServer server(Answer("CODE\n"));
    std::string dead = "http://127.0.0.1:" + std::to_string(FaultServer::ClosedPort());
    ::setenv("http_proxy", dead.c_str(), 1);
    ::setenv("HTTP_PROXY", dead.c_str(), 1);
    CFNKHttpRequest r(RequestKind::CompleteCalendar, server.Url());
    bool sent = r.Send("client_id=");
    std::string answer;
    // The results are stored and the variables removed before any check runs, so the proxy setting
    // never outlives this test.
    bool read = r.ReadAnswer(answer);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_TRUE(sent) << r.LastError();
    EXPECT_TRUE(read);
    // The line end is stripped: "CODE\n" reads as "CODE".
    EXPECT_EQ(answer, "CODE");
}

struct AnswerCase {
    const char* name;
    std::string body;
    int status;
    bool answerOk;         ///< ReadAnswer's result
    std::string answer;    ///< what ReadAnswer yields
    bool clientIdOk;       ///< ReadClientId's result
};

TEST(HttpRequest, AnswerAndClientIdReadersFollowTheOkConvention)
{
    const std::string id = "1A2B3C4D5E6F708192";
    // The id has 18 characters, and the 17- and 19-character rows show that ReadClientId accepts
    // only that length. ReadAnswer yields one line with carriage returns removed. It skips a first
    // line of "OK" in any case, but not "OKAY". It ignores the status code, so the 404 page still
    // counts as an answer.
    const std::vector<AnswerCase> cases = {
        {"OK then identity, CR LF", "OK\r\n" + id + "\r\n", 200, true, id, true},
        {"lower-case ok, LF", "ok\n" + id + "\n", 200, true, id, true},
        {"mixed-case Ok, no final LF", "Ok\n" + id, 200, true, id, true},
        {"identity alone", id + "\n", 200, true, id, true},
        {"17 characters", id.substr(0, 17) + "\n", 200, true, id.substr(0, 17), false},
        {"19 characters", id + "9\n", 200, true, id + "9", false},
        {"empty body", "", 200, true, "", false},
        {"OK and nothing after it", "OK\r\n", 200, true, "", false},
        {"OK is only skipped on the first line", "OKAY\nsecond\n", 200, true, "OKAY", false},
        {"carriage returns dropped anywhere", "1A2B3\rC4D5E6F708192\r\r\n", 200, true, id, true},
        {"error page read as an answer", "<html>Not Found</html>\n", 404, true, "<html>Not Found</html>", false},
    };
    // The server picks its reply by path: "/3" gives stoul("3") = 3, so cases[3] is sent. The
    // table is captured by reference and is declared before the server, so it outlives the handler
    // threads.
    FaultServer server([&](FaultConnection& c) {
        auto req = c.ReadRequest();
        size_t index = std::stoul(req.path.substr(1));
        c.SendAnswer(cases[index].status, cases[index].body);
    });
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& k = cases[i];
        // Each case is fetched twice, because each reader consumes the body of its own request.
        CFNKHttpRequest a(RequestKind::CompleteCalendar, server.Url("/" + std::to_string(i)));
        ASSERT_TRUE(a.Send("x=1")) << k.name;
        // The preset value shows that ReadAnswer overwrites the output even when the answer is
        // empty.
        std::string answer = "stale";
        EXPECT_EQ(a.ReadAnswer(answer), k.answerOk) << k.name;
        EXPECT_EQ(answer, k.answer) << k.name;

        CFNKHttpRequest b(RequestKind::NewClient, server.Url("/" + std::to_string(i)));
        ASSERT_TRUE(b.Send("x=1")) << k.name;
        std::string clientId;
        EXPECT_EQ(b.ReadClientId(clientId), k.clientIdOk) << k.name;
    }
}

// ReadLine takes the bytes up to the first LF, and ReadChunk hands over the rest unchanged.
TEST(HttpRequest, ALineThenBinarySplitsAtTheFirstLineFeed)
{
    const std::string payload = BinaryBytes(10000);
    FaultServer server(Answer("X\n" + payload));
    CFNKHttpRequest r(RequestKind::Download, server.Url());
    ASSERT_TRUE(r.Send("client_id=1"));
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    EXPECT_EQ(line, "X");
    std::string received;
    std::vector<size_t> sizes;
    uint8_t chunk[4096];
    for (;;) {
        size_t n = r.ReadChunk(chunk, sizeof chunk);
        sizes.push_back(n);
        if (n == 0)
            break;
        received.append(reinterpret_cast<char*>(chunk), n);
    }
    // 10000 payload bytes split as 4096 + 4096 + 1808, then 0 at the end. ReadFailed stays false,
    // which marks a clean end.
    EXPECT_EQ(sizes, (std::vector<size_t>{4096, 4096, 1808, 0}));
    EXPECT_EQ(received, payload);
    EXPECT_FALSE(r.ReadFailed());
}

// After the CR is dropped, the first line is empty. ReadLine refuses it and clears the output, but
// this is a rejected answer, not a transport failure.
TEST(HttpRequest, AnEmptyFirstLineIsRefusedButNotAFailure)
{
    FaultServer server(Answer("\r\nPACKAGE"));
    CFNKHttpRequest r(RequestKind::Download, server.Url());
    ASSERT_TRUE(r.Send("client_id=1"));
    std::string line = "stale";
    EXPECT_FALSE(r.ReadLine(line));
    EXPECT_EQ(line, "");
    EXPECT_FALSE(r.ReadFailed());
}

// The first line is 100000 bytes long. The reader gives up before reaching the LF, leaves the
// output empty and records a read failure.
TEST(HttpRequest, AnOverlongFirstLineFailsInsteadOfFillingMemory)
{
    FaultServer server(Answer(std::string(100000, 'A') + "\n"));
    CFNKHttpRequest r(RequestKind::Download, server.Url());
    ASSERT_TRUE(r.Send("client_id=1"));
    std::string line;
    EXPECT_FALSE(r.ReadLine(line));
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(r.ReadFailed());
}

// The head announces 10002 bytes, that is "L\n" plus 10000, but only 5002 arrive before the script
// returns.
TEST(HttpRequest, ABodyCutOffMidChunkIsAFailureNotAnEnd)
{
    FaultServer server([](FaultConnection& c) {
        c.ReadRequest();
        c.SendHead(200, 10002);
        c.Send("L\n" + BinaryBytes(5000)); // then the connection closes
    });
    CFNKHttpRequest r(RequestKind::Download, server.Url());
    ASSERT_TRUE(r.Send("client_id=1"));
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    uint8_t chunk[4096];
    size_t total = 0;
    // ReadChunk returns 0 both at the end and on failure, so only ReadFailed tells the two apart.
    while (size_t n = r.ReadChunk(chunk, sizeof chunk))
        total += n;
    EXPECT_LT(total, 10000u);
    EXPECT_TRUE(r.ReadFailed());
}

// The unreachable server's queue is full, so the connect hangs. With connect 800 ms and stall 200
// ms, an elapsed time of at least 700 ms shows the stall timeout did not end the connect.
TEST(HttpRequest, ConnectTimeoutIsNotCutShortByTheStallTimeout)
{
    FaultServer server = FaultServer::Unreachable();
    CFNKHttpRequest r(RequestKind::Download, server.Url(), Short(800, 200));
    auto start = Clock::now();
    EXPECT_FALSE(r.Send("client_id=1"));
    auto ms = MsSince(start);
    EXPECT_GE(ms, 700);
    EXPECT_LT(ms, 5000);
}

struct StallCase {
    const char* name;
    FaultServer::Script script;
    bool sendOk; ///< the stall comes after the answer's headers
};

// Each script stops at a different point and pauses 20000 ms. With a 300 ms stall timeout, the
// elapsed time must land between 280 and 3000 ms. The paused script wakes when the server is
// destroyed at the end of each iteration.
TEST(HttpRequest, StallsPastTheTimeoutFail)
{
    const std::vector<StallCase> cases = {
        {"no answer at all", [](FaultConnection& c) { c.ReadRequest(); c.Pause(20000); }, false},
        {"headers but no line", [](FaultConnection& c) {
             c.ReadRequest();
             c.SendHead(200, 5000);
             c.Pause(20000);
         }, true},
        {"line and part of the body", [](FaultConnection& c) {
             c.ReadRequest();
             c.SendHead(200, 5000);
             c.Send("L\n" + std::string(1000, 'p'));
             c.Pause(20000);
         }, true},
    };
    for (const auto& k : cases) {
        FaultServer server(k.script);
        CFNKHttpRequest r(RequestKind::Download, server.Url(), Short(2000, 300));
        auto start = Clock::now();
        // Without any headers, Send itself fails on the stall. When headers arrive, Send succeeds
        // and the stall shows up while reading.
        EXPECT_EQ(r.Send("client_id=1"), k.sendOk) << k.name;
        if (k.sendOk) {
            std::string line;
            // The result is ignored because in the "headers but no line" case no line ever
            // arrives. The failure is checked through ReadFailed instead.
            r.ReadLine(line);
            uint8_t chunk[4096];
            while (r.ReadChunk(chunk, sizeof chunk) > 0) {
            }
            EXPECT_TRUE(r.ReadFailed()) << k.name;
        }
        auto ms = MsSince(start);
        EXPECT_GE(ms, 280) << k.name;
        EXPECT_LT(ms, 3000) << k.name;
    }
}

TEST(HttpRequest, ASendThatStopsMovingFails)
{
    // The server accepts the connection but never reads: once the socket
    // buffers are full the upload makes no progress.
    FaultServer server([](FaultConnection& c) { c.Pause(20000); });
    CFNKHttpRequest r(RequestKind::NewClient, server.Url(), Short(2000, 300));
    auto start = Clock::now();
    // 16 * 1024 * 1024 = 16777216 bytes, more than the socket buffers can hold, so the upload
    // stops moving.
    EXPECT_FALSE(r.Send("sex=" + std::string(16 * 1024 * 1024, '1')));
    auto ms = MsSince(start);
    EXPECT_GE(ms, 280);
    EXPECT_LT(ms, 5000);
}

// Each 150 ms gap is shorter than the 400 ms stall timeout, while the 1.5 s total is longer, so
// only a gap without progress may count as a stall. The head's 12 bytes are "L\n" plus the ten
// single bytes.
TEST(HttpRequest, SlowSteadyProgressAndASlowReaderAreNotStalls)
{
    FaultServer server([](FaultConnection& c) {
        c.ReadRequest();
        c.SendHead(200, 12);
        c.Send("L\n");
        for (int i = 0; i < 10; ++i) { // ten bytes, 150 ms apart: 1.5 s in all
            c.Pause(150);
            c.Send("b");
        }
    });
    CFNKHttpRequest r(RequestKind::Download, server.Url(), Short(2000, 400));
    ASSERT_TRUE(r.Send("client_id=1"));
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    // 700 ms is longer than the 400 ms stall timeout, so the test expects time spent outside
    // ReadChunk not to count as a stall.
    std::this_thread::sleep_for(std::chrono::milliseconds(700)); // the reader is slow too
    uint8_t chunk[16];
    size_t total = 0;
    while (size_t n = r.ReadChunk(chunk, sizeof chunk))
        total += n;
    EXPECT_FALSE(r.ReadFailed()) << r.LastError();
    EXPECT_EQ(total, 10u);
}

// The head announces 100000 bytes but only the line arrives. The read would block until the stall
// timeout unless Cancel from the other thread ends it; the 2000 ms bound shows it did.
TEST(HttpRequest, CancelFromAnotherThreadEndsABlockedRead)
{
    FaultServer server([](FaultConnection& c) {
        c.ReadRequest();
        c.SendHead(200, 100000);
        c.Send("L\n");
        c.Pause(20000);
    });
    CFNKHttpRequest r(RequestKind::Download, server.Url()); // default 10 s stall timeout
    ASSERT_TRUE(r.Send("client_id=1"));
    std::string line;
    ASSERT_TRUE(r.ReadLine(line));
    auto start = Clock::now();
    // Captures r by reference; the thread is joined before r is checked or destroyed.
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        r.Cancel();
    });
    uint8_t chunk[4096];
    EXPECT_EQ(r.ReadChunk(chunk, sizeof chunk), 0u);
    canceller.join();
    EXPECT_TRUE(r.ReadFailed());
    EXPECT_TRUE(r.IsCancelled());
    EXPECT_LT(MsSince(start), 2000);
}
