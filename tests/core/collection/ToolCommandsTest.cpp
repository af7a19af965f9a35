// The collection commands of vantrelle-tool, run as a user would.
#include "CollectionTestSupport.h"

#include "ToolRunner.h"
#include "collection/CFNKCharacter.h"


using namespace testsupport;

namespace {

// Full path of a seed file made by SeedCorpusTest, as a string for the tool's command line.
std::string Seed(const std::string& name)
{
    return (std::filesystem::path(VANTRELLE_TEST_DATA) / "package" / name).string();
}

class ToolCommandsTest : public DataRootTest {};

TEST_F(ToolCommandsTest, InspectShowsEveryFieldAndDecodesCp932)
{
    const auto trade = RunTool({"inspect", Seed("trade.trd")});
    EXPECT_EQ(trade.exitCode, 0);
    // Each fragment is searched as a substring of the JSON output, so only the text inside a
    // fragment is checked, not the order between fragments; the header text is expected both as
    // hex of its raw bytes and decoded.
    for (const char* expected :
         {"\"type\":3", "\"storedType\":3", "\"id\":\"20030315\"", "\"headerVersion\":\"01\"",
          "\"headerTextHex\":\"82a882cd82e682a4\"", "\"headerText\":\"おはよう\"", "\"trailer\":\"またね\"",
          "\"messageFlag\":true", "\"referencedIds\":[1001]", "\"extraImages\":[200199]",
          "{\"number\":200199,\"kind\":5,", "\"owner\":2001}"})
        EXPECT_NE(trade.out.find(expected), std::string::npos) << expected << "\n" << trade.out;

    const auto swapped = RunTool({"inspect", Seed("swapped.fnk")});
    EXPECT_NE(swapped.out.find("\"byteSwapped\":true"), std::string::npos);
    // The record fields must come out right even though the file is in the other byte order.
    EXPECT_NE(swapped.out.find("\"id\":2002,\"category\":5"), std::string::npos);

    // Exit codes used throughout: 0 for success, 1 for a package that fails to read, 2 for wrong
    // usage.
    const auto broken = RunTool({"inspect", Seed("broken-overrun.fnk")});
    EXPECT_EQ(broken.exitCode, 1);
    // rfind from position 0 only matches at the start, so this checks that the output begins with
    // an error object.
    EXPECT_EQ(broken.out.rfind("{\"error\":", 0), 0u) << broken.out;
    EXPECT_EQ(RunTool({"inspect"}).exitCode, 2);
    EXPECT_EQ(RunTool({"inspect", Seed("trade.trd"), "--bogus"}).exitCode, 2);
}

TEST_F(ToolCommandsTest, UnpackWritesItemFoldersOrNothing)
{
    // A package that fails to parse must leave the items folder untouched, not half filled.
    const auto bad = RunTool({"unpack", Seed("broken-truncated.fnk"), "--items", paths.itemsFolder});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(std::filesystem::is_empty(paths.itemsFolder));

    const auto ok = RunTool({"unpack", Seed("character.fnk"), "--items", paths.itemsFolder});
    EXPECT_EQ(ok.exitCode, 0) << ok.out;
    // The list holds the referenced id 1001 before the two record ids.
    EXPECT_NE(ok.out.find("\"items\":[1001,2001,2002]"), std::string::npos) << ok.out;
    EXPECT_NE(ok.out.find("\"images\":8}"), std::string::npos) << ok.out;   // image files written
    // Each item gets a folder named by its id, holding an item file and its image files named by
    // image number.
    EXPECT_TRUE(std::filesystem::exists(paths.itemsFolder + "2001/item"));
    EXPECT_TRUE(std::filesystem::exists(paths.itemsFolder + "2001/200199"));
    // Without --items there is nowhere to write, which counts as wrong usage.
    EXPECT_EQ(RunTool({"unpack", Seed("character.fnk")}).exitCode, 2);
}

TEST_F(ToolCommandsTest, ComposeDiaryAndTradeOnADataRoot)
{
    // Item 1 is the body; the compose call with only 70 fails for lack of it.
    Install({MakeRecord(1, 9, 100, 100, {1, 2, 3}), MakeRecord(70, 0, 400, 400)});
    {
        // The entry is saved through the collection singleton, and Shutdown ends that singleton
        // before any tool command runs on the same data root.
        auto& collection = CFNKCollection::Create();
        CFNKCharacter character;
        character.SetID("20030315");
        character.SetMessage("\x82\xa0");
        auto outfit = std::make_unique<CFNKOutfit>();
        outfit->AddItem(GetItem(1));
        outfit->AddItem(GetItem(70));
        character.SetOutfit(std::move(outfit));
        collection.SaveCharacter(character);
        CFNKCollection::Shutdown();
    }
    // Snapshot taken after saving and before any tool command, compared at the end of the test.
    const auto indexBefore = ReadAll(paths.diaryIndexFile);

    const auto swf = (root.Path() / "out.swf").string();
    // Item ids are given as trailing arguments after the options.
    const auto composed = RunTool({"compose", "--items", paths.itemsFolder, "--out", swf, "1", "70"});
    EXPECT_EQ(composed.exitCode, 0) << composed.out;
    fnk::SwfMovie movie;
    fnk::MovieComposer::ReadMovie(ReadAll(swf), movie);
    // The frame is measured in twips, twenty per pixel, so the expected width is 186 pixels.
    EXPECT_EQ(movie.header.frame.xMax - movie.header.frame.xMin, 186 * 20);
    EXPECT_EQ(RunTool({"compose", "--items", paths.itemsFolder, "--out", swf, "70"}).exitCode, 1);   // no body
    // A non-numeric item id is a usage error.
    EXPECT_EQ(RunTool({"compose", "--items", paths.itemsFolder, "--out", swf, "x"}).exitCode, 2);

    const auto diary = RunTool({"diary", "--data", root.Path().string()});
    EXPECT_EQ(diary.exitCode, 0);
    // The entry saved above shows with serial 10001, its message decoded and its item ids in
    // order.
    for (const char* expected : {"\"lastSerial\":10001", "\"date\":20030315", "\"serial\":10001",
                                 "\"message\":\"あ\"", "\"items\":[1,70]", "\"pictureA\":2", "\"pictureB\":3"})
        EXPECT_NE(diary.out.find(expected), std::string::npos) << expected << "\n" << diary.out;

    const auto trd = (root.Path() / "Fennock.trd").string();
    // Only the body is referenced by id; clothing travels in full, as TradeTest checks.
    const auto traded = RunTool({"trade", "--data", root.Path().string(), "--date", "20030315", "--out", trd,
                              "--message", "またね"});
    EXPECT_EQ(traded.exitCode, 0) << traded.out;
    const auto inspected = RunTool({"inspect", trd});
    EXPECT_NE(inspected.out.find("\"trailer\":\"またね\""), std::string::npos) << inspected.out;
    EXPECT_NE(inspected.out.find("\"referencedIds\":[1]"), std::string::npos);
    // A date with no saved entry fails with 1, while a malformed date is a usage error.
    EXPECT_EQ(RunTool({"trade", "--data", root.Path().string(), "--date", "20030316", "--out", trd}).exitCode, 1);
    EXPECT_EQ(RunTool({"trade", "--data", root.Path().string(), "--date", "2003", "--out", trd}).exitCode, 2);
    // Reading commands leave the data root as it was.
    EXPECT_EQ(ReadAll(paths.diaryIndexFile), indexBefore);
}

} // namespace
