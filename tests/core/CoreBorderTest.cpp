// The collection library, the message bus and the data layer are standard
// C++ only: no file under src/core may include a Qt header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

TEST(CoreBorder, NoQtIncludeUnderCore)
{
    const std::filesystem::path core = std::filesystem::path(VANTRELLE_SOURCE_DIR) / "src" / "core";
    const std::regex qtInclude(R"(^\s*#\s*include\s*[<"](Q[A-Za-z]|Qt[A-Za-z]*/))");
    int scanned = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(core)) {
        const auto ext = entry.path().extension();
        if (ext != ".h" && ext != ".cpp")
            continue;
        ++scanned;
        std::ifstream in(entry.path());
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            EXPECT_FALSE(std::regex_search(line, qtInclude))
                << entry.path() << ":" << lineNo << ": " << line;
        }
    }
    EXPECT_GT(scanned, 0) << "no sources found under " << core;
}
