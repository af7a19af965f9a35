// The stand-in service beside slow and hostile clients, and on a port that
// is already taken. Every client here is on loopback, bounded in number and
// in time.

#include "ServiceConfig.h"
#include "StandInService.h"
#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using service::ServiceConfig;
using service::StandInService;

const std::string kRegistration = "sex=1&work=2&env=3&magazine=4&age=5&area=6&app_id=2";

/// A TCP connection to the service from a chosen loopback address.
class RawClient {
public:
    RawClient(const char* from, int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
        m_connected = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                      ::connect(m_fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0;
    }
    ~RawClient()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Connected() const { return m_connected; }
    bool Send(const std::string& bytes) { return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }
    /// What arrived within the wait, without blocking longer; sets closed
    /// when the service closed the connection.
    std::string Receive(std::chrono::milliseconds wait, bool* closed = nullptr)
    {
        std::string got;
        const auto end = Clock::now() + wait;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            pollfd p{m_fd, POLLIN, 0};
            if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
                return got;
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                if (closed)
                    *closed = true;
                return got;
            }
            got.append(buffer, static_cast<size_t>(n));
        }
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

class SlowClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServiceConfig config;
        config.port = 0;
        config.today = 20261212;
        config.drawPicturesAtStart = false;
        config.limits.headerDeadline = 2s;
        config.limits.bodyDeadline = 2s;
        m_service = std::make_unique<StandInService>(config);
        std::string error;
        ASSERT_TRUE(m_service->Start(error)) << error;
    }

    /// Seconds one registration takes from a fresh client on 127.0.0.1.
    double TimedRegistration()
    {
        httplib::Client client("127.0.0.1", m_service->Port());
        client.set_connection_timeout(5, 0);
        client.set_read_timeout(30, 0);
        const auto start = Clock::now();
        auto res = client.Post("/fennock/sys/cgi-bin/new_client.cgi", kRegistration, "application/x-www-form-urlencoded");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_TRUE(res && res->status == 200);
        return seconds;
    }

    std::unique_ptr<StandInService> m_service;
};

TEST_F(SlowClientTest, NormalRequestsStayQuickBesideHundredsOfSlowClients)
{
    const int port = m_service->Port();
    const std::string head = "POST /fennock/sys/cgi-bin/new_client.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\n";

    // 100 half-open requests from one address: headers never finished.
    std::vector<std::unique_ptr<RawClient>> halfOpen;
    for (int i = 0; i < 100; ++i) {
        halfOpen.push_back(std::make_unique<RawClient>("127.0.0.2", port));
        ASSERT_TRUE(halfOpen.back()->Connected());
        halfOpen.back()->Send(head);
    }
    // 20 bodies that never arrive, from another address.
    std::vector<std::unique_ptr<RawClient>> stalledBodies;
    for (int i = 0; i < 20; ++i) {
        stalledBodies.push_back(std::make_unique<RawClient>("127.0.0.3", port));
        stalledBodies.back()->Send(head + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 500\r\n\r\nsex=1");
    }
    // 8 clients dripping header bytes, one every 50 ms, from a third address.
    std::vector<std::unique_ptr<RawClient>> drippers;
    for (int i = 0; i < 8; ++i)
        drippers.push_back(std::make_unique<RawClient>("127.0.0.4", port));
    std::atomic<bool> dripping{true};
    std::vector<bool> cutOff(drippers.size(), false);
    std::thread drip([&] {
        const std::string line = head + "X-Slow: " + std::string(4000, 'a');
        for (size_t at = 0; dripping && at < line.size(); ++at) {
            for (size_t i = 0; i < drippers.size(); ++i)
                if (!cutOff[i] && !drippers[i]->Send(line.substr(at, 1)))
                    cutOff[i] = true;
            std::this_thread::sleep_for(50ms);
        }
    });

    std::this_thread::sleep_for(200ms);
    std::vector<double> seconds;
    for (int i = 0; i < 5; ++i)
        seconds.push_back(TimedRegistration());
    const double worst = *std::max_element(seconds.begin(), seconds.end());
    std::cout << "[ figure   ] registration beside 100 half-open, 20 stalled-body and 8 dripping clients: worst "
              << worst * 1000 << " ms of 5\n";
    EXPECT_LT(worst, 1.0);

    // Past the per-address bound, the half-open connections were refused at once.
    int refused = 0;
    for (auto& c : halfOpen)
        refused += c->Receive(20ms).starts_with("HTTP/1.1 503");
    EXPECT_EQ(refused, 100 - service::HttpLimits{}.connectionsPerAddress);

    // The header deadline ends the drippers and the half-open requests; the
    // body deadline ends the stalled bodies: all within the deadline and a margin.
    const auto start = Clock::now();
    std::this_thread::sleep_for(2500ms);
    dripping = false;
    drip.join();
    for (auto* group : {&halfOpen, &stalledBodies, &drippers}) {
        for (auto& c : *group) {
            bool closed = false;
            c->Receive(500ms, &closed);
            EXPECT_TRUE(closed) << "a slow connection outlived its deadline";
        }
    }
    EXPECT_LT(Clock::now() - start, 8s);
    // Every admitted slow connection timed out: the half-open ones up to the
    // per-address bound, the stalled bodies and the drippers.
    EXPECT_EQ(m_service->Counters().timedOut, 20u + 8u + static_cast<uint64_t>(service::HttpLimits{}.connectionsPerAddress));
    EXPECT_LT(TimedRegistration(), 1.0) << "the service serves as before";
}

TEST_F(SlowClientTest, SlowClientsOnTheSameAddressDoNotHoldUpItsOtherRequests)
{
    // Below the per-address bound, a user's own stuck connections (an old
    // browser tab, a stalled upload) take no worker from its next request.
    std::vector<std::unique_ptr<RawClient>> stuck;
    for (int i = 0; i < service::HttpLimits{}.connectionsPerAddress - 2; ++i) {
        stuck.push_back(std::make_unique<RawClient>("127.0.0.1", m_service->Port()));
        stuck.back()->Send("GET /fennock/ HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_LT(TimedRegistration(), 1.0);
}

TEST_F(SlowClientTest, OversizedAndMalformedRequestsAreAnsweredAndClosed)
{
    struct Case {
        const char* name;
        std::string request;
        const char* status;
    };
    const std::vector<Case> cases = {
        {"headers past the bound", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'b') + "\r\n\r\n", "431"},
        {"a body past the bound",
         "POST /fennock/sys/cgi-bin/mod_client.cgi HTTP/1.1\r\nHost: x\r\nContent-Type: "
         "application/x-www-form-urlencoded\r\nContent-Length: 100000\r\n\r\n",
         "413"},
        {"not HTTP", "HELLO THERE\r\n\r\n", "400"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        RawClient client("127.0.0.1", m_service->Port());
        client.Send(k.request);
        bool closed = false;
        const std::string answer = client.Receive(3s, &closed);
        EXPECT_TRUE(answer.starts_with(std::string("HTTP/1.1 ") + k.status)) << answer.substr(0, 80);
        EXPECT_TRUE(closed);
    }
}

// ---------------------------------------------------------------------------

/// Runs the service program and returns its exit status and all it printed.
ToolRun RunService(const std::string& arguments)
{
    const std::string command =
        "timeout 20 " + ShellQuoted(VANTRELLE_SERVICE_PATH) + " " + arguments + " 2>&1";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

/// A plain listener that asks for port sharing, as another program might.
int SharingListener(int& port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
    port = ntohs(addr.sin_port);
    return fd;
}

TEST(ServicePort, ABusyPortIsAClearErrorAndIsNeverShared)
{
    TempDir dir;
    ServiceConfig config;
    config.port = 0;
    config.drawPicturesAtStart = false;
    config.dbPath = (dir.Path() / "first.sqlite").string();
    StandInService first(config);
    std::string error;
    ASSERT_TRUE(first.Start(error)) << error;

    int sharedPort = 0;
    const int foreign = SharingListener(sharedPort);
    ASSERT_GE(foreign, 0);

    for (int port : {first.Port(), sharedPort}) {
        SCOPED_TRACE(port == first.Port() ? "another service" : "a program that shares ports");
        // In-process: Start says why.
        ServiceConfig second = config;
        second.port = port;
        second.dbPath = (dir.Path() / "second.sqlite").string();
        StandInService other(second);
        std::string why;
        EXPECT_FALSE(other.Start(why));
        EXPECT_NE(why.find("127.0.0.1:" + std::to_string(port) + " is already in use"), std::string::npos) << why;

        // The program: a clear message and a non-zero exit, never "listening".
        const ToolRun run = RunService("--listen 127.0.0.1:" + std::to_string(port) + " --db " +
                                       ShellQuoted((dir.Path() / "third.sqlite").string()));
        EXPECT_EQ(run.exitCode, 1) << run.out;
        EXPECT_NE(run.out.find("is already in use"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("listening"), std::string::npos) << run.out;
    }
    ::close(foreign);

    // The first service still has every client to itself.
    httplib::Client client("127.0.0.1", first.Port());
    for (int i = 0; i < 4; ++i) {
        auto res = client.Post("/fennock/sys/cgi-bin/new_client.cgi", kRegistration, "application/x-www-form-urlencoded");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
    }
    EXPECT_EQ(first.Store().ClientCount(), 4);

    // Once it stops, the port is free again at once.
    const int port = first.Port();
    first.Stop();
    ServiceConfig again = config;
    again.port = port;
    again.dbPath = (dir.Path() / "again.sqlite").string();
    StandInService successor(again);
    EXPECT_TRUE(successor.Start(error)) << error;
}

} // namespace
