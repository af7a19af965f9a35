// Movie engine benchmarks.
//  - ClothingItemThumbnail: a clothing-item movie of about 100 shape records
//    (curved outline with a gradient and an outline stroke, a few solid
//    details) drawn into 96 x 122, with and without parsing.
//  - CorpusFirstFrames: every movie of the shared corpus read, played to its
//    first frame and drawn at its reference picture's size; reports the
//    total, the reference player's total from MANIFEST.tsv for the same
//    movies and their ratio, and the process's peak memory.
//  - FilteredClipFrame: a 550 x 400 frame holding a clip of four shapes
//    drawn plain (0), with a drop shadow, a glow and a bevel at quality 3
//    (1), or with two blurs of the largest length and quality (2): what
//    filters cost a frame, and that a huge blur stays within the budget.
#include "MovieGuiApp.h"
#include "MovieSnapshot.h"
#include "SwfCharacterLibrary.h"
#include "SwfConstants.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>

#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace fnk::swf;

namespace {

namespace fs = std::filesystem;

/// A shirt-like item on the 280 x 318 day canvas: a curved body with a
/// linear gradient and a 2-pixel outline, sleeves, and buttons.
std::vector<uint8_t> ClothingItemMovie(int* recordCount)
{
    SwfWriter w(6, {0, 5600, 0, 6360}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    SwfShapeBuilder b;
    FillStyle g;
    g.kind = uint8_t(FillKind::LinearGradient);
    g.matrix = {0.1, 0, 0, 0.1, 2800, 3200};
    g.gradient.stops = {{0, {230, 90, 120, 255}}, {128, {250, 160, 180, 255}}, {255, {180, 40, 80, 255}}};
    const uint32_t body = b.AddFill(g);
    const uint32_t outline = b.AddSolidLine(40, {60, 20, 30, 255});
    // Body: a closed outline of 48 curves around an ellipse with wobble.
    b.SetStyles(0, body, outline);
    constexpr int kSegments = 48;
    auto at = [](int i, double r) {
        const double a = 2 * M_PI * i / kSegments;
        const double wob = 1 + 0.06 * std::sin(5 * a);
        return std::pair<int32_t, int32_t>(int32_t(2800 + 1500 * r * wob * std::cos(a)),
                                           int32_t(3400 + 2100 * r * wob * std::sin(a)));
    };
    auto [x0, y0] = at(0, 1);
    b.MoveTo(x0, y0);
    for (int i = 0; i < kSegments; ++i) {
        auto c = at(i, 1.0);
        auto e = at(i + 1, 1.0);
        b.CurveTo((c.first + e.first) / 2 + (e.second - c.second) / 12, (c.second + e.second) / 2 - (e.first - c.first) / 12,
                  e.first, e.second);
    }
    // Sleeves and collar: polygons.
    const uint32_t trim = b.AddSolidFill({250, 220, 90, 255});
    b.Polygon({{1300, 2000}, {600, 3400}, {1100, 3700}, {1600, 2600}, {1500, 2100}}, trim, outline);
    b.Polygon({{4300, 2000}, {5000, 3400}, {4500, 3700}, {4000, 2600}, {4100, 2100}}, trim, outline);
    b.Polygon({{2300, 1300}, {2800, 1900}, {3300, 1300}, {3100, 1200}, {2800, 1600}, {2500, 1200}}, trim, outline);
    // Buttons.
    const uint32_t button = b.AddSolidFill({255, 255, 255, 255});
    for (int i = 0; i < 4; ++i)
        b.Ellipse(2800, 2300 + 700 * i, 120, 120, button, outline);
    Shape shape = b.Build();
    *recordCount = int(shape.records.size());
    w.Timeline().Place(1, w.DefineShape(shape));
    w.Timeline().ShowFrame();
    return w.Finish(true);
}

void ClothingItemThumbnail(benchmark::State& state)
{
    int records = 0;
    const auto movie = ClothingItemMovie(&records);
    const bool parseEachTime = state.range(0) != 0;
    auto lib = SwfCharacterLibrary::Load(movie);
    SwfPlayer player(lib);
    for (auto _ : state) {
        QImage img = parseEachTime ? MovieSnapshot::RenderFirstFrame(movie, QSize(96, 122))
                                   : SwfRenderer::Render(player, QSize(96, 122), false);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["shape_records"] = records;
    state.SetLabel(parseEachTime ? "read + play + draw" : "draw only");
}
BENCHMARK(ClothingItemThumbnail)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

long PeakRssKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void CorpusFirstFrames(benchmark::State& state)
{
    const fs::path corpus = fs::path(VANTRELLE_SHARED_DIR) / "swf-corpus";
    std::map<std::string, double> refMs;
    {
        std::ifstream manifest(corpus / "MANIFEST.tsv");
        std::string line;
        std::vector<std::string> header;
        while (std::getline(manifest, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> cols;
            std::stringstream ss(line);
            std::string c;
            while (std::getline(ss, c, '\t'))
                cols.push_back(c);
            if (header.empty()) {
                header = cols;
                continue;
            }
            size_t name = 0, ms = 0;
            for (size_t i = 0; i < header.size(); ++i) {
                name = header[i] == "name" ? i : name;
                ms = header[i] == "ref_ms" ? i : ms;
            }
            if (cols.size() > std::max(name, ms))
                refMs[cols[name]] = std::atof(cols[ms].c_str());
        }
    }
    struct Case {
        std::vector<uint8_t> bytes;
        QSize size;
        double refMs = 0;
    };
    std::vector<Case> cases;
    for (const auto& e : fs::directory_iterator(corpus)) {
        if (e.path().extension() != ".swf")
            continue;
        fs::path ref = e.path();
        ref.replace_extension(".ref.png");
        const QSize size = QImageReader(QString::fromStdString(ref.string())).size();
        std::ifstream f(e.path(), std::ios::binary);
        Case c{std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()), size,
               refMs[e.path().filename().string()]};
        if (size.isValid())
            cases.push_back(std::move(c));
    }
    double ourMs = 0, cpuMs = 0;
    int iterations = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        for (const Case& c : cases) {
            QImage img = MovieSnapshot::RenderFirstFrame(c.bytes, c.size);
            benchmark::DoNotOptimize(img.constBits());
        }
        ourMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        cpuMs += 1000.0 * double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        ++iterations;
    }
    // The processor time too: on a machine shared with other work the wall
    // clock also counts the time others took.
    state.counters["our_cpu_ms"] = cpuMs / std::max(iterations, 1);
    double refTotal = 0;
    for (const Case& c : cases)
        refTotal += c.refMs;
    const double perRun = ourMs / std::max(iterations, 1);
    state.counters["movies"] = double(cases.size());
    state.counters["our_total_ms"] = perRun;
    state.counters["ref_total_ms"] = refTotal;
    state.counters["ratio_ours_to_ref"] = refTotal > 0 ? perRun / refTotal : 0;
    state.counters["peak_rss_MiB"] = double(PeakRssKiB()) / 1024.0;
}
BENCHMARK(CorpusFirstFrames)->Unit(benchmark::kMillisecond)->Iterations(3);

std::vector<uint8_t> FilteredClipMovie(int variant)
{
    SwfWriter w(8, {0, 11000, 0, 8000}, 24);
    w.SetBackgroundColor({255, 255, 255, 255});
    SwfTimelineWriter clip;
    const Rgba colours[] = {{220, 60, 60, 255}, {60, 160, 90, 255}, {60, 90, 220, 255}, {240, 200, 60, 255}};
    for (uint16_t i = 0; i < 4; ++i) {
        SwfShapeBuilder b;
        b.Ellipse(2000 + 1800 * i, 3000 + 600 * (i % 2), 1400, 1100, b.AddSolidFill(colours[i]), 0);
        clip.Place(uint16_t(i + 1), w.DefineShape(b.Build()));
    }
    clip.ShowFrame();
    Placement p;
    p.characterId = w.DefineSprite(clip);
    if (variant == 1) {
        SwfFilter shadow;
        shadow.kind = FilterKind::DropShadow;
        shadow.blurX = shadow.blurY = 8;
        shadow.passes = 3;
        shadow.distance = 6;
        SwfFilter glow = shadow;
        glow.kind = FilterKind::Glow;
        glow.color = {255, 255, 0, 255};
        glow.distance = 0;
        SwfFilter bevel = shadow;
        bevel.kind = FilterKind::Bevel;
        bevel.inner = true;
        p.filters = {shadow, glow, bevel};
    } else if (variant == 2) {
        SwfFilter huge;
        huge.kind = FilterKind::Blur;
        huge.blurX = huge.blurY = kMaxFilterBlur;
        huge.passes = kMaxFilterPasses;
        p.filters = {huge, huge};
    }
    w.Timeline().Place(p);
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

void FilteredClipFrame(benchmark::State& state)
{
    auto lib = SwfCharacterLibrary::Load(FilteredClipMovie(int(state.range(0))));
    SwfPlayer player(lib);
    QImage img(550, 400, QImage::Format_ARGB32_Premultiplied);
    RenderStats stats;
    for (auto _ : state) {
        stats = {};
        SwfRenderer::RenderInto(player, img, true, &stats);
        benchmark::DoNotOptimize(img.constBits());
    }
    state.counters["filter_work_Msamples"] = stats.filterWork / 1e6;
    state.counters["refused_filters"] = stats.refusedFilters;
    state.counters["layer_pixels"] = double(stats.layerPixels);
    const char* labels[] = {"no filters", "shadow + glow + bevel, quality 3", "two blurs of 255 at quality 15"};
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(FilteredClipFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    MovieGuiApp::EnsureInstance();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
