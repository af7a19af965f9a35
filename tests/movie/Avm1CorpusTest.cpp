// Runs every ActionScript test movie of the shared corpus headless for its
// frame count and compares the trace lines with what the reference player
// printed (numbers within the manifest's tolerance where it gives one).
// Movies listed in avm1_known_failures.tsv are expected not to match (each
// with its reason); one that matches again must leave the list.
#include "AtomicFile.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The directory comes from a build-time define. Each movie NAME there has NAME.swf and
// NAME.out.txt, which holds the reference trace. The two corpus tests skip when the directory is
// absent.
const fs::path kCorpus = fs::path(VANTRELLE_SHARED_DIR) / "avm1-corpus";

struct Entry {
    std::string name;
    int frames = 1;
    std::string approx;  ///< "no" or the tolerance as JSON
};

// Empty fields are kept, so a trailing tab adds a last empty field and an empty line gives one
// empty field. Callers therefore check the column count, not the line.
std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> out;
    size_t p = 0;
    while (true) {
        size_t t = line.find('\t', p);
        out.push_back(line.substr(p, t == std::string::npos ? std::string::npos : t - p));
        if (t == std::string::npos)
            return out;
        p = t + 1;
    }
}

// The first line is taken as the header and dropped. Rows with fewer than five columns are
// skipped, and only columns 0, 3 and 4 are read. A frame count atoi cannot read gives 0, which is
// raised to 1. A missing manifest yields no entries, and the corpus test fails on that.
std::vector<Entry> Manifest()
{
    std::vector<Entry> entries;
    std::ifstream in(kCorpus / "MANIFEST.tsv");
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
        auto cols = SplitTabs(line);
        if (cols.size() < 5)
            continue;
        entries.push_back({cols[0], std::max(1, std::atoi(cols[3].c_str())), cols[4]});
    }
    return entries;
}

// The name runs to the first tab and the reason is the rest. A line without a tab gets an empty
// reason, which the second test rejects. A repeated name keeps its last reason, and a missing file
// gives an empty map.
std::map<std::string, std::string> KnownFailures()
{
    std::map<std::string, std::string> known;
    std::ifstream in(fs::path(VANTRELLE_TEST_DATA) / "movie" / "avm1_known_failures.tsv");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        known[line.substr(0, tab)] = tab == std::string::npos ? "" : line.substr(tab + 1);
    }
    return known;
}

// A CR is dropped only before an LF, so CRLF and LF text compare equal while a lone CR stays. An
// unterminated last line is kept. Trailing empty lines are removed, so "a" followed by two
// newlines gives just {"a"}; empty lines in the middle stay.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string cur;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\n') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += text[i];
        }
    }
    if (!cur.empty())
        out.push_back(cur);
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

/// The tolerance of a manifest row: epsilon, whether bare numbers compare
/// within it, and the patterns whose captured numbers do.
struct Tolerance {
    double epsilon = 0;
    bool bareNumbers = false;
    std::vector<std::regex> patterns;
};

// Regular expressions read the JSON here; it is not parsed. bare_numbers counts only when written
// with no space around the colon. The pattern list runs from the bracket after number_patterns to
// the last closing bracket on the line. Each quoted item loses one level of backslash escaping, so
// the JSON text (\\d+\\.\\d+) becomes the regex (\d+\.\d+).
Tolerance ParseTolerance(const std::string& json)
{
    Tolerance t;
    if (json == "no")
        return t;
    std::smatch m;
    if (std::regex_search(json, m, std::regex(R"("epsilon"\s*:\s*([0-9.eE+-]+))")))
        t.epsilon = std::stod(m[1]);
    t.bareNumbers = json.find("\"bare_numbers\":true") != std::string::npos;
    if (std::regex_search(json, m, std::regex(R"("number_patterns"\s*:\s*\[(.*)\])"))) {
        std::string list = m[1];
        std::regex item(R"j("((?:[^"\\]|\\.)*)")j");
        for (auto it = std::sregex_iterator(list.begin(), list.end(), item); it != std::sregex_iterator(); ++it) {
            std::string p = (*it)[1];
            std::string unescaped;
            for (size_t i = 0; i < p.size(); ++i) {
                if (p[i] == '\\' && i + 1 < p.size())
                    ++i;
                unescaped += p[i];
            }
            t.patterns.emplace_back(unescaped);
        }
    }
    return t;
}

// This is true only when strtod consumes the whole non-empty string, so "x 101" or "101 ms" are
// not numbers.
bool NumberLike(const std::string& s, double& v)
{
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return !s.empty() && end && *end == 0;
}

// Lines match when they are equal. Otherwise, with bare_numbers, they match when both whole lines
// are numbers within epsilon. Failing that, a pattern must find the same nonzero count of matches
// in both, the lines must read the same once every match becomes #, and each pair of first
// captures must be within epsilon. Example: "sin: 0.500000000000001" and "sin: 0.5000000000000001"
// both reduce to "sin: #" and differ by 9e-16, which is under 1e-14.
bool LineMatches(const std::string& got, const std::string& want, const Tolerance& t)
{
    if (got == want)
        return true;
    double a = 0, b = 0;
    if (t.bareNumbers && NumberLike(got, a) && NumberLike(want, b))
        return std::fabs(a - b) <= t.epsilon;
    for (const std::regex& re : t.patterns) {
        std::vector<std::string> ga, wa;
        for (auto it = std::sregex_iterator(got.begin(), got.end(), re); it != std::sregex_iterator(); ++it)
            ga.push_back((*it)[1]);
        for (auto it = std::sregex_iterator(want.begin(), want.end(), re); it != std::sregex_iterator(); ++it)
            wa.push_back((*it)[1]);
        if (ga.empty() || ga.size() != wa.size())
            continue;
        if (std::regex_replace(got, re, "#") != std::regex_replace(want, re, "#"))
            continue;
        bool all = true;
        for (size_t i = 0; i < ga.size() && all; ++i)
            all = std::fabs(std::stod(ga[i]) - std::stod(wa[i])) <= t.epsilon;
        if (all)
            return true;
    }
    return false;
}

/// The trace lines of a movie run for `frames` frames.
std::vector<std::string> RunMovie(const fs::path& swf, int frames)
{
    std::string text;
    // When no bytes come back, the run yields the single line <unreadable>, which then differs
    // from the reference.
    auto bytes = fnk::ReadFileBounded(swf, 64u * 1024u * 1024u);
    if (!bytes)
        return {"<unreadable>"};
    try {
        auto lib = fnk::swf::SwfCharacterLibrary::Load(*bytes);
        // A trace line may hold line breaks of its own: compare the output as text.
        fnk::swf::SwfPlayer player(lib, {}, [&](const std::string& l) { text += l + "\n"; });
        // There are frames - 1 ticks, so a three-frame entry ticks twice and a one-frame entry
        // never ticks. The first frame's traces come from constructing the player.
        for (int f = 1; f < frames; ++f)
            player.Tick();
    } catch (const fnk::swf::SwfParseError& e) {
        text += std::string("<parse error: ") + e.what() + ">\n";
    }
    return Lines(text);
}

TEST(Avm1Corpus, TracesMatchTheReferencePlayer)
{
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    const auto known = KnownFailures();
    const auto entries = Manifest();
    ASSERT_FALSE(entries.empty());
    int passed = 0, knownFailed = 0;
    std::ostringstream failures, stale;
    for (const Entry& e : entries) {
        // The file is read whole in binary mode so that CRLF endings reach Lines unchanged. A
        // missing file gives no lines.
        const auto want = Lines([&] {
            std::ifstream in(kCorpus / (e.name + ".out.txt"), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            return s.str();
        }());
        const auto got = RunMovie(kCorpus / (e.name + ".swf"), e.frames);
        const Tolerance tol = ParseTolerance(e.approx);
        bool ok = got.size() == want.size();
        size_t firstDiff = 0;
        for (size_t i = 0; ok && i < got.size(); ++i)
            if (!LineMatches(got[i], want[i], tol)) {
                ok = false;
                firstDiff = i;
            }
        if (!ok && got.size() != want.size())
            for (firstDiff = 0; firstDiff < std::min(got.size(), want.size()) && got[firstDiff] == want[firstDiff];)
                ++firstDiff;
        // A listed movie that now matches is stale and fails the test. A listed one that still
        // fails is only counted.
        const bool isKnown = known.count(e.name) > 0;
        if (ok) {
            ++passed;
            if (isKnown)
                stale << e.name << '\n';
        } else if (isKnown) {
            ++knownFailed;
        } else {
            failures << e.name << ": line " << firstDiff + 1 << ": got \""
                     << (firstDiff < got.size() ? got[firstDiff] : "<end>") << "\" want \""
                     << (firstDiff < want.size() ? want[firstDiff] : "<end>") << "\"\n";
        }
    }
    std::cout << "avm1 corpus: " << passed << " of " << entries.size() << " match the reference traces, "
              << knownFailed << " known failures\n";
    EXPECT_TRUE(failures.str().empty()) << "unexpected failures:\n" << failures.str();
    EXPECT_TRUE(stale.str().empty()) << "listed in avm1_known_failures.tsv but matching now:\n" << stale.str();
}

TEST(Avm1Corpus, KnownFailuresNameCorpusMoviesWithReasons)
{
    if (!fs::is_directory(kCorpus))
        GTEST_SKIP() << "no corpus at " << kCorpus;
    for (const auto& [name, reason] : KnownFailures()) {
        EXPECT_TRUE(fs::exists(kCorpus / (name + ".swf"))) << name;
        EXPECT_FALSE(reason.empty()) << name << " has no reason";
    }
}

TEST(Avm1Corpus, ToleranceComparesOnlyTheNumbersItNames)
{
    // 101 against 100 differs by 1, within epsilon 3, while 104 differs by 4. "x 101" is not a
    // bare number and there are no patterns, so it matches only exactly.
    const Tolerance bare = ParseTolerance(R"({"bare_numbers":true,"epsilon":3.0})");
    EXPECT_TRUE(LineMatches("101", "100", bare));
    EXPECT_FALSE(LineMatches("104", "100", bare));
    EXPECT_FALSE(LineMatches("x 101", "x 100", bare));
    // The raw string needs its own delimiter because the JSON contains )" which would end a plain
    // R"( string.
    const Tolerance pat = ParseTolerance(R"j({"epsilon":1e-14,"number_patterns":["(\\d+\\.\\d+)"]})j");
    EXPECT_TRUE(LineMatches("sin: 0.500000000000001", "sin: 0.5000000000000001", pat));
    // 0.51 against 0.5 differs by 0.01, far beyond 1e-14. cos against sin leaves different text
    // once the numbers are replaced.
    EXPECT_FALSE(LineMatches("sin: 0.51", "sin: 0.5", pat));
    EXPECT_FALSE(LineMatches("cos: 0.5", "sin: 0.5", pat));
}

} // namespace
