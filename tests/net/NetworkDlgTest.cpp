// The network dialog's logic on the plain event loop against the fault
// server: waiting exchanges, the two-phase download with its progress and
// status texts, the cancel path, the messages and the event-log lines.

#include "CFNKNetworkDlg.h"
#include "CFNKNetworkService.h"
#include "CFNKPlainEventLoop.h"
#include "FaultServer.h"
#include "NetConstants.h"
#include "TempDir.h"
#include "UserMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using fnk::net::CFNKNetworkDlg;
using fnk::net::CFNKNetworkService;
using fnk::net::CFNKPlainEventLoop;
using fnk::net::RequestKind;
using fnk::net::TransportSettings;
using nettest::FaultConnection;
using nettest::FaultServer;

namespace {

namespace fs = std::filesystem;

// Same 18-character form that the transport accepts as a client identity.
const std::string kId = "1A2B3C4D5E6F708192";

// The bytes depend only on n, so a test can compare dl.fnk with the exact body it served.
std::string Bytes(size_t n)
{
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 13 + i / 97) & 0xFF);
    return s;
}

// Reads the file in binary mode, so the bytes compare exactly with the served body.
std::string ReadAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The expected status text: the message's text, a space, the number and a full-width percent sign.
std::string Downloading(int percent)
{
    return fnk::UserMessageText(fnk::kMsgDownloading) + " " + std::to_string(percent) + "％";
}

/// The application side: addresses, event log and result handlers.
class Owner : public fnk::net::INetworkOwner {
public:
    // Returned for every request kind, so all exchanges of one Owner go to the same server.
    std::string url;
    // The value OnOneTimeCode returns; false makes the owner refuse the code it was handed.
    bool acceptCode = true;

    std::string EndpointUrl(RequestKind) override { return url; }
    // Joins the tag and values with commas: tag "NNCR" and value kId give "NNCR," followed by kId.
    void Log(const std::string& tag, std::initializer_list<std::string> values) override
    {
        std::string line = tag;
        for (const auto& v : values)
            line += "," + v;
        // Log, ids, codes and answerThreads are written under the lock, so a call from another
        // thread is still recorded intact.
        std::lock_guard lock(m_mutex);
        log.push_back(line);
    }
    void OnClientIdReceived(const std::string& answer) override
    {
        std::lock_guard lock(m_mutex);
        ids.push_back(answer);
        // The thread is recorded so a test can check that answers reach the owner on the loop's
        // thread.
        answerThreads.push_back(std::this_thread::get_id());
    }
    bool OnOneTimeCode(const std::string& code) override
    {
        std::lock_guard lock(m_mutex);
        codes.push_back(code);
        answerThreads.push_back(std::this_thread::get_id());
        return acceptCode;
    }
    void OnDailyDataDownloaded(const std::string& path) override
    {
        downloaded.push_back(path);
        // The file is read at hand-over, so the test sees exactly what the file held when success
        // was reported.
        downloadedBytes = ReadAll(path);
    }
    void OnDownloadFailed() override { ++failed; }
    void OnDownloadCancelled() override { ++cancelled; }

    // Returns a copy taken under the lock.
    std::vector<std::string> Log() const
    {
        std::lock_guard lock(m_mutex);
        return log;
    }

    // Read directly by the tests once the loop has stopped; only log has a locked accessor.
    std::vector<std::string> log, ids, codes, downloaded;
    std::vector<std::thread::id> answerThreads; ///< where the answers were handed over
    std::string downloadedBytes;
    int failed = 0;
    int cancelled = 0;

private:
    mutable std::mutex m_mutex;
};

/// The progress window and the message box, as records.
class View : public fnk::net::INetworkProgressView {
public:
    // Called after each position is recorded, so a test can act at a chosen point, for example
    // cancel at position 5.
    std::function<void(int position)> onProgress;

    void ShowProgress() override { ++shown; }
    void HideProgress() override { ++hidden; }
    // Every call is checked against the fixed range 0 to kProgressSteps. Positions and texts are
    // kept in call order.
    void SetProgress(int lower, int upper, int position, const std::string& status) override
    {
        EXPECT_EQ(lower, 0);
        EXPECT_EQ(upper, fnk::net::kProgressSteps);
        positions.push_back(position);
        texts.push_back(status);
        if (onProgress)
            onProgress(position);
    }
    void SetWaitCursor(bool on) override { cursor.push_back(on); }
    void ShowMessage(int id, const std::string& text) override
    {
        // Checking the text against the catalogue here lets the tests compare message ids only.
        EXPECT_EQ(text, fnk::UserMessageText(id));
        messages.push_back(id);
    }

    int shown = 0, hidden = 0;
    std::vector<int> positions;
    std::vector<std::string> texts;
    std::vector<bool> cursor;
    std::vector<int> messages;
};

// The 400 ms stall timeout lets the stalling scripts, which pause 5000 ms, fail quickly.
TransportSettings Short()
{
    TransportSettings s;
    s.connectTimeoutMs = 2000;
    s.stallTimeoutMs = 400;
    return s;
}

/// Runs the loop until done holds, or fails the test after 15 s.
void RunUntil(CFNKPlainEventLoop& loop, const std::function<bool()>& done)
{
    // Set by a 15 s timer, so a hang ends as a test failure instead of blocking forever.
    bool expired = false;
    auto timer = loop.StartTimer(std::chrono::seconds(15), [&] { expired = true; });
    loop.RunUntil([&] { return expired || done(); });
    // The timer must be stopped before returning, because its callback refers to the local
    // expired.
    loop.StopTimer(timer);
    ASSERT_FALSE(expired) << "the loop did not reach the expected state in time";
}

// Members are built in declaration order, so the server exists before the constructor copies its
// URL into owner, and the server is destroyed last.
struct World {
    explicit World(FaultServer::Script script) : server(std::move(script))
    {
        owner.url = server.Url();
    }
    FaultServer server;
    TempDir dir;
    Owner owner;
    View view;
    CFNKPlainEventLoop loop;
    // The test expects the dialog to create this file when the download starts.
    fs::path File() const { return dir.Path() / "diary" / "tmp" / "dl.fnk"; }
};

FaultServer::Script Answer(std::string body, int status = 200)
{
    // Same script as in the transport tests: read the request, then send one complete answer.
    return [body, status](FaultConnection& c) {
        c.ReadRequest();
        c.SendAnswer(status, body);
    };
}

// ---------------------------------------------------------------------------
// Waiting exchanges

enum class Exchange { Register, Modify, Complete };

// A null script means the owner's URL points at a port where nothing listens. log holds the
// expected event-log lines in order.
struct WaitCase {
    const char* name;
    Exchange exchange;
    FaultServer::Script script; ///< null: nothing listens
    bool acceptCode;
    bool ok;
    std::vector<std::string> log;
    std::vector<int> messages;
    std::vector<std::string> handed; ///< identities or codes handed to the owner
};

TEST(NetworkDlg, WaitingExchangesTurnExitCodesIntoMessages)
{
    // Only the completion exchange logs the body in its start line ("NCCS," plus the body); the
    // others log bare tags.
    const std::string body = "client_id=" + kId + "&calendar_id=200204";
    // Pauses 5000 ms, far beyond the 400 ms stall timeout, so the exchange fails long before the
    // script ends.
    auto stall = [](FaultConnection& c) {
        c.ReadRequest();
        c.Pause(5000);
    };
    // Without a valid answer, only the start line is logged, with no result line. A 500 page still
    // lets a modify succeed. A code the owner refuses is handed over and logged, yet the exchange
    // fails with the completion message.
    const std::vector<WaitCase> cases = {
        {"new client, OK then identity", Exchange::Register, Answer("OK\r\n" + kId + "\r\n"), true, true,
         {"NNCS", "NNCR," + kId}, {}, {kId}},
        {"new client, identity alone", Exchange::Register, Answer(kId + "\n"), true, true, {"NNCS", "NNCR," + kId},
         {}, {kId}},
        {"new client, 17 characters", Exchange::Register, Answer(kId.substr(1) + "\n"), true, false, {"NNCS"},
         {fnk::kMsgRegistrationFailed}, {}},
        {"new client, refused connection", Exchange::Register, nullptr, true, false, {"NNCS"},
         {fnk::kMsgRegistrationFailed}, {}},
        {"new client, stalled answer", Exchange::Register, stall, true, false, {"NNCS"},
         {fnk::kMsgRegistrationFailed}, {}},
        {"modify, error page still counts as sent", Exchange::Modify, Answer("<html>oops</html>", 500), true, true,
         {"NMCS", "NMCR"}, {}, {}},
        {"modify, refused connection", Exchange::Modify, nullptr, true, false, {"NMCS"},
         {fnk::kMsgRegistrationFailed}, {}},
        {"completion, OK then code", Exchange::Complete, Answer("OK\nC0DE-42\n"), true, true,
         {"NCCS," + body, "NCCR"}, {}, {"C0DE-42"}},
        {"completion, owner cannot open the page", Exchange::Complete, Answer("C0DE\n"), false, false,
         {"NCCS," + body, "NCCR"}, {fnk::kMsgCompletionFailed}, {"C0DE"}},
        {"completion, stalled answer", Exchange::Complete, stall, true, false, {"NCCS," + body},
         {fnk::kMsgCompletionFailed}, {}},
    };
    // Every case gets its own server, owner, view and loop, so records never mix between cases.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        std::unique_ptr<FaultServer> server;
        Owner owner;
        if (k.script) {
            server = std::make_unique<FaultServer>(k.script);
            owner.url = server->Url();
        } else {
            owner.url = "http://127.0.0.1:" + std::to_string(FaultServer::ClosedPort()) + "/x.cgi";
        }
        owner.acceptCode = k.acceptCode;
        View view;
        CFNKPlainEventLoop loop;
        // The second option is true here, and failures show messages.
        // FailureMessagesCanBeLeftToTheApplication passes false and sees none.
        CFNKNetworkDlg dlg(owner, loop, view, {Short(), true});
        bool ok = false;
        // Each call returns only when its exchange has ended.
        switch (k.exchange) {
        case Exchange::Register: ok = dlg.RegisterClient(body); break;
        case Exchange::Modify: ok = dlg.ModifyClient(body); break;
        case Exchange::Complete: ok = dlg.CompleteCalendars(body); break;
        }
        EXPECT_EQ(ok, k.ok);
        EXPECT_EQ(owner.Log(), k.log);
        EXPECT_EQ(view.messages, k.messages);
        // Completion hands over codes and the other two hand over identities; modify hands over
        // neither.
        EXPECT_EQ(k.exchange == Exchange::Complete ? owner.codes : owner.ids, k.handed);
        // Answers reach the owner on the loop's thread, never on the worker.
        EXPECT_EQ(owner.answerThreads, std::vector<std::thread::id>(k.handed.size(), std::this_thread::get_id()));
        EXPECT_EQ(view.shown, 0); // only the download shows the progress window
        // For modify and completion, the form body must reach the server unchanged in a single
        // request.
        if (server && k.exchange != Exchange::Register) {
            auto requests = server->Requests();
            ASSERT_EQ(requests.size(), 1u);
            EXPECT_EQ(requests[0].body, body);
        }
    }
}

TEST(NetworkDlg, ADialogDestroyedDuringAWaitEndsTheWaitQuietly)
{
    // The service never answers; while the loop waits, the session ends and
    // the dialog is destroyed (the controller that owns it goes).
    for (Exchange exchange : {Exchange::Register, Exchange::Modify, Exchange::Complete}) {
        FaultServer server([](FaultConnection& c) {
            c.ReadRequest();
            c.Pause(10000);
        });
        Owner owner;
        owner.url = server.Url();
        View view;
        CFNKPlainEventLoop loop;
        TransportSettings slow;
        // The 10000 ms stall timeout matches the script's pause, so without the destruction the
        // wait would last about 10 s.
        slow.stallTimeoutMs = 10000;
        auto dlg = std::make_unique<CFNKNetworkDlg>(owner, loop, view, CFNKNetworkDlg::Options{slow, true});
        // The timer fires on the loop the waiting call runs, so the dialog is destroyed while its
        // own method is still on the stack.
        loop.StartTimer(std::chrono::milliseconds(100), [&] { dlg.reset(); });
        const auto start = std::chrono::steady_clock::now();
        // The pointer is taken first because dlg is reset during the call; after the call it is
        // never used again.
        CFNKNetworkDlg* raw = dlg.get();
        bool ok = true;
        switch (exchange) {
        case Exchange::Register: ok = raw->RegisterClient("a=1"); break;
        case Exchange::Modify: ok = raw->ModifyClient("a=1"); break;
        case Exchange::Complete: ok = raw->CompleteCalendars("a=1"); break;
        }
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(ok);
        // A null dlg shows that the timer fired before the call returned.
        EXPECT_EQ(dlg, nullptr);
        // The worker was stopped, not waited out, and nothing was shown or
        // handed over for a dialog that is gone.
        EXPECT_LT(waited, std::chrono::seconds(5));
        EXPECT_TRUE(view.messages.empty());
        EXPECT_TRUE(owner.ids.empty());
        EXPECT_TRUE(owner.codes.empty());
    }
}

TEST(NetworkDlg, WaitingKeepsTheCallersLoopRunning)
{
    // The answer comes 400 ms late, so the 20 ms timer has time to fire many times during the
    // wait.
    World w([](FaultConnection& c) {
        c.ReadRequest();
        c.Pause(400);
        c.SendAnswer(200, kId + "\n");
    });
    int ticks = 0;
    auto timer = w.loop.StartTimer(std::chrono::milliseconds(20), [&] { ++ticks; });
    CFNKNetworkDlg dlg(w.owner, w.loop, w.view);
    EXPECT_TRUE(dlg.RegisterClient("sex=1"));
    w.loop.StopTimer(timer);
    // Five ticks of 20 ms require at least 100 ms of loop time inside RegisterClient.
    EXPECT_GE(ticks, 5) << "the timer must keep firing while the exchange runs";
}

TEST(NetworkDlg, FailureMessagesCanBeLeftToTheApplication)
{
    Owner owner;
    owner.url = "http://127.0.0.1:" + std::to_string(FaultServer::ClosedPort()) + "/x.cgi";
    View view;
    CFNKPlainEventLoop loop;
    // With the second option false, neither a refused registration nor a refused completion
    // reaches the message box.
    CFNKNetworkDlg dlg(owner, loop, view, {Short(), false});
    EXPECT_FALSE(dlg.RegisterClient("sex=1"));
    EXPECT_FALSE(dlg.CompleteCalendars("client_id="));
    EXPECT_TRUE(view.messages.empty());
}

// ---------------------------------------------------------------------------
// The daily download

struct DownloadCase {
    const char* name;
    FaultServer::Script script;
    bool ok;
    std::string payload;     ///< what dl.fnk holds on success
    // True only when the connection itself could not be made.
    bool connectionFailed;
};

TEST(NetworkDlg, DownloadOutcomes)
{
    const std::string tenThousand = Bytes(10000);
    // 300 * 1024 = 307200 bytes.
    const std::string big = Bytes(300 * 1024);
    // A first line alone gives an empty dl.fnk. An empty first line fails. The 404 page fails
    // although its first line is not empty. The cut-off case serves 6002 of 10002 bytes, and the
    // stall case pauses after 5002.
    const std::vector<DownloadCase> cases = {
        {"a line and 10,000 bytes", Answer("X\n" + tenThousand), true, tenThousand, false},
        {"300 KB", Answer("OK 20020415\r\n" + big), true, big, false},
        {"only a first line", Answer("OK\n"), true, "", false},
        {"an empty first line", Answer("\r\n" + tenThousand), false, "", false},
        {"an error page", Answer("<html><body>Not Found</body></html>\n", 404), false, "", false},
        {"a body cut off mid-chunk",
         [&](FaultConnection& c) {
             c.ReadRequest();
             c.SendHead(200, 2 + 10000);
             c.Send("X\n" + tenThousand.substr(0, 6000));
         },
         false, "", false},
        {"a stall in the transfer",
         [&](FaultConnection& c) {
             c.ReadRequest();
             c.SendHead(200, 2 + 10000);
             c.Send("X\n" + tenThousand.substr(0, 5000));
             c.Pause(5000);
         },
         false, "", false},
        {"a refused connection", nullptr, false, "", true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // World always builds a server; in the refused case its URL is replaced, so that server is
        // never contacted.
        World w(k.script ? k.script : Answer(""));
        if (!k.script)
            w.owner.url = "http://127.0.0.1:" + std::to_string(FaultServer::ClosedPort()) + "/x.cgi";
        CFNKNetworkDlg dlg(w.owner, w.loop, w.view, {Short(), true});
        // StartDownload returns at once in the request phase. The work happens on the loop, which
        // RunUntil drives until the dialog is idle again.
        ASSERT_TRUE(dlg.StartDownload("client_id=" + kId, w.File().string()));
        EXPECT_EQ(dlg.CurrentPhase(), CFNKNetworkDlg::kRequest);
        EXPECT_TRUE(fs::exists(w.File())) << "dl.fnk is opened when the download starts";
        RunUntil(w.loop, [&] { return dlg.CurrentPhase() == CFNKNetworkDlg::kIdle; });

        EXPECT_EQ(w.view.shown, 1);
        EXPECT_GE(w.view.hidden, 1);
        EXPECT_EQ(dlg.ConnectionFailed(), k.connectionFailed);
        const auto log = w.owner.Log();
        // One start line and one result line, NDDR with OK or NG.
        EXPECT_EQ(log, (std::vector<std::string>{"NDDS", k.ok ? "NDDR,OK" : "NDDR,NG"}));
        if (k.ok) {
            ASSERT_EQ(w.owner.downloaded, std::vector<std::string>{w.File().string()});
            EXPECT_TRUE(w.owner.downloadedBytes == k.payload) << "dl.fnk differs from the body after the line";
            EXPECT_EQ(w.owner.failed, 0);
            EXPECT_TRUE(w.view.messages.empty());
            // The bar moves one step at a time to full: by chunks, then by
            // the closing animation.
            std::vector<int> expected;
            for (int p = 0; p <= fnk::net::kProgressSteps; ++p)
                expected.push_back(p);
            std::vector<int> seen = w.view.positions;
            // Repeats are collapsed, so the check demands every position from 0 to kProgressSteps
            // in order, with no jumps and no steps back.
            seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
            EXPECT_EQ(seen, expected);
            EXPECT_EQ(w.view.texts.front(), Downloading(0));
            EXPECT_EQ(w.view.texts.back(), Downloading(100));
        } else {
            EXPECT_TRUE(w.owner.downloaded.empty());
            EXPECT_EQ(w.owner.failed, 1);
            EXPECT_EQ(w.owner.cancelled, 0);
            EXPECT_EQ(w.view.messages, std::vector<int>{fnk::kMsgDownloadFailed});
            // A failure removes the file that the start created.
            EXPECT_FALSE(fs::exists(w.File())) << "a failed download leaves no dl.fnk";
        }
    }
}

TEST(NetworkDlg, ProgressIsFullAfterTwentyFiveChunks)
{
    // 25 chunks, then one byte more after a pause: the bar must be full
    // before that last byte has even been sent.
    const std::string body = Bytes(25 * fnk::net::kChunkSize + 1);
    // Atomic because it is set on the server's handler thread and read in the view callback.
    std::atomic<bool> lastSent{false};
    World w([&](FaultConnection& c) {
        c.ReadRequest();
        // The announced length counts the "X\n" line as well as the body.
        c.SendHead(200, static_cast<int64_t>(2 + body.size()));
        c.Send("X\n" + body.substr(0, body.size() - 1));
        c.Pause(800);
        lastSent = true;
        c.Send(body.substr(body.size() - 1));
    });
    std::vector<bool> fullWhileLastByteUnsent;
    w.view.onProgress = [&](int position) {
        if (position == fnk::net::kProgressSteps)
            fullWhileLastByteUnsent.push_back(!lastSent.load());
    };
    CFNKNetworkDlg dlg(w.owner, w.loop, w.view); // default timeouts: the pause is no stall
    ASSERT_TRUE(dlg.StartDownload("client_id=" + kId, w.File().string()));
    RunUntil(w.loop, [&] { return dlg.CurrentPhase() == CFNKNetworkDlg::kIdle; });
    ASSERT_FALSE(fullWhileLastByteUnsent.empty());
    // Only the first time the bar reaches full is checked against the unsent byte.
    EXPECT_TRUE(fullWhileLastByteUnsent.front());
    EXPECT_EQ(w.owner.downloadedBytes.size(), body.size());
    EXPECT_EQ(w.view.texts.back(), Downloading(100));
}

TEST(NetworkDlg, ASecondDownloadWhileOneRunsIsIgnored)
{
    World w([](FaultConnection& c) {
        c.ReadRequest();
        // The 300 ms delay keeps the first download running when the second start is tried.
        c.Pause(300);
        c.SendAnswer(200, "X\nabc");
    });
    CFNKNetworkDlg dlg(w.owner, w.loop, w.view);
    ASSERT_TRUE(dlg.StartDownload("client_id=1", w.File().string()));
    EXPECT_FALSE(dlg.StartDownload("client_id=2", w.File().string()));
    RunUntil(w.loop, [&] { return dlg.CurrentPhase() == CFNKNetworkDlg::kIdle; });
    EXPECT_EQ(w.owner.Log(), (std::vector<std::string>{"NDDS", "NDDR,OK"}));
    // A single connection and a single log pair show that the refused start sent nothing.
    EXPECT_EQ(w.server.Connections(), 1);
    EXPECT_EQ(w.owner.downloadedBytes, "abc");
}

struct CancelCase {
    const char* name;
    int atPosition; ///< cancel when the bar reaches this; -1: right after the start
};

TEST(NetworkDlg, CancelDeletesTheFileAndShowsOnlyTheCancelMessage)
{
    const std::string piece = Bytes(64 * 1024);
    // 30 MiB arrive in 64 KiB pieces, each after a 20 ms pause: 480 pieces, at least 9.6 s. That
    // is past the 8 s bound, so only the cancel can end the download in time.
    const int64_t total = 30LL * 1024 * 1024;
    auto slow30MB = [&](FaultConnection& c) {
        c.ReadRequest();
        c.SendHead(200, 2 + total);
        c.Send("X\n");
        for (int64_t sent = 0; sent < total; sent += static_cast<int64_t>(piece.size())) {
            // Stops when the server is stopping or the client has gone.
            if (!c.Pause(20) || !c.Send(piece))
                return;
        }
    };
    for (const CancelCase& k : {CancelCase{"midway through the transfer", 5}, CancelCase{"before the request", -1}}) {
        SCOPED_TRACE(k.name);
        World w(slow30MB);
        // Default timeouts: the cancel must not wait for them.
        CFNKNetworkDlg dlg(w.owner, w.loop, w.view);
        std::vector<std::string> textsWhileCancelling;
        w.view.onProgress = [&](int position) {
            // The IsCancelled guard makes Cancel run once even if the position is reported again.
            // The status text read right after it must already be the cancelling text.
            if (k.atPosition >= 0 && position == k.atPosition && !dlg.IsCancelled()) {
                dlg.Cancel();
                textsWhileCancelling.push_back(dlg.StatusText());
            }
        };
        ASSERT_TRUE(dlg.StartDownload("client_id=" + kId, w.File().string()));
        // Here Cancel comes before the loop has run at all, so the request is never made.
        if (k.atPosition < 0) {
            dlg.Cancel();
            textsWhileCancelling.push_back(dlg.StatusText());
        }
        auto start = std::chrono::steady_clock::now();
        RunUntil(w.loop, [&] { return dlg.CurrentPhase() == CFNKNetworkDlg::kIdle; });
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(8));

        EXPECT_EQ(w.view.messages, std::vector<int>{fnk::kMsgDownloadCancelled});
        EXPECT_EQ(w.owner.failed, 0);
        EXPECT_EQ(w.owner.cancelled, 1);
        EXPECT_TRUE(w.owner.downloaded.empty());
        EXPECT_FALSE(fs::exists(w.File()));
        EXPECT_EQ(w.owner.Log(), (std::vector<std::string>{"NDDS", "NDDR,NG"}));
        EXPECT_EQ(textsWhileCancelling, std::vector<std::string>{fnk::UserMessageText(fnk::kMsgCancelling)});
        EXPECT_NE(std::find(w.view.texts.begin(), w.view.texts.end(), fnk::UserMessageText(fnk::kMsgCancelling)),
                  w.view.texts.end());
        // The wait cursor is switched on once and off once, even on the cancel path.
        EXPECT_EQ(w.view.cursor, (std::vector<bool>{true, false}));
        EXPECT_FALSE(dlg.IsCancelled()) << "the flag is cleared when the download has ended";
        if (k.atPosition < 0) {
            EXPECT_EQ(w.server.Connections(), 0) << "a cancel before the request makes no connection";
        }
    }
}

// ---------------------------------------------------------------------------
// The application logic's network interface

TEST(NetworkService, CarriesOutTheLogicsInterface)
{
    const std::string payload = Bytes(5000);
    // Replies by path suffix; any other path gets a 404 page.
    FaultServer server([&](FaultConnection& c) {
        auto req = c.ReadRequest();
        if (req.path.ends_with("new.cgi"))
            c.SendAnswer(200, "OK\n" + kId + "\n");
        else if (req.path.ends_with("mod.cgi"))
            c.SendAnswer(200, "");
        else if (req.path.ends_with("done.cgi"))
            c.SendAnswer(200, "ok\r\nOTC123\r\n");
        else if (req.path.ends_with("dl.cgi"))
            c.SendAnswer(200, "OK 20020415\n" + payload);
        else
            c.SendAnswer(404, "<html>no</html>");
    });
    auto endpoints = [&](RequestKind kind) {
        switch (kind) {
        case RequestKind::NewClient: return server.Url("/new.cgi");
        case RequestKind::ModifyClient: return server.Url("/mod.cgi");
        case RequestKind::CompleteCalendar: return server.Url("/done.cgi");
        case RequestKind::Download: return server.Url("/dl.cgi");
        }
        // Reached only for a kind value outside the four cases.
        return std::string();
    };
    TempDir dir;
    View view;
    CFNKPlainEventLoop loop;
    // The service takes the endpoints as a function, not through an owner object.
    CFNKNetworkService net(loop, view, Short(), endpoints);

    // "OK\n" plus the id yields the id; a failure yields no value.
    EXPECT_EQ(net.RegisterClient("sex=1"), std::optional<std::string>(kId));
    // An empty body still counts as a successful modify.
    EXPECT_TRUE(net.ModifyClient("client_id=" + kId));
    // "ok\r\nOTC123\r\n" yields "OTC123": the OK line is skipped and the CR dropped.
    EXPECT_EQ(net.CompleteCalendars("client_id=" + kId), std::optional<std::string>("OTC123"));

    const fs::path target = dir.Path() / "dl.fnk";
    std::vector<std::string> results;
    NetworkInterface::DownloadHandlers handlers;
    // succeeded receives the file's path; failed receives whether the end came from a cancel.
    handlers.succeeded = [&](const fs::path& file) { results.push_back("ok:" + file.string()); };
    handlers.failed = [&](bool cancelled) { results.push_back(cancelled ? "cancelled" : "failed"); };
    ASSERT_TRUE(net.StartDownload("client_id=" + kId, target, handlers));
    EXPECT_FALSE(net.StartDownload("client_id=" + kId, target, handlers)) << "one download at a time";
    // Runs the loop until one of the handlers has fired.
    RunUntil(loop, [&] { return !results.empty(); });
    EXPECT_EQ(results, std::vector<std::string>{"ok:" + target.string()});
    EXPECT_EQ(ReadAll(target), payload);

    // Failures are results for the controller, which shows its own messages.
    CFNKNetworkService down(loop, view, Short(), [](RequestKind) {
        return "http://127.0.0.1:" + std::to_string(FaultServer::ClosedPort()) + "/x.cgi";
    });
    EXPECT_EQ(down.RegisterClient("sex=1"), std::nullopt);
    EXPECT_FALSE(down.ModifyClient("client_id=" + kId));
    EXPECT_EQ(down.CompleteCalendars("client_id=" + kId), std::nullopt);
    results.clear();
    // The start still succeeds; the refused connection is reported later through handlers.failed.
    ASSERT_TRUE(down.StartDownload("client_id=" + kId, target, handlers));
    RunUntil(loop, [&] { return !results.empty(); });
    EXPECT_EQ(results, std::vector<std::string>{"failed"});
    EXPECT_FALSE(fs::exists(target));
    // Neither service showed a message, so failures are left to the caller.
    EXPECT_TRUE(view.messages.empty());
}

} // namespace
