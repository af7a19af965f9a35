/*
 * Tests how a second start hands a file to the running instance. EncodeHandOver and DecodeHandOver
 * build and parse the message, and they must round-trip while refusing bad kinds, empty or
 * over-long paths and embedded NUL bytes. InstanceServer listens on a local socket in a temporary
 * folder, and SendToRunningInstance connects and sends with a timeout. The server works through
 * the Qt event loop of the test thread, so each sender runs on another thread while Spin pumps
 * events here.
 */
#include "InstanceChannel.h"

#include "CommandLine.h"
#include "TempDir.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace fnk::app;

TEST(HandOverMessage, RoundTripsAndRefusesMalformedMessages)
{
    const std::string path = "/home/u/My Fennock.trd";
    const std::string message = EncodeHandOver(kFileTrade, path);
    // kind and decoded are output arguments that each DecodeHandOver call fills.
    int kind = 0;
    std::string decoded;
    ASSERT_TRUE(DecodeHandOver(message, kind, decoded));
    EXPECT_EQ(kind, kFileTrade);
    EXPECT_EQ(decoded, path);

    EXPECT_TRUE(EncodeHandOver(3, path).empty());
    EXPECT_TRUE(EncodeHandOver(kFilePackage, "").empty());
    EXPECT_TRUE(EncodeHandOver(kFilePackage, std::string(kMaxFilePathBytes + 1, 'a')).empty());
    EXPECT_FALSE(EncodeHandOver(kFilePackage, std::string(kMaxFilePathBytes, 'a')).empty());
    // The explicit length 7 keeps the embedded NUL byte inside the path.
    EXPECT_TRUE(EncodeHandOver(kFilePackage, std::string("a\0b.fnk", 7)).empty());

    // The bad list has an empty message, the first four bytes only, and the message with its first
    // byte changed, cut short by one byte or with one byte added. It ends with three hand-built
    // byte strings.
    const std::vector<std::string> bad = {
        "",
        "VNT1",
        "XNT1" + message.substr(4),
        message.substr(0, message.size() - 1),
        message + "x",
        std::string("VNT13\x00\x01", 7) + "a",
        std::string("VNT11\x01\x04", 7) + std::string(260, 'a'),
        std::string("VNT11\x00\x03", 7) + std::string("a\0b", 3),
    };
    for (const auto& b : bad)
        EXPECT_FALSE(DecodeHandOver(b, kind, decoded)) << b.size();
}

/// Runs the event loop until done or the time is up.
bool Spin(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer timer;
    timer.start();
    // Each pass processes events for up to 20 ms. The final done() call lets a condition met right
    // at the deadline still count.
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(InstanceServer, TakesAFileAndIgnoresGarbage)
{
    TempDir dir;
    const QString socket = HandOverSocketPath(dir.Path().string());
    InstanceServer server;
    ASSERT_TRUE(server.Listen(socket)) << server.ErrorString().toStdString();
    std::vector<std::pair<int, std::string>> received;
    server.SetReceiver([&](int kind, const std::string& path) { received.emplace_back(kind, path); });

    // A peer that sends garbage is dropped without an answer.
    {
        QLocalSocket peer;
        peer.connectToServer(socket);
        ASSERT_TRUE(peer.waitForConnected(2000));
        peer.write("VNT9garbage");
        peer.flush();
        // The server closes the connection, and the peer sees that only once events are processed.
        ASSERT_TRUE(Spin([&] { return peer.state() == QLocalSocket::UnconnectedState; }));
        EXPECT_EQ(peer.bytesAvailable(), 0);
    }

    // SendToRunningInstance blocks, so it runs on its own thread while this thread spins the loop
    // that serves the connection.
    auto sent = std::async(std::launch::async,
                           [&] { return SendToRunningInstance(socket, kFilePackage, "/tmp/a b.fnk", 3000); });
    ASSERT_TRUE(Spin([&] { return !received.empty(); }));
    EXPECT_TRUE(sent.get());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].first, kFilePackage);
    EXPECT_EQ(received[0].second, "/tmp/a b.fnk");
}

TEST(InstanceServer, SenderWaitsForAnInstanceThatIsStillStarting)
{
    TempDir dir;
    const QString socket = HandOverSocketPath(dir.Path().string());
    std::atomic<bool> done{false};
    std::atomic<bool> ok{false};
    // The sender starts before anyone listens and has to keep retrying within its 5000 ms timeout.
    std::thread sender([&] {
        ok = SendToRunningInstance(socket, kFileTrade, "/x/Fennock.trd", 5000);
        done = true;
    });
    // The running instance begins to listen only a moment later.
    Spin([] { return false; }, 200);
    InstanceServer server;
    std::string got;
    server.SetReceiver([&](int, const std::string& path) { got = path; });
    ASSERT_TRUE(server.Listen(socket));
    EXPECT_TRUE(Spin([&] { return done.load() && !got.empty(); }));
    sender.join();
    EXPECT_TRUE(ok.load());
    EXPECT_EQ(got, "/x/Fennock.trd");
}

TEST(InstanceServer, NobodyListeningFailsAfterTheTimeout)
{
    TempDir dir;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(SendToRunningInstance(HandOverSocketPath(dir.Path().string()), kFileTrade, "/x/a.trd", 300));
    // With a 300 ms timeout and no listener, the call has to give up well within 3 s.
    EXPECT_LT(timer.elapsed(), 3000);
}

} // namespace
