// Laying out a user's data root from the installed content: a fresh root
// passes the installation check, existing files are never touched, and
// what cannot be laid out is reported.

#include "ContentTestSupport.h"
#include "TempDir.h"

#include "data/CFNKEdition.h"
#include "data/DataPaths.h"
#include "install/DataInstaller.h"

#include <fstream>
#include <map>
#include <set>

using namespace content_test;
using fnk::install::Edition;
using fnk::install::InstallStep;

namespace {

// Reads the whole file as bytes; a file that cannot be opened reads as an empty string, so a
// missing file compares unequal to any non-empty text.
std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first, so a test can put a file anywhere under the data home,
// including where the installer expects a folder.
void WriteText(const fs::path& p, const std::string& text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

/// A share folder with the generated content files the installer copies
/// and a stand-in picture library, and an empty data home.
class InstallTest : public ::testing::Test {
protected:
    // Builds the share from the content directory: every file the installer copies, the edition
    // file and a short picture library file. The data root is only named under home and not
    // created, so each test starts from an empty data home unless it writes files there first.
    void SetUp() override
    {
        ASSERT_TRUE(ContentPresent());
        share = temp.Path() / "share";
        home = temp.Path() / "home";
        for (const auto& relative : fnk::install::CopiedFiles()) {
            fs::create_directories((share / relative).parent_path());
            fs::copy_file(ContentDir() / relative, share / relative);
        }
        // The edition file is copied apart from CopiedFiles, because the installer derives the
        // installed edition file from it rather than copying it as is.
        fs::copy_file(ContentDir() / fnk::kEditionFileName, share / fnk::kEditionFileName);
        WriteText(share / fnk::kResourceLibraryName, "pictures");
        fnk::DataRoots roots;
        roots.shareDir = share.string();
        roots.dataRoot = (home / fnk::kDataRootName).string();
        // All later paths, such as the edition file and the indexes, come from these roots, so a
        // test that needs another root builds its own DataPaths from a copy of paths.roots.
        paths = fnk::MakeDataPaths(roots);
    }

    TempDir temp;
    fs::path share, home;
    fnk::DataPaths paths;
};

} // namespace

TEST_F(InstallTest, AnEmptyDataHomeGetsACompleteDataRoot)
{
    // Before installing, an empty home is reported as having no user data rather than as damaged.
    EXPECT_EQ(fnk::CheckInstallation(paths), fnk::kInstallationNoUserData);
    const auto result = fnk::install::InstallDataRoot(paths);
    EXPECT_EQ(result.check, fnk::kInstallationOk);
    EXPECT_TRUE(result.Succeeded());
    // Nothing existed beforehand, so every step either creates something or fails, and none keeps
    // a file.
    EXPECT_EQ(result.Count(InstallStep::Action::Kept), 0u);
    for (const auto& path : fnk::InstallationPaths(paths))
        EXPECT_TRUE(fs::exists(path)) << path;
    for (const auto& relative : fnk::install::CopiedFiles())
        EXPECT_EQ(ReadText(home / "fennock" / relative), ReadText(share / relative)) << relative;
    // The stores start empty and the client is not registered yet.
    EXPECT_EQ(fs::file_size(paths.categoryIndex), 0u);
    EXPECT_EQ(fs::file_size(paths.diaryIndex), 0u);
    EXPECT_EQ(fs::file_size(paths.clientFile), 0u);
    EXPECT_EQ(ReadText(paths.settingsFile), fnk::install::DefaultSettingsText());
    EXPECT_EQ(ReadText(paths.editionFile), ReadText(share / fnk::kEditionFileName));
    // No staging file is left behind.
    for (const auto& e : fs::recursive_directory_iterator(home))
        EXPECT_EQ(e.path().filename().string().find(".install"), std::string::npos) << e.path();

    // A second run finds everything and changes nothing.
    const auto again = fnk::install::InstallDataRoot(paths, Edition::Primary);
    EXPECT_EQ(again.check, fnk::kInstallationOk);
    EXPECT_EQ(again.Count(InstallStep::Action::Created), 0u);
    EXPECT_EQ(again.Count(InstallStep::Action::Failed), 0u);
    EXPECT_FALSE(CFNKEdition(paths.editionFile).IsPrimary());
}

TEST_F(InstallTest, ExistingFilesOfTheUserAreKept)
{
    const fs::path root = home / "fennock";
    // Each entry holds text that differs from what the installer would write, so any overwrite
    // shows up when the file is read back. The entries cover the settings, client and edition
    // files, an index, and a sound and a movie from the copied content.
    const std::map<fs::path, std::string> mine{
        {root / "fennock.ini", "[サウンド]\n=0\n"},
        {root / "client.ini", "0003abc1234567890"},
        {root / "fennock.const", "AppliKind=01\n"},
        {root / "items" / "categoryindex", std::string(12, '\x01')},
        {root / "sound" / "common_tab_button.wav", "my own sound"},
        {root / "image" / "common" / "failure.swf", "my own movie"},
    };
    for (const auto& [path, text] : mine)
        WriteText(path, text);
    // A partly filled root counts as damaged, not as having no user data.
    EXPECT_EQ(fnk::CheckInstallation(paths), fnk::kInstallationDamaged);

    const auto result = fnk::install::InstallDataRoot(paths, Edition::Partner);
    EXPECT_EQ(result.check, fnk::kInstallationOk);
    for (const auto& [path, text] : mine)
        EXPECT_EQ(ReadText(path), text) << path;
    // The test collects the paths reported as Kept and requires every pre-existing file among
    // them, so a file left alone but reported otherwise still fails.
    std::set<std::string> kept;
    for (const auto& step : result.steps)
        if (step.action == InstallStep::Action::Kept)
            kept.insert(step.path);
    for (const auto& [path, text] : mine)
        EXPECT_TRUE(kept.count(path.string())) << path;
    // Partner was asked for, but the user's edition file with AppliKind=01 is kept, so it still
    // reads as primary.
    EXPECT_TRUE(CFNKEdition(paths.editionFile).IsPrimary());
    // What was missing is filled in.
    EXPECT_EQ(ReadText(root / "sound" / "diary_congratulations.wav"),
              ReadText(share / "sound" / "diary_congratulations.wav"));
}

TEST_F(InstallTest, TheEditionChosenIsWrittenIntoANewEditionFile)
{
    // Keep leaves the kind line of the share's edition file as it is, and that line reads as not
    // primary here.
    const struct {
        Edition edition;
        bool primary;
    } cases[] = {{Edition::Primary, true}, {Edition::Partner, false}, {Edition::Keep, false}};
    for (const auto& c : cases) {
        // A fresh root per case makes each run write a new edition file, the only case in which
        // the chosen edition is applied.
        TempDir other;
        fnk::DataRoots roots = paths.roots;
        roots.dataRoot = (other.Path() / "fennock").string();
        const auto p = fnk::MakeDataPaths(roots);
        ASSERT_EQ(fnk::install::InstallDataRoot(p, c.edition).check, fnk::kInstallationOk);
        CFNKEdition edition(p.editionFile);
        EXPECT_EQ(edition.IsPrimary(), c.primary);
        // The service hosts of the installed content stay.
        EXPECT_EQ(edition.Host(CFNKEdition::kMakerHostKey), CFNKEdition::kDefaultHost);
    }
}

// The cases cover these rules: an existing kind line is rewritten in place and its line ending
// kept; a missing line is added first with "\n"; a last line without a newline gains one; Keep
// returns the text unchanged.
TEST(InstallEditionText, ReplacesOrAddsTheKindLine)
{
    const struct {
        const char* in;
        Edition edition;
        const char* out;
    } cases[] = {
        {"AppliKind=02\nMakerHost=h:1\n", Edition::Primary, "AppliKind=01\nMakerHost=h:1\n"},
        {"MakerHost=h:1\r\nAppliKind=01\r\n", Edition::Partner, "MakerHost=h:1\r\nAppliKind=02\r\n"},
        {"MakerHost=h:1\n", Edition::Primary, "AppliKind=01\nMakerHost=h:1\n"},
        {"AppliKind=02", Edition::Primary, "AppliKind=01\n"},
        {"AppliKind=02\n", Edition::Keep, "AppliKind=02\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fnk::install::EditionText(c.in, c.edition), c.out) << c.in;
}

TEST_F(InstallTest, WhatCannotBeLaidOutIsReportedAndNothingIsRemoved)
{
    // A file where the diary folder belongs, and content missing from the share.
    WriteText(home / "fennock" / "diary", "not a folder");
    // Removing a content file from the share makes its copy step fail.
    fs::remove(share / "sound" / "closet_item_table.wav");
    const auto result = fnk::install::InstallDataRoot(paths);
    EXPECT_EQ(result.check, fnk::kInstallationDamaged);
    EXPECT_FALSE(result.Succeeded());
    std::set<std::string> failed;
    for (const auto& step : result.steps)
        if (step.action == InstallStep::Action::Failed) {
            failed.insert(step.path);
            // Each failed step must carry an error message.
            EXPECT_FALSE(step.error.empty());
        }
    EXPECT_TRUE(failed.count(paths.diaryFolder));
    EXPECT_TRUE(failed.count(paths.soundFolder + "/closet_item_table.wav"));
    // The failed folder step must leave the user's file in place, and the remaining steps must
    // still run.
    EXPECT_EQ(ReadText(paths.diaryFolder), "not a folder");
    // Everything else is there.
    EXPECT_TRUE(fs::exists(paths.failureMovie));
    EXPECT_TRUE(fs::exists(paths.categoryIndex));
}

// A relative data root is rejected in a single failed step before anything is laid out, so nothing
// appears relative to the working directory.
TEST_F(InstallTest, ARelativeDataRootIsRefused)
{
    fnk::DataRoots roots = paths.roots;
    roots.dataRoot = "fennock";
    const auto result = fnk::install::InstallDataRoot(fnk::MakeDataPaths(roots));
    ASSERT_EQ(result.steps.size(), 1u);
    EXPECT_EQ(result.steps[0].action, InstallStep::Action::Failed);
    EXPECT_FALSE(fs::exists("fennock/diary"));
}

TEST_F(InstallTest, TheToolLaysOutTheDataRootUnderTheDataHome)
{
    // The tool takes the data home rather than the data root; the root is placed under it, at the
    // same location the fixture's paths point to.
    const auto run = RunTool({"install-data", "--data-home", home.string(), "--share-dir", share.string(),
                              "--edition", "primary"});
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\"installationCheck\": 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"failed\": []"), std::string::npos) << run.out;
    EXPECT_TRUE(CFNKEdition(paths.editionFile).IsPrimary());
    EXPECT_EQ(fnk::CheckInstallation(paths), fnk::kInstallationOk);

    // Without --edition the second run creates nothing, and the existing primary edition file
    // stays.
    const auto again = RunTool({"install-data", "--data-home", home.string(), "--share-dir", share.string()});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_NE(again.out.find("\"created\": []"), std::string::npos) << again.out;

    // An unknown edition, an option missing its value and a stray argument are usage errors, with
    // exit code 2.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"install-data", "--edition", "gold"},
                                                std::vector<std::string>{"install-data", "--data-home"},
                                                std::vector<std::string>{"install-data", "extra"}})
        EXPECT_EQ(RunTool(bad).exitCode, 2) << bad.back();
}
