// Renders the first frame of every movie of the shared corpus at its
// reference image's size and compares with the reference: the share of
// pixels whose largest channel difference exceeds a threshold must stay
// under a tolerance. Movies listed in known_failures.tsv are expected not to
// match (each with its reason); one that matches again must leave the list.
// The summary says how many pass.
#include "AtomicFile.h"
#include "MovieSnapshot.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include "SharedData.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kChannelThreshold = 48;      // anti-aliasing differs between players
constexpr double kMaxDifferingShare = 0.04;

const fs::path kCorpus = fs::path(VANTRELLE_SHARED_DIR) / "swf-corpus";

/// The rows of a tab-separated file of tests/data/movie, comments and blank
/// lines left out.
std::vector<std::vector<std::string>> TsvRows(const char* file)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(fs::path(VANTRELLE_TEST_DATA) / "movie" / file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::istringstream cells(line);
        std::string cell;
        while (std::getline(cells, cell, '\t'))
            fields.push_back(cell);
        rows.push_back(std::move(fields));
    }
    return rows;
}

/// known_failures.tsv: name and reason.
std::map<std::string, std::string> KnownFailures()
{
    std::map<std::string, std::string> known;
    for (const auto& row : TsvRows("known_failures.tsv"))
        known[row[0]] = row.size() > 1 ? row[1] : "";
    return known;
}

/// Share of pixels differing by more than the threshold in any channel.
double DifferingShare(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    size_t differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col) {
            int d = std::max({std::abs(qRed(p[col]) - qRed(q[col])), std::abs(qGreen(p[col]) - qGreen(q[col])),
                              std::abs(qBlue(p[col]) - qBlue(q[col]))});
            differing += d > kChannelThreshold;
        }
    }
    return double(differing) / (double(x.width()) * x.height());
}

struct Outcome {
    std::string name;
    double share = 1;
    bool rendered = false;
};

Outcome RenderAndCompare(const fs::path& swf)
{
    Outcome o;
    o.name = swf.filename().string();
    fs::path refPath = swf;
    refPath.replace_extension(".ref.png");
    QImage ref(QString::fromStdString(refPath.string()));
    auto bytes = fnk::ReadFileBounded(swf, 64u * 1024u * 1024u);
    if (ref.isNull() || !bytes)
        return o;
    QImage img = fnk::swf::MovieSnapshot::RenderFirstFrame(*bytes, ref.size());
    if (img.isNull())
        return o;
    o.rendered = true;
    o.share = DifferingShare(img, ref);
    return o;
}

TEST(CorpusReference, FirstFramesMatchReferences)
{
    VANTRELLE_REQUIRE_SHARED_DATA(kCorpus);
    const auto known = KnownFailures();
    std::vector<fs::path> movies;
    for (const auto& e : fs::directory_iterator(kCorpus))
        if (e.path().extension() == ".swf")
            movies.push_back(e.path());
    std::sort(movies.begin(), movies.end());
    ASSERT_FALSE(movies.empty());

    int passed = 0, knownFailed = 0;
    std::vector<std::string> nowPassing;
    std::ostringstream failures;
    for (const auto& swf : movies) {
        Outcome o = RenderAndCompare(swf);
        const bool ok = o.rendered && o.share <= kMaxDifferingShare;
        const bool isKnown = known.count(o.name) > 0;
        if (ok) {
            ++passed;
            if (isKnown)
                nowPassing.push_back(o.name);
        } else if (isKnown) {
            ++knownFailed;
        } else {
            failures << o.name << '\t' << (o.rendered ? std::to_string(o.share) : "not rendered") << '\n';
        }
    }
    std::cout << "corpus: " << passed << " of " << movies.size() << " match their reference, " << knownFailed
              << " known failures\n";
    std::string stale;
    for (const auto& n : nowPassing)
        stale += n + '\n';
    EXPECT_TRUE(failures.str().empty()) << "unexpected failures (name, differing share):\n" << failures.str();
    // The list must not outlive its entries: a listed movie that matches now
    // is taken off it.
    EXPECT_TRUE(stale.empty()) << "listed in known_failures.tsv but matching now:\n" << stale;
}

struct SecondJudge {
    std::string name, image;
    int frame = 1;
};

/// Rows of effects_judged_again.tsv: name, image beside the movie, frame.
std::vector<SecondJudge> SecondJudges()
{
    std::vector<SecondJudge> rows;
    for (const auto& row : TsvRows("effects_judged_again.tsv"))
        rows.push_back({row[0], row.size() > 1 ? row[1] : "", row.size() > 2 ? std::atoi(row[2].c_str()) : 0});
    return rows;
}

// The reference renderer draws no filters and no blend modes. The movies
// that show them are listed as known failures, and judged here against an
// image that does show them: the real player's screenshot or the image the
// movie's own suite expects, each at the frame it was taken.
TEST(CorpusReference, EffectsTheReferenceLeavesOutMatchTheImagesThatShowThem)
{
    VANTRELLE_REQUIRE_SHARED_DATA(kCorpus);
    const auto known = KnownFailures();
    const auto judges = SecondJudges();
    ASSERT_FALSE(judges.empty());
    int matched = 0;
    std::ostringstream failures;
    for (const SecondJudge& j : judges) {
        SCOPED_TRACE(j.name);
        EXPECT_TRUE(known.count(j.name)) << "judged again but not a known failure";
        ASSERT_GE(j.frame, 1);
        QImage expected(QString::fromStdString((kCorpus / j.image).string()));
        auto bytes = fnk::ReadFileBounded(kCorpus / j.name, 64u * 1024u * 1024u);
        ASSERT_FALSE(expected.isNull());
        ASSERT_TRUE(bytes);
        fnk::swf::SwfPlayer player(fnk::swf::SwfCharacterLibrary::Load(*bytes));
        for (int f = 1; f < j.frame; ++f)
            player.Tick();
        const QImage img = fnk::swf::SwfRenderer::Render(player, expected.size(), false);
        ASSERT_FALSE(img.isNull());
        const double share = DifferingShare(img, expected);
        if (share <= kMaxDifferingShare)
            ++matched;
        else
            failures << j.name << '\t' << j.image << '\t' << share << '\n';
    }
    std::cout << "effects: " << matched << " of " << judges.size()
              << " movies the reference draws without their effects match an image that shows them\n";
    EXPECT_TRUE(failures.str().empty()) << "not matching (name, image, differing share):\n" << failures.str();
}

TEST(CorpusReference, KnownFailuresNameCorpusMoviesWithReasons)
{
    VANTRELLE_REQUIRE_SHARED_DATA(kCorpus);
    for (const auto& [name, reason] : KnownFailures()) {
        EXPECT_TRUE(fs::exists(kCorpus / name)) << name;
        EXPECT_FALSE(reason.empty()) << name << " has no reason";
    }
}

} // namespace
