// The composer's movies for every generated day and Free Fennock stay byte
// for byte what they were when the reference was taken: the closet's
// character picture and the image service's day picture and close-up.
//
// The reference (tests/data/composer/composed_days.tsv) holds one line per
// package: its file name, then length and FNV-1a 64 digest of each of the
// three movies. It was written by this test from the composer as it stood
// before its container code moved into the shared SWF library. When the
// content generator itself changes, rewrite it from an unchanged composer:
//   VANTRELLE_WRITE_COMPOSER_REFERENCE=1 test_tools --gtest_filter='ComposerOutput.*'

#include "ContentTestSupport.h"
#include "TempDir.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKOutfit.h"
#include "collection/CFNKPackage.h"
#include "collection/MovieComposer.h"

#include <cinttypes>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

using namespace content_test;

namespace {

std::string Digest(std::span<const uint8_t> bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3ull;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%zu:%016" PRIx64, bytes.size(), h);
    return text;
}

std::span<const uint8_t> AsBytes(const std::string& s)
{
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

/// "<picture> <day> <close-up>" digests of one package's Fennock.
std::string ComposedDigests(const fs::path& file)
{
    CFNKPackage package;
    package.Read(file.string());
    CFNKCharacter character;
    package.MakeCharacter(character);
    std::ostringstream picture(std::ios::binary);
    character.WritePicture(picture);
    const auto day = fnk::MovieComposer::ComposeDayPicture(character.GetOutfit(), false);
    const auto closeUp = fnk::MovieComposer::ComposeDayPicture(character.GetOutfit(), true);
    return Digest(AsBytes(picture.str())) + "\t" + Digest(day) + "\t" + Digest(closeUp);
}

fs::path ReferenceFile() { return fs::path(VANTRELLE_TEST_DATA) / "composer" / "composed_days.tsv"; }

} // namespace

TEST(ComposerOutput, EveryGeneratedDayComposesAsBefore)
{
    ASSERT_TRUE(ContentPresent());
    TempDir temp;
    ItemsFolderScope scope(temp.Path());
    std::vector<fs::path> packages = PackagesIn(ContentDir() / "content" / "daily");
    const auto free = PackagesIn(ContentDir() / "content" / "free");
    packages.insert(packages.end(), free.begin(), free.end());
    ASSERT_GT(packages.size(), 300u);

    std::map<std::string, std::string> actual;
    for (const auto& file : packages)
        actual[file.filename().string()] = ComposedDigests(file);

    if (std::getenv("VANTRELLE_WRITE_COMPOSER_REFERENCE")) {
        fs::create_directories(ReferenceFile().parent_path());
        std::ofstream out(ReferenceFile(), std::ios::binary | std::ios::trunc);
        for (const auto& [name, digests] : actual)
            out << name << '\t' << digests << '\n';
        ASSERT_TRUE(out.good());
        GTEST_SKIP() << "reference written to " << ReferenceFile();
    }

    std::ifstream in(ReferenceFile(), std::ios::binary);
    ASSERT_TRUE(in) << "missing " << ReferenceFile();
    std::map<std::string, std::string> expected;
    for (std::string line; std::getline(in, line);) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        expected[line.substr(0, tab)] = line.substr(tab + 1);
    }
    ASSERT_EQ(expected.size(), actual.size()) << "the generated content has other packages than the reference";
    for (const auto& [name, digests] : actual) {
        const auto it = expected.find(name);
        ASSERT_NE(it, expected.end()) << name << " is not in the reference";
        EXPECT_EQ(digests, it->second) << name;
    }
}
