// The stand-in service's DIVOROVARU ZAR page served warm (pictures already
// drawn and cached), alone and with every picture it shows, and a normal
// registration beside 100 half-open and 8 dripping clients. Everything runs
// over loopback against the default content when it has been built.

#include "StandInService.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <regex>
#include <set>
#include <thread>

namespace {

namespace fs = std::filesystem;
// Benchmarks a local service over loopback. The shared Fixture is built once, on first use. It
// starts the service, registers a client, completes its calendar to get a one-time code, fetches
// the page and requests every picture the page links, so later runs find them cached. The page
// benchmarks reuse the fixture's keep-alive client, so each of their requests runs in turn on one
// connection. The registration benchmark holds 100 connections that never finish their request
// head and 8 that send a byte every 100 ms, then times fresh registrations beside them.
const char* kForm = "application/x-www-form-urlencoded";

// Finds the content directory from the running executable's path, e.g. /opt/v/bin/bench_service
// gives /opt/v/share/vantrelle/content; returns an empty string when the link can't be read or the
// directory is absent.
std::string ContentBesideProgram()
{
    std::error_code ec;
    // The first parent_path drops the file name, the second drops the bin directory.
    const auto dir = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "share" / "vantrelle" / "content";
    return fs::is_directory(dir, ec) ? dir.string() : std::string();
}

struct Fixture {
    Fixture()
    {
        service::ServiceConfig config;
        config.port = 0;
        config.today = 20261213;
        config.contentDir = ContentBesideProgram();
        config.drawPicturesAtStart = false;
        svc = std::make_unique<service::StandInService>(config);
        std::string error;
        // A failed start throws out of the constructor, and since Shared() builds the fixture on
        // first use, the first benchmark to touch it fails.
        if (!svc->Start(error))
            throw std::runtime_error(error);
        client = std::make_unique<httplib::Client>("127.0.0.1", svc->Port());
        client->set_keep_alive(true);
        auto reg = client->Post("/fennock/sys/cgi-bin/new_client.cgi",
                                "sex=1&work=2&env=3&magazine=4&age=5&area=6&app_id=2", kForm);
        // Takes the 18 characters after the reply's first three as the client id.
        const std::string id = reg->body.substr(3, 18);
        auto done = client->Post("/fennock/sys/cgi-bin/complete_calendar.cgi", "client_id=" + id, kForm);
        // Takes from offset 3 up to the next newline, e.g. a body "ab\nXYZ\n" gives "XYZ".
        const std::string code = done->body.substr(3, done->body.find('\n', 3) - 3);
        page = "/cgi-bin/fennock/cbox/index.cgi?client_id=" + id + "&otc=" + code;
        auto html = client->Get(page);
        // Collects every img src in page order, duplicates included.
        static const std::regex img("<img[^>]* src=\"([^\"]+)\"");
        for (std::sregex_iterator it(html->body.begin(), html->body.end(), img), end; it != end; ++it)
            pictures.push_back((*it)[1].str());
        static const std::regex download("class=\"download\"");
        packages = static_cast<int>(std::distance(
            std::sregex_iterator(html->body.begin(), html->body.end(), download), std::sregex_iterator()));
        // Requesting each picture once here keeps first-draw time out of the timed loops.
        for (const auto& p : pictures) // drawn once, cached from here on
            client->Get(p);
        // One picture per package: each Free Fennock's figure and the first
        // piece of clothing of each item set.
        std::set<std::string> sets;
        // A picture outside /pictures/items/ is always kept. Item pictures are grouped by their
        // path from /pictures/items/ to the last slash, and only the first of each group is kept:
        // .../pictures/items/7/a.png and .../pictures/items/7/b.png share "/pictures/items/7", so
        // only a.png stays.
        for (const auto& p : pictures) {
            const auto items = p.find("/pictures/items/");
            if (items == std::string::npos) {
                perPackage.push_back(p);
            } else {
                const std::string set = p.substr(items, p.rfind('/') - items);
                if (sets.insert(set).second)
                    perPackage.push_back(p);
            }
        }
    }
    std::unique_ptr<service::StandInService> svc;
    std::unique_ptr<httplib::Client> client;
    std::string page;
    std::vector<std::string> pictures;
    std::vector<std::string> perPackage;
    int packages = 0;
};

// The function-local static is built on the first call and lives until exit.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_CboxPageWarm(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        auto res = f.client->Get(f.page);
        if (!res || res->status != 200)
            state.SkipWithError("the page failed");
        benchmark::DoNotOptimize(res->body.size());
    }
    state.counters["packages"] = f.packages;
    state.counters["pictures"] = static_cast<double>(f.pictures.size());
}
BENCHMARK(BM_CboxPageWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

/// The page, then the pictures one after the other on the same connection.
void PageWithPictures(benchmark::State& state, const std::vector<std::string>& pictures)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        auto res = f.client->Get(f.page);
        // A failed page fetch counts as zero bytes instead of skipping the run.
        size_t bytes = res ? res->body.size() : 0;
        for (const auto& p : pictures) {
            auto picture = f.client->Get(p);
            if (!picture || picture->status != 200)
                state.SkipWithError("a picture failed");
            bytes += picture->body.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["packages"] = f.packages;
    state.counters["pictures"] = static_cast<double>(pictures.size());
}

void BM_CboxPageWithOnePicturePerPackageWarm(benchmark::State& state)
{
    PageWithPictures(state, Shared().perPackage);
}
BENCHMARK(BM_CboxPageWithOnePicturePerPackageWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CboxPageWithEveryPictureWarm(benchmark::State& state)
{
    PageWithPictures(state, Shared().pictures);
}
BENCHMARK(BM_CboxPageWithEveryPictureWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

// Binds to the given loopback source address before connecting, so the service sees the connection
// as coming from that address.
int ConnectFrom(const char* from, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote);
    return fd;
}

void BM_RegistrationBeside100SlowClients(benchmark::State& state)
{
    Fixture& f = Shared();
    const int port = f.svc->Port();
    const std::string head = "POST /fennock/sys/cgi-bin/new_client.cgi HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // Spread over addresses so the per-address bound admits them all: the
    // service really holds 100 half-open requests and 8 drippers.
    std::vector<int> slow;
    for (int i = 0; i < 100; ++i) {
        const std::string from = "127.0.1." + std::to_string(1 + i / 20);
        slow.push_back(ConnectFrom(from.c_str(), port));
        ::send(slow.back(), head.data(), head.size(), MSG_NOSIGNAL);
    }
    std::vector<int> drippers;
    for (int i = 0; i < 8; ++i)
        drippers.push_back(ConnectFrom("127.0.2.1", port));
    std::atomic<bool> dripping{true};
    std::thread drip([&] {
        while (dripping) {
            for (int fd : drippers)
                ::send(fd, "a", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    for (auto _ : state) {
        httplib::Client fresh("127.0.0.1", port);
        // httplib takes seconds then microseconds, so a registration may wait up to 300 s.
        fresh.set_read_timeout(300, 0);
        auto res = fresh.Post("/fennock/sys/cgi-bin/new_client.cgi",
                              "sex=1&work=2&env=3&magazine=4&age=5&area=6&app_id=2", kForm);
        if (!res || res->status != 200)
            state.SkipWithError("the registration failed");
    }
    // The drip thread is stopped and joined before the sockets it writes to are closed.
    dripping = false;
    drip.join();
    for (int fd : slow)
        ::close(fd);
    for (int fd : drippers)
        ::close(fd);
}
BENCHMARK(BM_RegistrationBeside100SlowClients)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

} // namespace

BENCHMARK_MAIN();
