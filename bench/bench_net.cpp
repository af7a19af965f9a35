// Download throughput of the transport over loopback.
//
//   bench_net                         Google Benchmark: 5 MB and 50 MB
//                                     downloads from an in-process server
//   bench_net serve PORT BYTES        serves "OK\n" and BYTES bytes to any
//                                     request until killed
//   bench_net fetch URL FILE          one daily download into FILE, as the
//                                     program does it (first line, then 4 KiB
//                                     chunks written to the file); prints
//                                     bytes and seconds
//
// bench/net_vs_curl.sh uses the last two to compare with the curl program
// and to measure peak memory.

#include "CFNKHttpRequest.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using fnk::net::CFNKHttpRequest;
using fnk::net::RequestKind;

/// Reads the request's headers and its announced body; false when the peer left.
bool ReadRequest(int fd)
{
    std::string data;
    char buffer[4096];
    size_t headerEnd = std::string::npos;
    while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        data.append(buffer, static_cast<size_t>(n));
    }
    size_t length = 0;
    for (const char* name : {"Content-Length:", "content-length:"}) {
        auto p = data.find(name);
        if (p != std::string::npos && p < headerEnd)
            length = std::strtoul(data.c_str() + p + std::strlen(name), nullptr, 10);
    }
    size_t have = data.size() - headerEnd - 4;
    while (have < length) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        have += static_cast<size_t>(n);
    }
    return true;
}

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void Answer(int fd, size_t bytes)
{
    static const std::vector<char> block = [] {
        std::vector<char> b(1 << 20);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = static_cast<char>(i * 31 + 7);
        return b;
    }();
    if (ReadRequest(fd)) {
        const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                 std::to_string(bytes + 3) + "\r\nConnection: close\r\n\r\nOK\n";
        bool ok = SendAll(fd, head.data(), head.size());
        for (size_t left = bytes; ok && left > 0;) {
            size_t n = std::min(left, block.size());
            ok = SendAll(fd, block.data(), n);
            left -= n;
        }
    }
    ::close(fd);
}

/// A listening socket on 127.0.0.1 (port 0: any free one).
int Listen(int port, int& boundPort)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    return fd;
}

/// The download as the program's transfer worker does it; returns the bytes
/// written after the first line, or -1 on failure.
long long Fetch(const std::string& url, const char* path)
{
    std::FILE* out = std::fopen(path, "wb");
    if (!out)
        return -1;
    static std::vector<char> fileBuffer(fnk::net::kFileBufferSize);
    std::setvbuf(out, fileBuffer.data(), _IOFBF, fileBuffer.size()); // as the download dialog does
    CFNKHttpRequest request(RequestKind::Download, url);
    std::string line;
    long long total = -1;
    if (request.Send("client_id=0123456789ABCDEF01") && request.ReadLine(line)) {
        uint8_t chunk[fnk::net::kChunkSize];
        total = 0;
        while (size_t n = request.ReadChunk(chunk, sizeof chunk)) {
            if (std::fwrite(chunk, 1, n, out) != n) {
                total = -1;
                break;
            }
            total += static_cast<long long>(n);
        }
        if (request.ReadFailed())
            total = -1;
    }
    if (std::fclose(out) != 0)
        total = -1;
    return total;
}

void BM_Download(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
    int port = 0;
    int listener = Listen(0, port);
    if (listener < 0) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    std::atomic<bool> stop{false};
    std::thread server([&] {
        while (!stop.load()) {
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                break;
            Answer(fd, bytes);
        }
    });
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/fennock/sys/cgi-bin/download_daily_data.cgi";
    const std::string file = "/tmp/bench_net_" + std::to_string(::getpid()) + ".fnk";
    for (auto _ : state) {
        long long got = Fetch(url, file.c_str());
        if (got != static_cast<long long>(bytes)) {
            state.SkipWithError("the download failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    stop = true;
    ::shutdown(listener, SHUT_RDWR);
    ::close(listener);
    server.join();
    std::remove(file.c_str());
}
BENCHMARK(BM_Download)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "serve") {
        int port = 0;
        int listener = Listen(std::atoi(argv[2]), port);
        if (listener < 0) {
            std::fprintf(stderr, "bench_net: cannot listen on 127.0.0.1:%s\n", argv[2]);
            return 1;
        }
        const size_t bytes = std::strtoull(argv[3], nullptr, 10);
        std::printf("%d\n", port);
        std::fflush(stdout);
        for (;;) {
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                return 1;
            std::thread(Answer, fd, bytes).detach();
        }
    }
    if (argc == 4 && std::string(argv[1]) == "fetch") {
        // Library start-up is not part of the transfer (curl's own timing
        // leaves it out too).
        { CFNKHttpRequest warmUp(RequestKind::Download, argv[2]); }
        auto start = std::chrono::steady_clock::now();
        long long got = Fetch(argv[2], argv[3]);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (got < 0) {
            std::fprintf(stderr, "bench_net: the download failed\n");
            return 1;
        }
        std::printf("%lld %.6f\n", got, seconds);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
