// The worst movies a stranger can send, drawn at the calendar's size.
//  - BombFrame/<n>: each hand-made drawing bomb (MovieBombs.h, each under
//    1 MB) read, played to its first frame and drawn at 372 x 660. The
//    target is under 100 ms a frame; counters give the movie's size, the
//    frame time, the pixels drawn and the draws and layers the frame budget
//    left out.
//  - ManyBitmapsFrame: forty compressed 4096 x 4096 bitmaps (2.6 MB) read
//    and drawn; counters give the decoded bitmap bytes held and the peak
//    memory of the process.
//  - HugeBitmapFrames/<n>: one bitmap of the largest size of each kind
//    (lossless, JPEG in DefineBits, JPEG2 and JPEG3 with alpha, PNG) over
//    the stage, its first frame drawn again and again as a stopped movie
//    is, until the bitmap shows (or 12 frames). Counters give the frames
//    it took and the worst frame, in wall-clock and in CPU time of the
//    drawing thread (the machine may be shared), and the last frame's.
// `bench_movie_bombs --write DIR` writes the movies as .swf files instead,
// to measure other builds (e.g. /usr/bin/time -v vantrelle-tool render).
#include "MovieBombs.h"

#include "MovieGuiApp.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <time.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace fnk::swf;

namespace {

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Frame {
    double ms = 0;
    double cpuMs = 0;
    RenderStats stats;
    size_t decodedBitmapBytes = 0;
};

Frame DrawFirstFrame(const std::vector<uint8_t>& movie)
{
    Frame f;
    const auto start = std::chrono::steady_clock::now();
    const double cpu = ThreadCpuMs();
    auto lib = SwfCharacterLibrary::Load(movie);
    SwfPlayer player(lib, [](const std::string&, const std::string&) {});
    QImage img(movie_bombs::kWidth, movie_bombs::kHeight, QImage::Format_ARGB32_Premultiplied);
    SwfRenderer::RenderInto(player, img, true, &f.stats);
    benchmark::DoNotOptimize(img.constBits());
    f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    f.cpuMs = ThreadCpuMs() - cpu;
    f.decodedBitmapBytes = lib->DecodedBitmaps().Used();
    return f;
}

const std::vector<movie_bombs::Bomb>& Bombs()
{
    static const auto bombs = movie_bombs::DrawingBombs();
    return bombs;
}

void BombFrame(benchmark::State& state)
{
    MovieGuiApp::EnsureInstance();
    const auto& bomb = Bombs()[static_cast<size_t>(state.range(0))];
    state.SetLabel(bomb.name);
    Frame worst;
    for (auto _ : state) {
        const Frame f = DrawFirstFrame(bomb.movie);
        if (f.ms > worst.ms)
            worst = f;
    }
    state.counters["movie_KiB"] = double(bomb.movie.size()) / 1024.0;
    state.counters["worst_frame_ms"] = worst.ms;
    state.counters["worst_frame_cpu_ms"] = worst.cpuMs;
    state.counters["drawn_canvases"] =
        double(worst.stats.drawnPixels) / (movie_bombs::kWidth * movie_bombs::kHeight);
    state.counters["layer_canvases"] =
        double(worst.stats.layerPixels) / (movie_bombs::kWidth * movie_bombs::kHeight);
    state.counters["draws_left_out"] = worst.stats.refusedDraws;
    state.counters["layers_left_out"] = worst.stats.refusedLayers;
}
BENCHMARK(BombFrame)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

void ManyBitmapsFrame(benchmark::State& state)
{
    MovieGuiApp::EnsureInstance();
    static const auto bomb = movie_bombs::ManyBitmaps();
    Frame worst;
    for (auto _ : state) {
        const Frame f = DrawFirstFrame(bomb.movie);
        if (f.ms > worst.ms)
            worst = f;
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["movie_KiB"] = double(bomb.movie.size()) / 1024.0;
    state.counters["worst_frame_ms"] = worst.ms;
    state.counters["worst_frame_cpu_ms"] = worst.cpuMs;
    state.counters["decoded_MiB"] = double(worst.decodedBitmapBytes) / (1024.0 * 1024.0);
    state.counters["peak_rss_MiB"] = double(u.ru_maxrss) / 1024.0;
}
BENCHMARK(ManyBitmapsFrame)->Unit(benchmark::kMillisecond)->Iterations(2);

const std::vector<movie_bombs::Bomb>& Huge()
{
    static const auto bombs = movie_bombs::HugeBitmaps();
    return bombs;
}

void HugeBitmapFrames(benchmark::State& state)
{
    MovieGuiApp::EnsureInstance();
    const auto& bomb = Huge()[static_cast<size_t>(state.range(0))];
    state.SetLabel(bomb.name);
    constexpr int kMaxFrames = 12;
    Frame worst, worstCpu, last;
    int frames = 0;
    bool shown = false;
    for (auto _ : state) {
        auto lib = SwfCharacterLibrary::Load(bomb.movie);
        SwfPlayer player(lib, [](const std::string&, const std::string&) {});
        QImage img(movie_bombs::kWidth, movie_bombs::kHeight, QImage::Format_ARGB32_Premultiplied);
        for (frames = 1; frames <= kMaxFrames; ++frames) {
            Frame f;
            const auto start = std::chrono::steady_clock::now();
            const double cpu = ThreadCpuMs();
            SwfRenderer::RenderInto(player, img, true, &f.stats);
            benchmark::DoNotOptimize(img.constBits());
            f.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            f.cpuMs = ThreadCpuMs() - cpu;
            worst = f.ms > worst.ms ? f : worst;
            worstCpu = f.cpuMs > worstCpu.cpuMs ? f : worstCpu;
            last = f;
            if (f.stats.deferredBitmaps == 0)
                break;
        }
        // Shown: the stage's middle is no longer the white background.
        shown = (img.pixel(movie_bombs::kWidth / 2, movie_bombs::kHeight / 2) & 0xFFFFFFu) != 0xFFFFFFu;
        frames = std::min(frames, kMaxFrames);
    }
    state.counters["movie_KiB"] = double(bomb.movie.size()) / 1024.0;
    state.counters["frames"] = frames;
    state.counters["shown"] = shown;
    state.counters["worst_frame_ms"] = worst.ms;
    state.counters["worst_frame_cpu_ms"] = worstCpu.cpuMs;
    state.counters["last_frame_cpu_ms"] = last.cpuMs;
}
BENCHMARK(HugeBitmapFrames)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3);

int WriteBombs(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    auto bombs = movie_bombs::DrawingBombs();
    bombs.push_back(movie_bombs::ManyBitmaps());
    for (auto& b : movie_bombs::HugeBitmaps())
        bombs.push_back(std::move(b));
    for (const auto& b : bombs) {
        std::string name = b.name;
        for (char& c : name)
            if (c == ' ' || c == '(' || c == ')')
                c = '-';
        std::ofstream out(dir / (name + ".swf"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.movie.data()), static_cast<std::streamsize>(b.movie.size()));
        std::cout << (dir / (name + ".swf")).string() << " " << b.movie.size() << " bytes\n";
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--write") == 0)
        return WriteBombs(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
