// The dress command: the closet's put-on, taking off and undo applied to a
// kept day from the command line, one JSON line per action, and the data
// root written only by a successful --keep.

#include "TempDir.h"
#include "ToolRunner.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKImageService.h"
#include "collection/CFNKItemCache.h"
#include "collection/CFNKItemCollection.h"
#include "collection/CFNKPackage.h"
#include "collection/CollectionEnvironment.h"
#include "collection/PackageWriter.h"
#include "collection/StdFileService.h"
#include "logic/CFNKCalenderMessanger.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace fnk::package;

// Each id also serves as the item's order number and as the base of its image numbers in AddItem.
constexpr int32_t kBody = 1000;     // kind 100, three parts
constexpr int32_t kTrousers = 3001; // bottom (kind 190): part 1 without a coat, 2 with one
constexpr int32_t kCoat = 3002;     // front coat (kind 295)
constexpr int32_t kSkirt = 3003;    // bottom (kind 200): pushes the trousers off
constexpr int32_t kTrashed = 3004;  // a glasses item thrown away
constexpr int32_t kLoose = 3005;    // glasses (kind 400) in the closet

// Answers every picture request with fixed bytes. SetUp saves the day through this service, and
// the diary-picture test later expects the day picture's bytes, BMdayA, back unchanged.
class FixedPictures : public CFNKImageService {
public:
    void ConvertThumbnail(std::istream&, std::ostream& out) override { out << "BMthumb"; }
    void RenderDayPicture(CFNKOutfit&, std::ostream& out) override { out << "BMdayA"; }
    void RenderDayAnimation(CFNKOutfit&, std::ostream& out) override { out << "BMdayB"; }
};

// A small real movie: --keep draws the day's pictures from the items.
const std::vector<uint8_t>& ImageBytes()
{
    // Built once on first use and kept for the life of the process, because every ImageEntry holds
    // only a span into these bytes. Coordinates are in twips, twenty to a pixel, so the frame is
    // 280 by 318 pixels.
    static const std::vector<uint8_t> bytes = [] {
        fnk::swf::SwfWriter w(6, {0, 280 * 20, 0, 318 * 20}, 12);
        fnk::swf::SwfShapeBuilder b;
        b.Rectangle({100 * 20, 180 * 20, 40 * 20, 300 * 20}, b.AddSolidFill({200, 150, 120, 255}), 0);
        w.Timeline().Place(1, w.DefineShape(b.Build()));
        w.Timeline().ShowFrame();
        return w.Finish(true);
    }();
    return bytes;
}

// Adds one item and its images to a plan. The base image is numbered id*10 and part key k gets
// id*10+k, so the trousers (3001, keys 1 and 2) bring images 30010, 30011 and 30012. Slot equals
// kind and order equals id. All keys here stay below 10, so image numbers of different items never
// collide.
void AddItem(PackagePlan& plan, int32_t id, int32_t category, int32_t kind, std::vector<int32_t> keys)
{
    ItemRecord record;
    record.id = id;
    record.category = category;
    record.order = id;
    record.kind = kind;
    record.slot = kind;
    record.baseImage = id * 10;
    plan.images.push_back(ImageEntry{0, id * 10, std::span<const uint8_t>(ImageBytes())});
    for (int32_t key : keys) {
        record.parts.push_back(PartRecord{key, id * 10 + key, {}});
        plan.images.push_back(ImageEntry{0, id * 10 + key, std::span<const uint8_t>(ImageBytes())});
    }
    plan.records.push_back(record);
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    // The package files go under in/, which does not exist yet, so the folders are created first.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

/// Every file under a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file())
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Keys are paths relative to the root, so two snapshots compare equal only when no file
        // was added, removed or changed.
        files[fs::relative(e.path(), root).string()] = bytes.str();
    }
    return files;
}

// Splits output at newlines; a trailing newline adds no empty entry, so the count equals the
// number of printed JSON lines.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class DressCommandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Builds a data root through the collection library itself, holding one kept day,
        // 20021005, and a closet. It then shuts the library down, so each test meets the root only
        // as files.
        const fs::path root = m_root.Path();
        for (const char* folder : {"items", "diary", "diary/tmp", "FreeFennock", "trade"})
            fs::create_directories(root / folder);

        // The kept day wears the body and the trousers; the closet also
        // holds the coat, the skirt, loose glasses and a trashed item.
        PackagePlan day;
        day.id = "20021005";
        day.headerVersion = "01";
        day.headerText = "hello";
        // The body is category 9 with three parts; the trousers are closet category 1.
        AddItem(day, kBody, 9, 100, {1, 2, 3});
        AddItem(day, kTrousers, 1, 190, {1, 2});
        PackagePlan closet;
        closet.storedType = kTypeItems;
        AddItem(closet, kCoat, 2, 295, {1});
        AddItem(closet, kSkirt, 1, 200, {1, 2});
        // The trashed glasses and the loose glasses share category 7 and kind 400. Only the later
        // move to the trash tells them apart.
        AddItem(closet, kTrashed, 7, 400, {1});
        AddItem(closet, kLoose, 7, 400, {1});
        // Both packages are written under in/, and that folder is removed at the end of SetUp, so
        // the root holds only what the collection saved.
        WriteFile(root / "in" / "day.fnk", PackageWriter::Write(day));
        WriteFile(root / "in" / "items.fnk", PackageWriter::Write(closet));

        // The cache is cleared and the environment reset before the paths and both services are
        // set, so nothing from an earlier test carries over. Create comes after all of them.
        CFNKItemCache::Instance().Clear();
        CollectionEnvironment::Reset();
        CollectionEnvironment::SetPaths(CollectionPaths::FromDataRoot(root));
        CollectionEnvironment::SetFileService(&m_files);
        CollectionEnvironment::SetImageService(&m_pictures);
        CFNKCollection& collection = CFNKCollection::Create();
        // The day is read the way the calendar reads it, header text included; that text later
        // shows up as the kept day's message, hello.
        auto character = CFNKCalenderMessanger::ReadCharacter((root / "in" / "day.fnk").string());
        collection.SaveCharacter(*character);
        CFNKPackage items;
        items.Read((root / "in" / "items.fnk").string());
        std::unique_ptr<CFNKItemCollection> set = items.MakeItemSet();
        ASSERT_TRUE(set);
        collection.AddItems(*set);
        // FindItem looks in the set just added, so the move to the trash has to come after
        // AddItems.
        collection.MoveToTrash(set->FindItem(kTrashed));
        // Shutdown and Reset end the in-process collection and drop the environment's pointers to
        // this fixture's services before any test runs the tool.
        CFNKCollection::Shutdown();
        CollectionEnvironment::Reset();
        fs::remove_all(root / "in");
    }

    std::string Root() const { return m_root.Path().string(); }

    ToolRun Dress(std::vector<std::string> actions)
    {
        // Every dress run targets the kept day. The actions follow the options and are applied in
        // the order given.
        std::vector<std::string> args = {"dress", "--data", Root(), "--date", "20021005"};
        args.insert(args.end(), actions.begin(), actions.end());
        return RunTool(args);
    }

    TempDir m_root;
    StdFileService m_files;
    FixedPictures m_pictures;
};

TEST_F(DressCommandTest, EachActionPrintsTheOutfitItLeaves)
{
    const auto before = Snapshot(m_root.Path());
    // Coat on, skirt on, undo, coat off, undo: five actions, so five lines.
    const auto run = Dress({"on:3002", "on:3003", "undo", "off:3002", "undo"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    // Expected lines are compared as exact text, spacing included.
    const std::string body = "{\"id\": 1000, \"kind\": 100, \"slot\": 100, \"part\": 1}";
    const std::string coat = "{\"id\": 3002, \"kind\": 295, \"slot\": 295, \"part\": 1}";
    // The trousers show part 2 under the coat and part 1 without it; the
    // skirt pushes them off; undo goes back one dressing and then has
    // nothing left to undo.
    EXPECT_EQ(lines[0], "{\"action\": \"on:3002\", \"worn\": [" + body +
                            ", {\"id\": 3001, \"kind\": 190, \"slot\": 190, \"part\": 2}, " + coat +
                            "], \"canUndo\": true}");
    // The skirt shows part 2 because the coat is on, and the trousers are gone.
    EXPECT_EQ(lines[1], "{\"action\": \"on:3003\", \"worn\": [" + body + ", " + coat +
                            ", {\"id\": 3003, \"kind\": 200, \"slot\": 200, \"part\": 2}], \"canUndo\": true}");
    EXPECT_EQ(lines[2], "{\"action\": \"undo\", \"worn\": [" + body +
                            ", {\"id\": 3001, \"kind\": 190, \"slot\": 190, \"part\": 2}, " + coat +
                            "], \"canUndo\": false}");
    // With the coat off, the trousers go back to part 1.
    EXPECT_EQ(lines[3], "{\"action\": \"off:3002\", \"worn\": [" + body +
                            ", {\"id\": 3001, \"kind\": 190, \"slot\": 190, \"part\": 1}], \"canUndo\": true}");
    // The second undo puts the coat back and restores the state after the first undo, canUndo
    // false included.
    EXPECT_EQ(lines[4], lines[2]);
    // Without --keep the data root is exactly as it was.
    EXPECT_EQ(Snapshot(m_root.Path()), before);
}

TEST_F(DressCommandTest, KeepWritesTheDressedDayWithItsMessage)
{
    // The glasses go on and the skirt pushes the trousers off, so the kept day lists the body, the
    // skirt and the glasses in ascending id order.
    const auto run = Dress({"--keep", "on:3005", "on:3003"});
    ASSERT_EQ(run.exitCode, 0) << run.out;
    const auto diary = RunTool({"diary", "--data", Root()});
    ASSERT_EQ(diary.exitCode, 0);
    EXPECT_NE(diary.out.find("\"items\":[1000,3003,3005]"), std::string::npos) << diary.out;
    // The message is the day package's header text, carried through the keep.
    EXPECT_NE(diary.out.find("\"message\":\"hello\""), std::string::npos) << diary.out;

    // A second run starts from the kept dressing.
    const auto again = Dress({"off:3005"});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("\"worn\": [{\"id\": 1000"), std::string::npos) << again.out;
    EXPECT_NE(again.out.find("{\"id\": 3003, \"kind\": 200, \"slot\": 200, \"part\": 1}]"), std::string::npos)
        << again.out;

}

TEST_F(DressCommandTest, RefusedRunsWriteNothing)
{
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        size_t linesBefore; // actions applied (and printed) before the refusal
    };
    const std::string root = Root();
    // Exit code 1 marks a well-formed command that the data refuses. Code 2 marks arguments that
    // cannot be parsed: an unknown action, an empty or non-numeric id, no action, a seven-digit
    // date or no date at all.
    const Case cases[] = {
        {{"--date", "20021006", "on:3002"}, 1, 0},         // no day kept
        {{"--date", "20021005", "on:9999"}, 1, 0},         // no such item
        {{"--date", "20021005", "on:3004"}, 1, 0},         // in the trash
        {{"--date", "20021005", "on:3002", "on:9999"}, 1, 0}, // checked before anything runs
        {{"--date", "20021005", "on:3002", "off:3005"}, 1, 1}, // not worn
        {{"--date", "20021005", "off:1000"}, 1, 0},        // the body stays on
        {{"--date", "20021332", "undo"}, 1, 0},            // not a date
        {{"--date", "20021005", "wear:3002"}, 2, 0},
        {{"--date", "20021005", "on:"}, 2, 0},
        {{"--date", "20021005", "on:12x"}, 2, 0},
        {{"--date", "20021005"}, 2, 0},
        {{"--date", "2002105", "undo"}, 2, 0},
        {{"undo"}, 2, 0},
    };
    const auto before = Snapshot(m_root.Path());
    for (const Case& c : cases) {
        // --keep is added to every case, so an unchanged snapshot shows that a refusal writes
        // nothing even when keeping was asked for.
        std::vector<std::string> args = {"dress", "--data", root, "--keep"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = RunTool(args);
        std::string shown;
        for (const auto& a : c.args)
            shown += a + " ";
        EXPECT_EQ(run.exitCode, c.exitCode) << shown << run.out;
        // Only the off:3005 case prints a line, the coat's, before it refuses. In every other case
        // nothing is printed, including on:9999 after on:3002, because item ids are checked before
        // any action runs.
        EXPECT_EQ(Lines(run.out).size(), c.linesBefore) << shown << run.out;
        EXPECT_EQ(Snapshot(m_root.Path()), before) << shown;
    }
    // A data root that does not exist is refused with 1, not 2.
    EXPECT_EQ(RunTool({"dress", "--data", (m_root.Path() / "none").string(), "--date", "20021005", "undo"}).exitCode,
              1);
}

// diary-picture reads the same kept day: its thumbnail (picture A) comes
// out as stored, and the data root stays as it was.
TEST_F(DressCommandTest, DiaryPictureWritesTheKeptDaysThumbnail)
{
    // The stored day picture comes out byte for byte: FixedPictures wrote BMdayA when SetUp saved
    // the day.
    const auto before = Snapshot(m_root.Path());
    const TempDir out;
    const std::string file = (out.Path() / "day.bmp").string();
    ASSERT_EQ(RunTool({"diary-picture", "--data", Root(), "--date", "20021005", "--out", file}).exitCode, 0);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "BMdayA");
    EXPECT_EQ(Snapshot(m_root.Path()), before);

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
    };
    // A day that was not kept or a missing root gives 1. A missing --out, a seven-character date
    // or a date with letters gives 2.
    const Case cases[] = {
        {"a day not kept", {"--data", Root(), "--date", "20021006", "--out", file}, 1},
        {"no data root", {"--data", (m_root.Path() / "none").string(), "--date", "20021005", "--out", file}, 1},
        {"no output", {"--data", Root(), "--date", "20021005"}, 2},
        {"a short date", {"--data", Root(), "--date", "2002105", "--out", file}, 2},
        {"a date with letters", {"--data", Root(), "--date", "2002100x", "--out", file}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"diary-picture"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(RunTool(args).exitCode, c.exitCode) << c.what;
    }
}

} // namespace
