// Runs the built vantrelle-tool's client and paths commands.
#include "TempDir.h"
#include "ToolRunner.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

} // namespace

// Runs the tool once per argument line and compares its exit status and standard output. Per the
// table, 0 means success, 1 means a failed encode or decode, and 2 means a malformed command line
// with no output.
TEST(ToolClient, EncodeAndDecode)
{
    struct Row {
        std::string args;
        int status;
        std::string out;
    };
    // Decode prints JSON with the stored text and the codec's code. A changed first digit gives
    // code 3 but still reports the text, a non-hex character gives 2 and a short input gives 1. An
    // offset of 0 counts as a usage error.
    const std::vector<Row> rows = {
        {"client encode 0123456789 --offset 16", 0, "411033055077099010\n"},
        {"client encode ffabcdef00 --offset 255", 0, "0EF1AA1CC1EE1FF0FF\n"},
        {"client decode 411033055077099010", 0, "{\"stored\": \"0123456789\", \"code\": 0}\n"},
        {"client decode 511033055077099010", 1, "{\"stored\": \"0123456789\", \"code\": 3}\n"},
        {"client decode 41103305507709901G", 1, "{\"stored\": \"\", \"code\": 2}\n"},
        {"client decode 4110", 1, "{\"stored\": \"\", \"code\": 1}\n"},
        {"client encode 012345678", 1, ""},
        {"client encode 0123456789 --offset 0", 2, ""},
        {"client encode 0123456789 --offset", 2, ""},
        {"client encode 0123456789 --bogus", 2, ""},
        {"client decode", 2, ""},
        {"client frobnicate x", 2, ""},
        {"client", 2, ""},
    };
    for (const auto& row : rows) {
        ToolRun r = RunToolLine(row.args);
        EXPECT_EQ(r.exitCode, row.status) << row.args;
        EXPECT_EQ(r.out, row.out) << row.args;
    }
    // Without --offset the encoding is not fixed, so it is checked by decoding its first 18
    // characters, which leaves out the trailing newline.
    ToolRun r = RunToolLine("client encode A1B2C3D4E5");
    ASSERT_EQ(r.exitCode, 0);
    ToolRun d = RunToolLine("client decode " + r.out.substr(0, 18));
    EXPECT_EQ(d.out, "{\"stored\": \"A1B2C3D4E5\", \"code\": 0}\n");
}

TEST(ToolPaths, ListsPathsAndTheCheck)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "share");
    std::ofstream(dir.Path() / "share" / "VantrelleRes.rcc") << "x";
    // The data root is the folder fennock inside --data-home. The resource file placed under
    // --share-dir must be listed with exists true.
    ToolRun r = RunToolLine("paths --data-home " + dir.Path().string() + " --share-dir " + (dir.Path() / "share").string());
    ASSERT_EQ(r.exitCode, 0);
    const std::string root = (dir.Path() / "fennock").string();
    EXPECT_NE(r.out.find("\"dataRoot\": \"" + root + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"libraryPaths\": [\"" + root + "/items/\", \"" + root + "/items/categoryindex\""),
              std::string::npos);
    EXPECT_NE(r.out.find("\"installationCheck\": 2"), std::string::npos);
    EXPECT_NE(r.out.find("{\"path\": \"" + (dir.Path() / "share" / "VantrelleRes.rcc").string()
                         + "\", \"exists\": true}"),
              std::string::npos);
    // A missing option value or an extra argument is a usage error with status 2.
    EXPECT_EQ(RunToolLine("paths --data-home").exitCode, 2);
    EXPECT_EQ(RunToolLine("paths extra").exitCode, 2);
}
