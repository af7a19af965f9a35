// Benchmarks of the collection library:
//  - reading and unpacking a 20 MB package of 500 items and 3,000 images,
//    next to copying the same file with cp on the same disk, and next to
//    writing the same item folders with nothing else to do;
//  - loading a category index of 20,000 entries and building a category
//    list of 5,000 items from a cold item cache;
//  - GetMonth on a diary of 1,000 kept days, with the month cached and
//    with its day files still to be read.
//
// The scratch data goes to $VANTRELLE_BENCH_DIR (default: the system's
// temporary folder), so that the package, its unpacked folders and the cp
// copy all live on one disk. bench/collection_vs_cp.sh runs this and
// prints the medians and the unpack / cp ratio.
#include "collection/CFNKCharacter.h"
#include "collection/CFNKDiary.h"
#include "collection/CFNKItemCache.h"
#include "collection/CFNKItemCatalogue.h"
#include "collection/CFNKPackage.h"
#include "collection/CollectionEnvironment.h"
#include "collection/PackageParser.h"
#include "collection/PackageWriter.h"
#include "collection/StdFileService.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace fnk::package;

namespace {

constexpr int kPackageItems = 500;
constexpr int kImagesPerItem = 6;                       // 3,000 images in all
constexpr size_t kPackageBytes = 20u * 1000 * 1000;     // about 20 MB
constexpr int kIndexEntries = 20000;
constexpr int kListItems = 5000;
constexpr int kKeptDays = 1000;

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void AppendI32(std::vector<uint8_t>& out, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// An item with a base image and three parts: 1 (main and an extra),
// 2 (main and an extra) and 3 (main only): six image numbers from first.
ItemRecord MakeRecord(int32_t id, int32_t category, int32_t firstImage)
{
    ItemRecord r;
    r.id = id;
    r.category = category;
    r.order = id % 97;
    r.kind = 250;
    r.slot = 250;
    r.baseImage = firstImage;
    r.parts = {{1, firstImage + 1, {firstImage + 2}}, {2, firstImage + 3, {firstImage + 4}}, {3, firstImage + 5, {}}};
    return r;
}

struct Scratch {
    fs::path root;
    StdFileService files;

    Scratch()
    {
        const char* dir = std::getenv("VANTRELLE_BENCH_DIR");
        const fs::path base = dir && *dir ? fs::path(dir) : fs::temp_directory_path();
        root = base / ("vantrelle-bench-collection-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        CollectionEnvironment::SetFileService(&files);
    }
    ~Scratch() { fs::remove_all(root); }
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

// ---------------------------------------------------------------- packages

const fs::path& PackageFile()
{
    static const fs::path path = [] {
        const fs::path p = TheScratch().root / "big.fnk";
        std::mt19937 random(20030315);
        const size_t imageCount = kPackageItems * kImagesPerItem;
        const size_t imageSize = kPackageBytes / imageCount - kImageHeadSize;
        std::vector<std::vector<uint8_t>> data(imageCount, std::vector<uint8_t>(imageSize));
        for (auto& image : data)
            for (auto& b : image)
                b = static_cast<uint8_t>(random());
        PackagePlan plan;
        plan.id = "20030315";
        for (int i = 0; i < kPackageItems; ++i)
            plan.records.push_back(MakeRecord(100000 + i, i % 8, i * kImagesPerItem));
        for (size_t n = 0; n < imageCount; ++n)
            plan.images.push_back({1, static_cast<int32_t>(n), data[n]});
        WriteBytes(p, PackageWriter::Write(plan));
        return p;
    }();
    return path;
}

void FreshFolder(const fs::path& folder)
{
    fs::remove_all(folder);
    fs::create_directories(folder);
}

void BM_ReadAndUnpackPackage(benchmark::State& state)
{
    const fs::path& package = PackageFile();
    const fs::path items = TheScratch().root / "unpacked" / "items";
    CollectionPaths paths;
    paths.itemsFolder = (items / "").string();
    CollectionEnvironment::SetPaths(paths);
    for (auto _ : state) {
        state.PauseTiming();
        FreshFolder(items);
        state.ResumeTiming();
        CFNKPackage reader;
        reader.Read(package.string());
        if (reader.ItemList().size() != kPackageItems)
            state.SkipWithError("the package did not unpack every item");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(package)));
}
BENCHMARK(BM_ReadAndUnpackPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same folders and files the reader writes, prepared in memory and
// written with the same calls, with no reading or checking: the cost of
// the item folder layout itself (one folder per item, one file per image).
void BM_WriteItemFoldersOnly(benchmark::State& state)
{
    const fs::path& package = PackageFile();
    std::ifstream in(package, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const PackageContents contents = PackageParser::Parse(file);
    const fs::path items = TheScratch().root / "layout" / "items";
    struct Output {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::vector<std::string> folders;
    std::vector<Output> outputs;
    std::map<int32_t, int32_t> owners;
    for (const auto& r : contents.records) {
        folders.push_back((items / std::to_string(r.id)).string());
        Output o{folders.back() + "/item", {}};
        PackageWriter::AppendItemRecord(o.bytes, r);
        outputs.push_back(std::move(o));
        for (int32_t n = r.baseImage; n < r.baseImage + kImagesPerItem; ++n)
            owners.emplace(n, r.id);
    }
    for (const auto& image : contents.images) {
        Output o{(items / std::to_string(owners.at(image.number)) / std::to_string(image.number)).string(), {}};
        PackageWriter::AppendImageEntry(o.bytes, image);
        outputs.push_back(std::move(o));
    }
    for (auto _ : state) {
        state.PauseTiming();
        FreshFolder(items);
        state.ResumeTiming();
        for (const auto& folder : folders)
            fs::create_directory(folder);
        for (const auto& o : outputs) {
            std::FILE* f = std::fopen(o.path.c_str(), "wb");
            if (!f) {
                state.SkipWithError("cannot create a file");
                return;
            }
            std::setvbuf(f, nullptr, _IONBF, 0);
            std::fwrite(o.bytes.data(), 1, o.bytes.size(), f);
            std::fclose(f);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_WriteItemFoldersOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: cp of the same file on the same disk, run as its own
// process exactly as a user would.
void BM_CopyPackageWithCp(benchmark::State& state)
{
    const fs::path& package = PackageFile();
    const fs::path copy = TheScratch().root / "copy.fnk";
    const std::string source = package.string();
    const std::string target = copy.string();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
        char cp[] = "cp";
        char* argv[] = {cp, const_cast<char*>(source.c_str()), const_cast<char*>(target.c_str()), nullptr};
        pid_t pid = 0;
        int status = 0;
        if (posix_spawnp(&pid, "cp", nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid
            || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("cp failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(package)));
}
BENCHMARK(BM_CopyPackageWithCp)->Unit(benchmark::kMillisecond)->UseRealTime();

// --------------------------------------------------------------- catalogue

struct CatalogueData {
    fs::path itemsFolder;
    fs::path index;
};

// 5,000 installed items of category 0 (item file and six small image
// files each) and an index of 20,000 entries: those 5,000 and 15,000 in
// the other categories (their folders are not needed: only category 0 is
// built).
const CatalogueData& Catalogue()
{
    static const CatalogueData data = [] {
        CatalogueData d;
        d.itemsFolder = TheScratch().root / "closet" / "items";
        fs::create_directories(d.itemsFolder);
        d.index = d.itemsFolder / "categoryindex";
        const std::vector<uint8_t> imageData(64, 0x5A);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < kListItems; ++i) {
            const int32_t id = 200000 + i;
            const fs::path folder = d.itemsFolder / std::to_string(id);
            fs::create_directory(folder);
            const ItemRecord r = MakeRecord(id, 0, 1);
            bytes.clear();
            PackageWriter::AppendItemRecord(bytes, r);
            WriteBytes(folder / "item", bytes);
            for (int n = 1; n <= kImagesPerItem; ++n) {
                bytes.clear();
                PackageWriter::AppendImageEntry(bytes, {1, n, imageData});
                WriteBytes(folder / std::to_string(n), bytes);
            }
        }
        bytes.clear();
        for (int i = 0; i < kIndexEntries; ++i) {
            const int32_t category = i < kListItems ? 0 : 1 + i % 8;
            AppendI32(bytes, category);
            AppendI32(bytes, 200000 + i);
            AppendI32(bytes, i % 97);
        }
        WriteBytes(d.index, bytes);
        return d;
    }();
    CollectionPaths paths;
    paths.itemsFolder = (data.itemsFolder / "").string();
    paths.categoryIndexFile = data.index.string();
    CollectionEnvironment::SetPaths(paths);
    return data;
}

void BM_LoadCategoryIndex20000(benchmark::State& state)
{
    const CatalogueData& data = Catalogue();
    CFNKItemCatalogue catalogue(data.index.string());
    for (auto _ : state) {
        catalogue.Load();
        benchmark::DoNotOptimize(catalogue.IndexMap(0).size());
    }
}
BENCHMARK(BM_LoadCategoryIndex20000)->Unit(benchmark::kMillisecond);

// What the closet does the first time it opens after start-up: the index
// is loaded and one category of 5,000 items is built, each item read from
// its folder into the (empty) item cache.
void BM_LoadIndexAndBuildList5000(benchmark::State& state)
{
    const CatalogueData& data = Catalogue();
    CFNKItemCatalogue catalogue(data.index.string());
    for (auto _ : state) {
        state.PauseTiming();
        CFNKItemCache::Instance().Clear();
        state.ResumeTiming();
        catalogue.Load();
        CFNKCategory* list = catalogue.GetCategory(0);
        if (!list || list->ItemCount() != kListItems)
            state.SkipWithError("the category list is incomplete");
    }
    CFNKItemCache::Instance().Clear();
}
BENCHMARK(BM_LoadIndexAndBuildList5000)->Unit(benchmark::kMillisecond)->UseRealTime();

// ------------------------------------------------------------------- diary

// 1,000 kept days, one every day from 1 January 2003, each wearing five of
// the catalogue's items, with day files holding two pictures the size the
// image service makes (a 70 x 80 BMP and a pair of them).
const fs::path& DiaryFolder()
{
    static const fs::path folder = [] {
        Catalogue();
        const fs::path diary = TheScratch().root / "diary";
        fs::create_directories(diary);
        std::vector<uint8_t> index;
        AppendI32(index, 10000 + kKeptDays);
        const std::vector<uint8_t> pictureA(70 * 80 * 4 + 54, 0x11);
        int year = 2003, month = 1, day = 1;
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int i = 0; i < kKeptDays; ++i) {
            const int32_t date = year * 10000 + month * 100 + day;
            const int32_t serial = 10001 + i;
            AppendI32(index, date);
            AppendI32(index, serial);
            AppendI32(index, 0);

            const std::string id = std::to_string(date);
            const std::string message = "greeting";
            std::vector<uint8_t> file;
            const int items = 5;
            AppendI32(file, static_cast<int32_t>(20 + message.size() + 4 * items));
            file.insert(file.end(), id.begin(), id.end());
            AppendI32(file, static_cast<int32_t>(message.size()));
            file.insert(file.end(), message.begin(), message.end());
            AppendI32(file, items);
            for (int k = 0; k < items; ++k)
                AppendI32(file, 200000 + (i * 5 + k) % kListItems);
            AppendI32(file, static_cast<int32_t>(pictureA.size()));
            file.insert(file.end(), pictureA.begin(), pictureA.end());
            AppendI32(file, static_cast<int32_t>(8 + 2 * pictureA.size()));
            AppendI32(file, static_cast<int32_t>(pictureA.size()));
            AppendI32(file, static_cast<int32_t>(pictureA.size()));
            file.insert(file.end(), pictureA.begin(), pictureA.end());
            file.insert(file.end(), pictureA.begin(), pictureA.end());
            WriteBytes(diary / std::to_string(serial), file);

            if (++day > kDays[month - 1]) {
                day = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            }
        }
        WriteBytes(diary / "diaryindex", index);
        return diary;
    }();
    CollectionPaths paths = CollectionEnvironment::Paths();
    paths.diaryFolder = (folder / "").string();
    paths.diaryIndexFile = (folder / "diaryindex").string();
    CollectionEnvironment::SetPaths(paths);
    return folder;
}

// The month's days already read: what the diary window asks on every
// redraw.
void BM_GetMonthCached(benchmark::State& state)
{
    const fs::path& folder = DiaryFolder();
    CFNKDiary diary((folder / "").string(), (folder / "diaryindex").string());
    diary.SetSaveOnDestruction(false);
    diary.Load();
    std::map<int32_t, CFNKCharacter*> days;
    diary.GetMonth(2004, 6, days);
    for (auto _ : state) {
        days.clear();
        diary.GetMonth(2004, 6, days);
        benchmark::DoNotOptimize(days.size());
    }
    if (days.size() != 30)
        state.SkipWithError("June 2004 should hold 30 kept days");
}
BENCHMARK(BM_GetMonthCached)->Unit(benchmark::kMicrosecond);

// The first look at a month: its 30 day files are read (the items are
// already in the item cache, as they are once the closet was opened).
void BM_GetMonthFromDayFiles(benchmark::State& state)
{
    const fs::path& folder = DiaryFolder();
    CFNKDiary diary((folder / "").string(), (folder / "diaryindex").string());
    diary.SetSaveOnDestruction(false);
    diary.Load();
    std::map<int32_t, CFNKCharacter*> days;
    diary.GetMonth(2004, 6, days);
    for (auto _ : state) {
        state.PauseTiming();
        diary.Load();   // empties the diary's own cache of days
        days.clear();
        state.ResumeTiming();
        diary.GetMonth(2004, 6, days);
        benchmark::DoNotOptimize(days.size());
    }
    if (days.size() != 30)
        state.SkipWithError("June 2004 should hold 30 kept days");
    CFNKItemCache::Instance().Clear();
}
BENCHMARK(BM_GetMonthFromDayFiles)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
