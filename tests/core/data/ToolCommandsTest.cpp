// Runs the built vantrelle-tool's client and paths commands.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result RunTool(const std::string& args)
{
    Result r;
    const std::string command = std::string(VANTRELLE_TOOL_PATH) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0)
        r.out.append(buf, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

} // namespace

TEST(ToolClient, EncodeAndDecode)
{
    struct Row {
        std::string args;
        int status;
        std::string out;
    };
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
        Result r = RunTool(row.args);
        EXPECT_EQ(r.status, row.status) << row.args;
        EXPECT_EQ(r.out, row.out) << row.args;
    }
    Result r = RunTool("client encode A1B2C3D4E5");
    ASSERT_EQ(r.status, 0);
    Result d = RunTool("client decode " + r.out.substr(0, 18));
    EXPECT_EQ(d.out, "{\"stored\": \"A1B2C3D4E5\", \"code\": 0}\n");
}

TEST(ToolPaths, ListsPathsAndTheCheck)
{
    TempDir dir;
    std::filesystem::create_directories(dir.Path() / "share");
    std::ofstream(dir.Path() / "share" / "VantrelleRes.rcc") << "x";
    Result r = RunTool("paths --data-home " + dir.Path().string() + " --share-dir " + (dir.Path() / "share").string());
    ASSERT_EQ(r.status, 0);
    const std::string root = (dir.Path() / "fennock").string();
    EXPECT_NE(r.out.find("\"dataRoot\": \"" + root + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"libraryPaths\": [\"" + root + "/items/\", \"" + root + "/items/categoryindex\""),
              std::string::npos);
    EXPECT_NE(r.out.find("\"installationCheck\": 2"), std::string::npos);
    EXPECT_NE(r.out.find("{\"path\": \"" + (dir.Path() / "share" / "VantrelleRes.rcc").string()
                         + "\", \"exists\": true}"),
              std::string::npos);
    EXPECT_EQ(RunTool("paths --data-home").status, 2);
    EXPECT_EQ(RunTool("paths extra").status, 2);
}
