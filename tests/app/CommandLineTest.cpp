/*
 * Runs table-driven checks of ParseCommandLine. Each Case row gives an argument list and the file
 * kind, path and log switch the parser must return. KindPathAndSwitch checks each row and also
 * checks that no row's path was refused. A separate test probes the byte limit on paths. In that
 * test a switch placed before an over-long path gets the path refused and reported, while a switch
 * placed after it leaves no file.
 */
#include "CommandLine.h"

#include <gtest/gtest.h>

using fnk::app::ParseCommandLine;

namespace {

struct Case {
    const char* name;
    std::vector<std::string> params;
    int kind;
    std::string path;
    bool log;
};

class CommandLineTable : public ::testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, KindPathAndSwitch)
{
    const Case& c = GetParam();
    const auto info = ParseCommandLine(c.params);
    EXPECT_EQ(info.fileKind, c.kind);
    // The path is compared only when a file is expected; for rows that open nothing the test makes
    // no claim about filePath.
    if (c.kind != fnk::app::kFileNone) {
        EXPECT_EQ(info.filePath, c.path);
    }
    EXPECT_EQ(info.logSwitch, c.log);
    // Every table path is well under kMaxFilePathBytes, so none of them may land in refusedPath.
    EXPECT_TRUE(info.refusedPath.empty());
}

// Kinds are raw numbers: 1 for .fnk and 2 for .trd in any letter case, and -1 where the rows
// expect nothing to open.
const Case kCases[] = {
    {"Nothing", {}, -1, "", false},
    {"Package", {"/home/u/a.fnk"}, 1, "/home/u/a.fnk", false},
    {"TradeFile", {"/home/u/Fennock.trd"}, 2, "/home/u/Fennock.trd", false},
    {"ExtensionWithoutRegardToCase", {"/x/A.FNK"}, 1, "/x/A.FNK", false},
    {"TradeUpperCase", {"/x/B.Trd"}, 2, "/x/B.Trd", false},
    {"OtherExtensionYieldsNoFile", {"/x/a.txt"}, -1, "", false},
    {"OpenAloneLeavesNoFile", {"open"}, -1, "", false},
    {"OpenBeforePathIsSkipped", {"open", "/x/a.fnk"}, 1, "/x/a.fnk", false},
    {"PathSplitAtSpacesIsJoined", {"/home/u/My", "Fennock", "Day.fnk"}, 1, "/home/u/My Fennock Day.fnk", false},
    {"SwitchAfterPathTurnsLogOnButOpensNothing", {"/x/a.fnk", "/D"}, -1, "", true},
    {"DashSwitch", {"-D", "/x/a.trd"}, 2, "/x/a.trd", true},
    {"SwitchIsCaseSensitive", {"-d", "/x/a.trd"}, 2, "/x/a.trd", false},
    {"OtherFlagsIgnored", {"-x", "--verbose", "/x/a.fnk"}, 1, "/x/a.fnk", false},
    {"ProgramPathBeforeFileIsStripped", {"/opt/vantrelle.exe /home/u/a.fnk"}, 1, "/home/u/a.fnk", false},
    {"ExeAtStartIsKept", {"exe /x/a.fnk"}, 1, "exe /x/a.fnk", false},
    {"TrailingBlanksTrimmed", {"/x/a.fnk  \t"}, 1, "/x/a.fnk", false},
    {"AbsolutePathIsNoFlag", {"/D.fnk"}, 1, "/D.fnk", false},
    {"ExtensionAloneIsAFile", {".fnk"}, 1, ".fnk", false},
};

// The name generator turns each row's name into the test name, so a failure reports which row
// broke.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLine, PathAtTheLimitIsTakenLongerIsRefused)
{
    // The length is 1 + (kMaxFilePathBytes - 5) + 4, which is exactly kMaxFilePathBytes bytes, so
    // this path sits right at the limit.
    const std::string limit = "/" + std::string(fnk::app::kMaxFilePathBytes - 5, 'a') + ".fnk";
    ASSERT_EQ(limit.size(), fnk::app::kMaxFilePathBytes);
    auto info = ParseCommandLine({limit});
    EXPECT_EQ(info.fileKind, fnk::app::kFilePackage);
    EXPECT_EQ(info.filePath, limit);

    // The prefix adds two bytes, which puts the path just over the limit.
    const std::string over = "/a" + limit;
    info = ParseCommandLine({over, "-D"});
    EXPECT_EQ(info.fileKind, fnk::app::kFileNone) << "a trailing switch leaves the path unchecked";
    // With the switch first, the path is checked, refused and kept in refusedPath, and the log
    // switch still takes effect.
    info = ParseCommandLine({"-D", over});
    EXPECT_EQ(info.fileKind, fnk::app::kFileNone);
    EXPECT_TRUE(info.filePath.empty());
    EXPECT_EQ(info.refusedPath, over);
    EXPECT_TRUE(info.logSwitch);
    // The refusal message must quote the path's byte count.
    EXPECT_NE(fnk::app::RefusedPathMessage(over).find(std::to_string(over.size())), std::string::npos);
}

} // namespace
