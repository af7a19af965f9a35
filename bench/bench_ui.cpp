// Window toolkit benchmarks.
//  - RegionFromClosetPicture: MakeRegion of a 582 x 556 picture shaped like
//    the closet (tab tops, rounded body, a one-pixel shadow, dotted edge
//    details so every row has several runs).
//  - ClosetGridPage: one paint of a closet grid page (5 columns x 200 rows
//    of 96 x 122 cells, 4 rows visible) with every thumbnail already loaded,
//    at the top and in the middle of the list.
#include "CFNKClosetTable.h"
#include "CImageBitmap.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

#include <cstdlib>
#include <memory>

namespace {

void EnsureApp()
{
    if (QApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "bench_ui";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

QImage ClosetShapedPicture()
{
    QImage image(582, 556, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 120, 80));
    // Nine tabs with rounded tops.
    for (int i = 0; i < 9; ++i)
        p.drawRoundedRect(QRectF(i * 64.6, 0, 62, 24), 6, 6);
    p.drawRoundedRect(QRectF(0, 18, 580, 536), 12, 12);
    p.setBrush(Qt::black);
    p.drawRect(3, 554, 579, 2);
    p.drawRect(580, 21, 2, 535);
    // Holes along the edges: several runs per row.
    p.setBrush(Qt::white);
    for (int y = 30; y < 540; y += 3)
        for (int x = 40; x < 560; x += 130)
            p.drawRect(x, y, 2, 1);
    return image;
}

void RegionFromClosetPicture(benchmark::State& state)
{
    EnsureApp();
    CImageBitmap picture;
    picture.SetImage(ClosetShapedPicture());
    int rects = 0;
    for (auto _ : state) {
        auto region = picture.MakeRegion(0xFFFFFF);
        rects = region->rectCount();
        benchmark::DoNotOptimize(rects);
    }
    state.counters["rects"] = rects;
}
BENCHMARK(RegionFromClosetPicture)->Unit(benchmark::kMillisecond);

std::unique_ptr<CFNKClosetTable> LoadedGrid()
{
    auto grid = std::make_unique<CFNKClosetTable>();
    grid->Create(QRect(5, 66, 479, 486), 16);
    grid->SetGrid(5, 1, QSize(96, 122), true);
    grid->SetItems(std::vector<int32_t>(1000, 1));
    for (int i = 0; i < 1000; ++i) {
        CImageBitmap thumbnail;
        thumbnail.SetSize(96, 122);
        thumbnail.Image().fill(QColor::fromHsv(i % 360, 120, 230));
        QPainter p(&thumbnail.Image());
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor::fromHsv((i * 7) % 360, 200, 200));
        p.drawEllipse(10, 10, 76, 100);
        p.end();
        grid->SetPicture(i, thumbnail);
    }
    grid->UpdateSelection(CellRef{1, 1, 0, 0}, false, false);
    // The first paint of each visible cell scales its thumbnail once.
    for (int pos = 0; pos <= grid->MaxScroll(); pos += 122) {
        grid->ScrollTo(pos);
        grid->Render();
    }
    return grid;
}

void ClosetGridPage(benchmark::State& state)
{
    EnsureApp();
    auto grid = LoadedGrid();
    grid->ScrollTo(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const QImage& page = grid->Render();
        benchmark::DoNotOptimize(page.constBits());
    }
}
BENCHMARK(ClosetGridPage)->Arg(0)->Arg(12000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
