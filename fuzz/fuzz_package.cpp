// Fuzzes the package and trade file reader. Every input is read as the
// program reads a downloaded or mailed file, into a scratch items folder:
//  - a malformed file must be refused before any item folder is made;
//  - an accepted file must list exactly its referenced IDs and records,
//    write only item folders named by its record IDs, and survive being
//    written again with the package writer and read back unchanged;
//  - the images of an accepted file, merged as the day picture and as the
//    composed character picture, either are refused as movies or give a
//    movie that reads back with the fixed frame size.
#include "collection/CFNKPackage.h"
#include "collection/CollectionEnvironment.h"
#include "collection/MovieComposer.h"
#include "collection/PackageParser.h"
#include "collection/PackageWriter.h"
#include "collection/StdFileService.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace fnk::package;

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Scratch {
    fs::path root;
    StdFileService files;

    Scratch()
    {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root = base / ("vantrelle-fuzz-package-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "items");
        CollectionPaths paths = CollectionPaths::FromDataRoot(root);
        CollectionEnvironment::SetPaths(paths);
        CollectionEnvironment::SetFileService(&files);
    }
    ~Scratch() { fs::remove_all(root); }

    fs::path Items() const { return root / "items"; }

    void Clear()
    {
        for (const auto& entry : fs::directory_iterator(Items()))
            fs::remove_all(entry.path());
    }
};

Scratch& TheScratch()
{
    static Scratch scratch;
    return scratch;
}

void CheckRoundTrip(const PackageContents& c)
{
    PackagePlan plan;
    plan.id = c.id;
    plan.headerVersion = c.headerVersion;
    plan.storedType = c.storedType;
    plan.referencedIds = c.referencedIds;
    plan.records = c.records;
    plan.images = c.images;
    plan.trailer = c.trailer;
    plan.foreignByteOrder = c.swapped;
    const auto again = PackageWriter::Write(plan);
    const PackageContents d = PackageParser::Parse(again);
    Check(d.id == c.id);
    Check(d.storedType == c.storedType);
    Check(d.type == c.type);
    Check(d.swapped == c.swapped);
    Check(d.referencedIds == c.referencedIds);
    Check(d.records == c.records);
    Check(d.images.size() == c.images.size());
    for (size_t i = 0; i < c.images.size(); ++i) {
        Check(d.images[i].kind == c.images[i].kind);
        Check(d.images[i].number == c.images[i].number);
        Check(std::equal(d.images[i].data.begin(), d.images[i].data.end(), c.images[i].data.begin(),
                         c.images[i].data.end()));
    }
    Check(d.trailer == c.trailer);
}

void CheckMerges(const PackageContents& c)
{
    if (c.images.empty())
        return;
    std::vector<std::span<const uint8_t>> views;
    for (const auto& image : c.images)
        views.push_back(image.data);
    using fnk::MovieComposer;
    auto checkFrame = [](const std::vector<uint8_t>& merged, int32_t width, int32_t height) {
        fnk::SwfMovie movie;
        MovieComposer::ReadMovie(merged, movie);
        Check(movie.header.frame.xMax - movie.header.frame.xMin == width * MovieComposer::kTwips);
        Check(movie.header.frame.yMax - movie.header.frame.yMin == height * MovieComposer::kTwips);
        Check(movie.header.fileLength == merged.size());
        Check(!movie.tags.empty() && movie.tags.back().code == MovieComposer::kTagEnd);
    };
    try {
        checkFrame(MovieComposer::ComposeDayPicture(views, false), MovieComposer::kDayWidth,
                   MovieComposer::kDayHeight);
        checkFrame(MovieComposer::ComposeDayPicture(views, true), MovieComposer::kCloseUpWidth,
                   MovieComposer::kCloseUpHeight);
        const std::vector<std::span<const uint8_t>> layers(views.begin() + 1, views.end());
        checkFrame(MovieComposer::ComposeCharacterPicture(views.front(), layers), MovieComposer::kCharacterWidth,
                   MovieComposer::kCharacterHeight);
    } catch (const fnk::MovieError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Scratch& scratch = TheScratch();
    const std::span<const uint8_t> file(data, size);

    const int32_t classified = PackageParser::Classify(file);

    CFNKPackage package;
    bool accepted = false;
    try {
        package.ReadBytes(file);
        accepted = true;
    } catch (const PackageError&) {
    } catch (const std::runtime_error&) {
        // A file that cannot be written (a name the file system refuses)
        // counts as a refusal too, but only after validation succeeded.
    }

    if (!accepted) {
        // Validation happens before the first folder: a refused package
        // must leave nothing behind unless the parser accepted it.
        bool parses = true;
        try {
            PackageParser::Parse(file);
        } catch (const PackageError&) {
            parses = false;
        }
        if (!parses)
            Check(fs::is_empty(scratch.Items()));
        scratch.Clear();
        return 0;
    }

    const PackageContents c = PackageParser::Parse(file);
    Check(package.GetType() == c.type);
    Check(c.type == kTypeCharacter || c.type == kTypeFree || c.type == kTypeItems || c.type == kTypeTrade);
    if (classified != kTypeCharacter && classified != kTypeItems && classified != kTypeTrade)
        Check(package.GetType() == kTypeFree);
    Check(package.GetPackageID().size() == kIdSize);

    std::vector<int32_t> expected = c.referencedIds;
    std::set<std::string> folders;
    for (const auto& r : c.records) {
        expected.push_back(r.id);
        folders.insert(std::to_string(r.id));
    }
    Check(package.ItemList() == expected);

    // Only folders named by record IDs appear, each holding its "item".
    for (const auto& entry : fs::directory_iterator(scratch.Items())) {
        const std::string name = entry.path().filename().string();
        Check(entry.is_directory());
        Check(folders.count(name) == 1);
        Check(fs::exists(entry.path() / "item"));
    }

    CheckRoundTrip(c);
    CheckMerges(c);
    scratch.Clear();
    return 0;
}
