// The calendar, closet and diary windows under load, on a temporary data
// root built here:
//   BM_CalendarMoviePlaying   one frame of the calendar's movie (step and
//                             paint); the "core_percent" counter is the share
//                             of one core the movie takes at its frame rate
//                             (target: under 3).
//   BM_DiaryMonthChange       selecting another month in the diary window,
//                             grid refilled with kept days (target: 30 ms).
//   BM_ClosetScrollRepaint    one repaint of the closet grid scrolled within a
//                             category of 1,000 items whose thumbnails are
//                             loaded (target: 8 ms).
#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKClosetTable.h"
#include "CFNKDiaryDlg.h"
#include "CFNKMovieControl.h"
#include "CFNKMovieImageService.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"
#include "collection/PackageWriter.h"
#include "collection/StdFileService.h"
#include "data/CFNKEdition.h"
#include "data/DataPaths.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CalendarMath.h"
#include "logic/ClockModeSource.h"
#include "logic/ProcessTeardown.h"
#include "logic/ProgramClock.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace fnk::package;
using fnk::swf::SwfShapeBuilder;
using fnk::swf::SwfWriter;

// Builds the one QApplication on first call and hands back the same one after that, so every World
// in the process shares it.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "bench_windows";
    static char* argv[] = {name, nullptr};
    // Keeps any platform already chosen in the environment and falls back to offscreen otherwise;
    // this has to be set before the QApplication on the next line is built, since the platform is
    // picked at construction.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A figure of many shapes, as busy as a drawn Fennock: a body and layers
// of clothing, each a stack of rectangles.
std::vector<uint8_t> ItemMovie(int seed, int parts)
{
    // The frame bounds are in twips, 20 to a pixel, so the stage is 280 x 318 pixels; 12 is the
    // frame rate that the core_percent counter assumes.
    SwfWriter w(6, {0, 280 * 20, 0, 318 * 20}, 12);
    for (int i = 0; i < parts; ++i) {
        SwfShapeBuilder b;
        // Spreads the rectangles over the stage: for seed 1 and part 2, left = 60 + 33 % 120 = 93
        // and top = 30 + 45 % 220 = 75. Left stays within 60..179 and top within 30..249, so each
        // 40 x 50 rectangle fits inside the 280 x 318 frame.
        const int left = 60 + (seed * 7 + i * 13) % 120, top = 30 + (seed * 11 + i * 17) % 220;
        b.Rectangle({left * 20, (left + 40) * 20, top * 20, (top + 50) * 20},
                    b.AddSolidFill({static_cast<uint8_t>(40 + seed * 30), static_cast<uint8_t>(90 + i * 5), 160, 255}),
                    0);
        // Each part gets its own depth, i + 1, so no part replaces another and depth 0 is never
        // used.
        w.Timeline().Place(static_cast<uint16_t>(i + 1), w.DefineShape(b.Build()));
    }
    w.Timeline().ShowFrame();
    return w.Finish(true);
}

/// A data root with a month of kept days in October 2002 and every day of
/// November kept.
class World {
public:
    // The order matters: the application, folders and collection environment are set up before the
    // process-wide objects are created, and the messenger must exist before the diary controller
    // that is built from it.
    World()
    {
        App();
        const fs::path root = m_dir.path().toStdString();
        for (const char* folder : {"items", "diary", "diary/tmp", "image/common"})
            fs::create_directories(root / folder);
        fnk::DataRoots roots;
        roots.dataRoot = root.string();
        roots.desktopDir = (root / "desktop").string();
        paths = fnk::MakeDataPaths(roots);
        // Each benchmark builds a fresh World on a new temporary root, so the process-wide item
        // cache is emptied to keep items from an earlier root out of this one.
        CFNKItemCache::Instance().Clear();
        CollectionEnvironment::SetPaths(CollectionPaths::FromDataRoot(root));
        CollectionEnvironment::SetFileService(&m_files);
        CollectionEnvironment::SetImageService(&m_images);
        CFNKEdition::Create(root / "fennock.const");
        ProgramClock::Create(&ClockModeSource::Current, [] { return ProgramDate{2026, 11, 20}; });
        CFNKCollection::Create();
        CFNKCalenderMessanger::Create({paths.freePackage, paths.tradeFile});
        diary = std::make_unique<CFNKDiaryController>(CFNKCalenderMessanger::Get());

        // Four movies are built once and reused by every day's package; record i always carries
        // movie i.
        std::vector<std::vector<uint8_t>> movies;
        for (int i = 0; i < 4; ++i)
            movies.push_back(ItemMovie(i, 12));
        for (int month : {10, 11}) {
            // October keeps every third day (1, 4, ..., 28), which gives 10 days, and November
            // keeps all 30, so 40 packages are saved.
            for (int day = 1; day <= 30; day += month == 10 ? 3 : 1) {
                PackagePlan plan;
                plan.id = std::to_string(fnk::MakeDate(2002, month, day));
                const int32_t kinds[] = {100, 210, 190, 400};
                const int32_t categories[] = {9, 1, 2, 7};
                for (int i = 0; i < 4; ++i) {
                    ItemRecord record;
                    record.id = 1000 + i;
                    record.category = categories[i];
                    record.order = record.id;
                    record.kind = kinds[i];
                    record.slot = kinds[i];
                    record.baseImage = record.id;
                    for (int32_t key = 1; key <= 4; ++key)
                        record.parts.push_back(PartRecord{key, record.id, {}});
                    plan.records.push_back(record);
                    // The image entry only views movies[i], so the movies vector has to outlive
                    // the Write call below.
                    plan.images.push_back(ImageEntry{0, record.id, std::span<const uint8_t>(movies[static_cast<size_t>(i)])});
                }
                const fs::path file = root / "in.fnk";
                const auto bytes = PackageWriter::Write(plan);
                // The stream is a temporary, destroyed at the end of this statement, which flushes
                // and closes in.fnk before ReadCharacter opens it. Each day writes over the same
                // file.
                std::ofstream(file, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
                CFNKCollection::Instance().SaveCharacter(*CFNKCalenderMessanger::ReadCharacter(file.string()));
            }
        }
    }
    ~World()
    {
        // The diary controller was built from the messenger, so it is destroyed before
        // DestroyProcessObjects tears the process objects down. This body also runs before m_dir,
        // m_files and m_images are destroyed.
        diary.reset();
        DestroyProcessObjects();
    }

    // The folder goes away when m_dir is destroyed, so the path is only good while the World
    // lives.
    fs::path Root() const { return m_dir.path().toStdString(); }

    fnk::DataPaths paths;
    std::unique_ptr<CFNKDiaryController> diary;

private:
    QTemporaryDir m_dir;
    StdFileService m_files;
    fnk::swf::CFNKMovieImageService m_images;
};

void BM_CalendarMoviePlaying(benchmark::State& state)
{
    World world;
    fnk::ui::CFNKCalendarDlg calendar(world.paths, nullptr);
    // The observer is registered before ShowDay so that the dialog receives the day and its movie.
    CFNKCalenderMessanger::Get().AddObserver(&calendar);
    CFNKCalenderMessanger::Get().ShowDay(2002, 11, 5);
    calendar.show();
    CFNKMovieControl* movie = calendar.Movie();
    // Stopping the movie keeps its own timer from advancing frames between the iterations that are
    // timed here.
    movie->Stop(); // the benchmark drives the frames itself
    QImage target(movie->size(), QImage::Format_ARGB32_Premultiplied);
    double busy = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        movie->Step();
        movie->render(&target);
        benchmark::DoNotOptimize(target.constBits());
        // Only the step and paint are counted; for example, 2 ms a frame gives 0.002 × 12 × 100 =
        // 2.4 core_percent.
        busy += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // At 12 frames a second, one frame's wall time times 12 is the share of
    // a second, i.e. of one core, that playing takes.
    state.counters["core_percent"] = busy / static_cast<double>(state.iterations()) * 12.0 * 100.0;
    // The observer is removed while the calendar still exists, since the calendar is destroyed
    // before the World.
    CFNKCalenderMessanger::Get().RemoveObserver(&calendar);
}
BENCHMARK(BM_CalendarMoviePlaying)->Unit(benchmark::kMillisecond);

void BM_DiaryMonthChange(benchmark::State& state)
{
    World world;
    fnk::ui::CFNKDiaryDlg diary;
    world.diary->AddObserver(&diary);
    // Starting on October makes the first iteration switch to November, and toNovember flips each
    // pass, so every iteration is a real month change.
    world.diary->ShowMonth(2002, 10);
    const int october = fnk::MonthNumber(2002, 10), november = fnk::MonthNumber(2002, 11);
    bool toNovember = true;
    QImage target(diary.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        world.diary->SelectMonth(toNovember ? november : october);
        diary.render(&target);
        toNovember = !toNovember;
    }
    world.diary->RemoveObserver(&diary);
}
BENCHMARK(BM_DiaryMonthChange)->Unit(benchmark::kMillisecond);

void BM_ClosetScrollRepaint(benchmark::State& state)
{
    World world;
    // A category of 1,000 items sharing one picture.
    const std::vector<uint8_t> movie = ItemMovie(2, 6);
    PackagePlan plan;
    // Every record shares category 3, base image 1 and part image 1, and the single image entry is
    // number 1, so all 1,000 cells show one picture.
    plan.storedType = kTypeItems;
    for (int32_t i = 0; i < 1000; ++i) {
        ItemRecord record;
        record.id = 50000 + i;
        record.category = 3;
        record.order = record.id;
        record.kind = 300;
        record.slot = 300;
        record.baseImage = 1;
        record.parts.push_back(PartRecord{1, 1, {}});
        plan.records.push_back(record);
    }
    plan.images.push_back(ImageEntry{0, 1, std::span<const uint8_t>(movie)});
    const std::string file = (world.Root() / "closet.fnk").string();
    const auto bytes = PackageWriter::Write(plan);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The file is opened through the messenger, as a character file would be, before the
    // controller is asked for category 3.
    CFNKCalenderMessanger::Get().OpenCharacterFile(file);

    fnk::ui::CFNKClosetDlg closet;
    CFNKClosetController controller;
    controller.AddObserver(&closet);
    controller.SelectCategory(3);
    CFNKClosetTable* grid = closet.Grid();
    // One pass over every page loads the thumbnails.
    for (int y = 0; y <= grid->MaxScroll(); y += grid->CellSize().height()) {
        grid->ScrollTo(y);
        grid->Render();
    }
    int y = 0;
    for (auto _ : state) {
        // Moving 37 pixels each pass, wrapped modulo MaxScroll + 1, keeps y within 0..MaxScroll
        // and lands on offsets that are not aligned to rows: 0, 37, 74 and so on.
        y = (y + 37) % (grid->MaxScroll() + 1);
        grid->ScrollTo(y);
        benchmark::DoNotOptimize(grid->Render().constBits());
    }
    // Reports how many items the grid actually holds, which shows whether the category loaded in
    // full.
    state.counters["items"] = static_cast<double>(grid->Items().size());
    controller.RemoveObserver(&closet);
}
BENCHMARK(BM_ClosetScrollRepaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
