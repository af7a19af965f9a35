#pragma once
// Shared helpers of the content tests: where the build wrote the default
// content, the packages in it, the vantrelle-tool runner, and pictures of
// composed movies.

#include "AtomicFile.h"
#include "ToolRunner.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"
#include "collection/StdFileService.h"
#include "collection/PackageParser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <sys/wait.h>
#include <filesystem>
#include <string>
#include <vector>

namespace content_test {

namespace fs = std::filesystem;

/// The share folder the build's content generator wrote.
inline fs::path ContentDir() { return fs::path(VANTRELLE_BINARY_DIR) / "share" / "vantrelle"; }

/// Fails the calling test when the generator has not run.
inline ::testing::AssertionResult ContentPresent()
{
    if (fs::is_directory(ContentDir() / "content" / "daily"))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no generated content in " << ContentDir()
                                         << " (build the target vantrelle_default_content)";
}

/// The .fnk files of a folder, sorted by name.
inline std::vector<fs::path> PackagesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.path().extension() == ".fnk")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

/// Every package the generator writes: daily, Free, item packages and the
/// starter wardrobe.
inline std::vector<fs::path> AllPackages()
{
    std::vector<fs::path> all;
    for (const char* sub : {"content/daily", "content/free", "content/items"}) {
        auto some = PackagesIn(ContentDir() / sub);
        all.insert(all.end(), some.begin(), some.end());
    }
    all.push_back(ContentDir() / "initial_items_set.fnk");
    return all;
}

/// Every day yyyymmdd from the first to the last, inclusive.
inline std::vector<int> DaysBetween(int first, int last)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::vector<int> days;
    for (int y = first / 10000, m = first / 100 % 100;;) {
        const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
        const int n = m == 2 && leap ? 29 : kDays[m - 1];
        for (int d = 1; d <= n; ++d) {
            const int date = y * 10000 + m * 100 + d;
            if (date >= first && date <= last)
                days.push_back(date);
        }
        if (y * 100 + m >= last / 100)
            return days;
        if (++m > 12)
            m = 1, ++y;
    }
}

/// A package file held in memory with its parsed contents (which point into
/// the bytes).
struct LoadedPackage {
    fs::path path;
    std::vector<uint8_t> bytes;
    fnk::package::PackageContents contents;
};

inline std::vector<std::unique_ptr<LoadedPackage>> LoadAll(const std::vector<fs::path>& files)
{
    std::vector<std::unique_ptr<LoadedPackage>> out;
    for (const auto& f : files) {
        auto p = std::make_unique<LoadedPackage>();
        p->path = f;
        auto bytes = fnk::ReadFileBounded(f, 64u * 1024 * 1024);
        if (!bytes)
            throw std::runtime_error("cannot read " + f.string());
        p->bytes = std::move(*bytes);
        p->contents = fnk::package::PackageParser::Parse(p->bytes);
        out.push_back(std::move(p));
    }
    return out;
}

/// Points the collection library at a fresh items folder and forgets cached
/// items, before and after a test.
class ItemsFolderScope {
public:
    explicit ItemsFolderScope(const fs::path& root)
    {
        CFNKItemCache::Instance().Clear();
        CollectionEnvironment::Reset();
        fs::create_directories(root / "items");
        CollectionPaths paths;
        paths.itemsFolder = (root / "items" / "").string();
        CollectionEnvironment::SetPaths(paths);
        CollectionEnvironment::SetFileService(&m_files);
    }
    ~ItemsFolderScope()
    {
        CFNKItemCache::Instance().Clear();
        CollectionEnvironment::Reset();
    }

private:
    StdFileService m_files;
};


} // namespace content_test
