/*
 * Checks how data roots are found from XDG variables and the user-dirs file, how MakeDataPaths
 * lays out every path beneath them, how CheckInstallation grades an installation, and how the
 * browser command is chosen and split into arguments. Nothing here reads the real environment:
 * FindDataRoots and BrowserCommand take an EnvLookup, which FakeEnv serves from a map.
 * InstallationCheck builds a tree in a temporary folder and removes files from it to walk through
 * each result.
 */
#include "data/BrowserCommand.h"
#include "data/DataPaths.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace fnk;

namespace {

// The map is copied into the lambda; a name missing from it gives nullopt, so an unset variable
// differs from one set to an empty string.
EnvLookup FakeEnv(std::map<std::string, std::string> vars)
{
    return [vars](std::string_view name) -> std::optional<std::string> {
        auto it = vars.find(std::string(name));
        if (it == vars.end())
            return std::nullopt;
        return it->second;
    };
}

// Creates the parent folders first, then a one-byte file.
void Touch(const std::filesystem::path& p)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

} // namespace

TEST(DataRoots, FollowXdgVariablesAndTheirDefaults)
{
    struct Row {
        std::map<std::string, std::string> env;
        std::string dataRoot, stateDir, configFile, desktopDir;
    };
    // Trailing slashes are dropped, as with "/home/u/" and "/desk/"; a relative HOME leaves every
    // root empty except one given by an absolute XDG value.
    const std::vector<Row> rows = {
        {{{"HOME", "/home/u"}},
         "/home/u/.local/share/fennock", "/home/u/.local/state/vantrelle",
         "/home/u/.config/Orrindale/Vantrelle.conf", "/home/u/Desktop"},
        {{{"HOME", "/home/u/"}, {"XDG_DATA_HOME", "/d/"}, {"XDG_STATE_HOME", "/s"},
          {"XDG_CONFIG_HOME", "/c"}, {"XDG_DESKTOP_DIR", "/desk/"}},
         "/d/fennock", "/s/vantrelle", "/c/Orrindale/Vantrelle.conf", "/desk"},
        // Empty or relative XDG values are not valid and fall back to $HOME.
        {{{"HOME", "/h"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", "rel/state"}, {"XDG_DESKTOP_DIR", "x"}},
         "/h/.local/share/fennock", "/h/.local/state/vantrelle", "/h/.config/Orrindale/Vantrelle.conf",
         "/h/Desktop"},
        // Without a usable home only absolute XDG values give roots.
        {{{"HOME", "relative"}, {"XDG_DATA_HOME", "/d"}}, "/d/fennock", "", "", ""},
    };
    for (const auto& row : rows) {
        DataRoots r = FindDataRoots("/share", FakeEnv(row.env));
        SCOPED_TRACE(row.dataRoot);
        EXPECT_EQ(r.shareDir, "/share");
        EXPECT_EQ(r.dataRoot, row.dataRoot);
        EXPECT_EQ(r.stateDir, row.stateDir);
        EXPECT_EQ(r.configFile, row.configFile);
        EXPECT_EQ(r.desktopDir, row.desktopDir);
    }
}

TEST(DataRoots, DesktopComesFromUserDirsFile)
{
    TempDir dir;
    const auto config = dir.Path() / "config";
    std::filesystem::create_directories(config);
    // CRLF line ends are tolerated, and a leading $HOME is replaced by HOME.
    std::ofstream(config / "user-dirs.dirs") << "# written by xdg-user-dirs-update\r\n"
                                                "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\r\n"
                                                "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\r\n";
    DataRoots r = FindDataRoots("/s", FakeEnv({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", config.string()}}));
    EXPECT_EQ(r.desktopDir, "/home/u/Schreibtisch");
    // The variable wins over the file.
    r = FindDataRoots("/s", FakeEnv({{"HOME", "/home/u"}, {"XDG_CONFIG_HOME", config.string()},
                                     {"XDG_DESKTOP_DIR", "/elsewhere"}}));
    EXPECT_EQ(r.desktopDir, "/elsewhere");
}

TEST(DataRoots, UserDirsLines)
{
    // Whitespace around "=" is allowed, commented lines are skipped, the value must be quoted and
    // absolute after $HOME expansion, and an embedded NUL gives nothing.
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n", "/home/u/Desktop"},
        {"XDG_DESKTOP_DIR=\"/data/desk/\"", "/data/desk"},
        {"  XDG_DESKTOP_DIR = \"$HOME\"", "/home/u"},
        {"XDG_DESKTOP_DIR=$HOME/Desktop\n", ""},             // quotes are required
        {"XDG_DESKTOP_DIR=\"relative/desk\"\n", ""},
        {"XDG_DESKTOP_DIR=\"$HOMEX/desk\"\n", ""},           // not the $HOME prefix
        {"#XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"", "/b"},
        {std::string("XDG_DESKTOP_DIR=\"/a\0b\"", 22), ""},
        {"", ""},
    };
    for (const auto& [text, expected] : rows)
        EXPECT_EQ(DesktopFromUserDirs(text, "/home/u"), expected) << text;
}

TEST(DataPaths, LibraryPathsInTheirOrder)
{
    // Given in field order: share folder, data root, state folder, config file, desktop folder.
    DataRoots roots{"/opt/share", "/u/fennock", "/u/state", "/u/cfg/Orrindale/Vantrelle.conf", "/u/Desk"};
    DataPaths p = MakeDataPaths(roots);
    const std::array<std::string, 9> expected = {
        "/u/fennock/items/",         "/u/fennock/items/categoryindex",
        "/u/fennock/diary/",         "/u/fennock/diary/diaryindex",
        "/u/fennock/diary/sheetinfo", "/u/fennock/diary/tmp/dl.fnk",
        "/u/fennock/FreeFennock/FreeFennock.fnk", "/u/fennock/diary/tmp/dlrecord.ini",
        "/u/Desk/Fennock Trade/Fennock.trd"};
    // Nine paths in a fixed order, all under the data root except the trade file under the desktop
    // folder.
    EXPECT_EQ(LibraryPaths(p), expected);
    EXPECT_EQ(p.resourceLibrary, "/opt/share/VantrelleRes.rcc");
    EXPECT_EQ(p.tradeGuide, "/u/Desk/Fennock Trade/guide.html");
    EXPECT_EQ(p.settingsFile, "/u/fennock/fennock.ini");
    EXPECT_EQ(p.clientFile, "/u/fennock/client.ini");
    EXPECT_EQ(p.editionFile, "/u/fennock/fennock.const");
    EXPECT_EQ(p.initialItemSet, "/u/fennock/initial_items_set.fnk");
    EXPECT_EQ(InstallationPaths(p)[12], "/u/fennock/image/common/failure.swf");
}

class InstallationCheck : public ::testing::Test {
protected:
    // The state folder and config file stay empty, as these checks do not use them.
    void SetUp() override
    {
        DataRoots roots;
        roots.shareDir = (m_dir.Path() / "share").string();
        roots.dataRoot = (m_dir.Path() / "data" / "fennock").string();
        roots.desktopDir = (m_dir.Path() / "Desktop").string();
        m_paths = MakeDataPaths(roots);
    }
    // Lays out a complete installation.
    void Install()
    {
        Touch(m_paths.resourceLibrary);
        const auto all = InstallationPaths(m_paths);
        // Each listed file is made under the data root.
        for (const char* file : {"guide.html", "fennock.ini", "client.ini", "fennock.const",
                                 "diary/diaryindex", "diary/sheetinfo", "image/common/failure.swf",
                                 "items/categoryindex"})
            Touch(std::filesystem::path(m_paths.roots.dataRoot) / file);
        for (const auto& folder : {m_paths.tempFolder, m_paths.freeFolder, m_paths.soundFolder})
            std::filesystem::create_directories(folder);
        // Confirms every path InstallationPaths lists now exists, so a path added to that list but
        // not made here fails loudly.
        for (const auto& p : all)
            ASSERT_TRUE(std::filesystem::exists(p)) << p;
    }
    TempDir m_dir;
    DataPaths m_paths;
};

TEST_F(InstallationCheck, Results)
{
    EXPECT_EQ(CheckInstallation(m_paths), kInstallationNoResources);
    Touch(m_paths.resourceLibrary);
    // Resources alone, without any user data, are a different result from a damaged installation.
    EXPECT_EQ(CheckInstallation(m_paths), kInstallationNoUserData);
    Install();
    EXPECT_EQ(CheckInstallation(m_paths), kInstallationOk);
    // Losing one file from a complete installation counts as damaged.
    std::filesystem::remove(m_paths.failureMovie);
    EXPECT_EQ(CheckInstallation(m_paths), kInstallationDamaged);
    // Without the picture library nothing else counts.
    std::filesystem::remove(m_paths.resourceLibrary);
    EXPECT_EQ(CheckInstallation(m_paths), kInstallationNoResources);
}

TEST_F(InstallationCheck, RelativeDataRootHoldsNothing)
{
    Install();
    DataRoots roots = m_paths.roots;
    roots.dataRoot = "fennock";
    // Files exist under the absolute root, but a relative data root is still graded as having no
    // user data.
    EXPECT_EQ(CheckInstallation(MakeDataPaths(roots)), kInstallationNoUserData);
}

TEST(Browser, CommandAndArguments)
{
    EXPECT_EQ(BrowserCommand(FakeEnv({})), "xdg-open");
    EXPECT_EQ(BrowserCommand(FakeEnv({{"BROWSER", ""}})), "xdg-open");
    // BROWSER is a colon-separated list; the blank first entry is skipped, surrounding spaces are
    // trimmed, and the entry after the chosen one is ignored.
    EXPECT_EQ(BrowserCommand(FakeEnv({{"BROWSER", " :firefox --new-tab:w3m"}})), "firefox --new-tab");

    const std::string url = "http://127.0.0.1:8402/fennock/cbox/index.cgi?client_id=1&otc=2";
    using Args = std::vector<std::string>;
    // Commands split on runs of spaces, %s becomes the URL, %% becomes %, the URL is appended when
    // there is no %s, and a blank command falls back to xdg-open.
    const std::vector<std::pair<std::string, Args>> rows = {
        {"xdg-open", {"xdg-open", url}},
        {"firefox  --new-tab", {"firefox", "--new-tab", url}},
        {"links -g %s", {"links", "-g", url}},
        {"echo 100%% url=%s", {"echo", "100%", "url=" + url}},
        {"   ", {"xdg-open", url}},
    };
    for (const auto& [command, expected] : rows)
        EXPECT_EQ(BrowserArguments(command, url), expected) << command;
}
