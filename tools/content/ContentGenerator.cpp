/*
 * Builds every default content file from the wardrobe and the outfit planner, and writes each one
 * under a single output folder. WriteAll drives the run. It asks the planner for each day's and
 * each free package's item ids, and picks the themed and starter item sets straight from the
 * wardrobe. Package turns each id list into package bytes, and Write stores them, leaving files
 * whose bytes already match untouched. m_written is the only shared state: WriteAll resets it, and
 * each Write adds one, whether the file was rewritten or skipped.
 */
#include "ContentGenerator.h"

#include "AtomicFile.h"
#include "FigurePainter.h"
#include "Greetings.h"
#include "SoundSynth.h"
#include "SwfWriter.h"
#include "collection/CFNKDressRule.h"
#include "collection/PackageWriter.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace content {

namespace {

namespace fs = std::filesystem;
using namespace dress;

// One item package on the web page: its file name, the greeting title, the kinds it draws items
// from in order, and the months counted as in season. An empty month list puts every item out of
// season, so wardrobe order alone decides.
struct Theme {
    const char* file;
    const char* title;     ///< UTF-8, said in the package's greeting
    std::vector<int> kinds;
    std::vector<int> months;
};

const std::vector<Theme>& Themes()
{
    // Built on the first call and shared by every later call; WriteAll walks it in this order.
    static const std::vector<Theme> themes{
        {"items-spring.fnk", "はる", {kTShirt, kOnePiece, kOuterF, kHairF, kRHandF, kBottomCS, kShoes}, {3, 4, 5}},
        {"items-summer.fnk", "なつ", {kSwim, kRHandF, kHairF, kGlasses, kBottomAS, kZori, kLHandF}, {6, 7, 8}},
        {"items-autumn.fnk", "あき", {kShirtOutNt, kVestOutF, kHairF, kRuckF, kBottomA, kShoes, kVestInn}, {9, 10, 11}},
        {"items-winter.fnk", "ふゆ", {kCoatF, kMuffler, kGlovesF, kShoesL, kHairF, kShirtOutNt}, {12, 1, 2}},
        {"items-wafuku.fnk", "わふく", {kKimono, kKimonoM, kObi, kObiM, kZori}, {}},
        {"items-school.fnk", "がっこう", {kShirtInWt, kShirtOutWt, kTie, kVestInn, kBottomC, kSocks, kOnePieceOutF}, {}},
        {"items-fun.fnk", "おたのしみ", {kWhole, kBack, kGlasses, kLHandF, kShoulderF, kFace}, {}},
    };
    return themes;
}

// Pads to eight digits, so a yyyymmdd value keeps its form and 123 would become "00000123"; the
// 16-byte buffer holds any int.
std::string DateId(int date)
{
    char id[16];
    std::snprintf(id, sizeof id, "%08d", date);
    return id;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Expects a month from 1 to 12. February gets 29 days only in leap years.
int DaysIn(int y, int m)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

} // namespace

ContentGenerator::ContentGenerator() : m_planner(m_wardrobe) {}

// Walks month by month from kFirstDay's month and keeps only the days inside the inclusive range.
// It stops once it has filled the month whose yyyymm equals kLastDay / 100. If kFirstDay came
// after kLastDay, the first month would already end the loop with nothing kept.
std::vector<int> ContentGenerator::Days()
{
    std::vector<int> days;
    int y = kFirstDay / 10000, m = kFirstDay / 100 % 100;
    for (;;) {
        for (int d = 1; d <= DaysIn(y, m); ++d) {
            const int date = y * 10000 + m * 100 + d;
            if (date >= kFirstDay && date <= kLastDay)
                days.push_back(date);
        }
        if (y * 100 + m >= kLastDay / 100)
            break;
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    return days;
}

// Copies each item's record and then all of its images, in the order of itemIds, so the package
// lists items as the caller ordered them. The greeting is converted to CP932 before it goes into
// the header.
std::vector<uint8_t> ContentGenerator::Package(const std::string& id, int32_t storedType,
                                               const std::string& utf8Greeting,
                                               const std::vector<int32_t>& itemIds) const
{
    fnk::package::PackagePlan plan;
    plan.id = id;
    plan.headerVersion = fnk::package::kMessageHeaderVersion;
    plan.headerText = Greetings::ToCp932(utf8Greeting);
    plan.storedType = storedType;
    for (int32_t itemId : itemIds) {
        const GeneratedItem& item = m_wardrobe.Get(itemId);
        plan.records.push_back(item.record);
        for (const auto& image : item.images)
            plan.images.push_back({kMovieImageKind, image.number, image.movie});
    }
    return fnk::package::PackageWriter::Write(plan);
}

std::vector<uint8_t> ContentGenerator::FailureMovie() const
{
    using namespace fnk::swf;
    // The stage is 186 by 327 pixels, given in twips (20 per pixel).
    constexpr int32_t kW = 186 * 20, kH = 327 * 20;
    SwfWriter w(6, {0, kW, 0, kH}, 6);
    w.SetBackgroundColor({255, 255, 255, 255});

    Sketch panel;
    // A soft card with rounded corners behind the sleeper.
    constexpr double x0 = 12, y0 = 40, x1 = 174, y1 = 250, r = 14;
    panel.Blob({{x0 + r, y0, true}, {x1 - r, y0, true}, {x1, y0}, {x1, y0 + r, true}, {x1, y1 - r, true}, {x1, y1},
                {x1 - r, y1, true}, {x0 + r, y1, true}, {x0, y1}, {x0, y1 - r, true}, {x0, y0 + r, true}, {x0, y0}},
               kCream, Outline(kCream), 1);
    const uint16_t panelId = w.DefineShape(panel.Build());
    // A sleepy sand Fennock, a little smaller than in the calendar.
    const uint16_t bodyId = w.DefineShape(FigurePainter::Body(0, 1).front.sketch.Build());
    Design sleepy;
    sleepy.variant = 4;
    sleepy.accent = MonthColour(8);
    const uint16_t faceId = w.DefineShape(FigurePainter::Face(sleepy, 1).front.sketch.Build());
    Sketch zed;
    zed.Stroke({{0, 0}, {10, 0}, {0, 12}, {10, 12}}, MonthColour(8), 2.2);
    const uint16_t zedId = w.DefineShape(zed.Build());

    EditTextPlan text;
    // Bounds run xmin, xmax, ymin, ymax, like the stage rectangle. The box spans 8 to 178 pixels
    // across and 262 to 318 down, below the card's bottom edge at 250; align 2 centres the lines.
    text.bounds = {8 * 20, 178 * 20, 262 * 20, 318 * 20};
    text.text = "ごめんね、Fennock を\nよびだせなかったよ。\nまたあとできてね。";
    text.heightTwips = 12 * 20;
    text.color = {110, 80, 70, 255};
    text.align = 2;
    text.multiline = true;
    text.wordWrap = true;
    const uint16_t textId = w.DefineEditText(text);

    SwfTimelineWriter& t = w.Timeline();
    t.Place(1, panelId);
    // Body and face share one matrix, scale 0.72 and a move of 26 by 18 pixels, so the face stays
    // on the head; only the depth and the character change between them.
    Placement body;
    body.depth = 2;
    body.characterId = bodyId;
    body.matrix = Matrix{0.72, 0, 0, 0.72, 26 * 20, 18 * 20};
    t.Place(body);
    body.depth = 3;
    body.characterId = faceId;
    t.Place(body);
    t.Place(5, textId);
    // Three little "z"s drift up, one frame apart, and the movie loops.
    for (int frame = 0; frame < 4; ++frame) {
        for (int z = 0; z < 3; ++z) {
            Placement p;
            p.depth = static_cast<uint16_t>(10 + z);
            if (frame == 0)
                p.characterId = zedId;
            const double s = 0.6 + 0.2 * z;
            const double step = (frame + z) % 4;
            p.matrix = Matrix{s, 0, 0, s, (118 + 14 * z + 2 * step) * 20, (66 - 12 * z - 4 * step) * 20};
            t.Place(p);
        }
        t.ShowFrame();
    }
    return w.Finish(false);
}

std::string ContentGenerator::GuidePage()
{
    return R"(<!DOCTYPE html>
<html lang="ja">
<head>
<meta charset="UTF-8">
<title>Fennock をともだちにおくるには</title>
<style>
body { font-family: sans-serif; background: #fff8e8; color: #4a342e; max-width: 40em; margin: 2em auto; line-height: 1.7; }
h1 { color: #e786a6; font-size: 1.4em; }
h2 { color: #3a3c93; font-size: 1.1em; border-bottom: 2px dotted #ffcc00; }
code { background: #fff; padding: 0 .3em; border-radius: .3em; }
</style>
</head>
<body>
<h1>Fennock をともだちにおくるには</h1>
<p>このフォルダ「Fennock Trade」には、あなたが選んだ Fennock が「Fennock.trd」というファイルになってはいっています。</p>

<h2>メールでおくる</h2>
<ol>
<li>メールソフトで、あたらしいメールをつくります。</li>
<li>デスクトップの「Fennock Trade」フォルダにある「Fennock.trd」を、メールに添付します。</li>
<li>ひとことメッセージをそえて、ともだちにおくりましょう。</li>
</ol>
<p>つぎの Fennock をおくると「Fennock.trd」はうわがきされます。のこしておきたいときは、べつの名前でコピーしてね。</p>

<h2>うけとったともだちは（Linux のばあい）</h2>
<ol>
<li>添付ファイル「Fennock.trd」を、すきなフォルダに保存します。</li>
<li>ファイルマネージャーで「Fennock.trd」をダブルクリックすると、Vantrelle 2002 がひらいて Fennock があらわれます。</li>
<li>ダブルクリックでひらかないときは、端末で <code>vantrelle ~/ダウンロード/Fennock.trd</code> のように、ファイルの場所をつけて起動してください。</li>
<li>Vantrelle 2002 がもう起動しているときは、日めくりカレンダーかダイアリーのメニューから「メールで受け取った Fennock を表示」をえらび、保存したファイルをひらいてもだいじょうぶです。</li>
</ol>
<p>あらわれた Fennock は、日めくりカレンダーの SAVE ボタンでダイアリーにのこせます。</p>
</body>
</html>
)";
}

// Fixed key=value lines; every host points at the same local address and port.
std::string ContentGenerator::EditionFile()
{
    return "AppliKind=02\n"
           "MakerHost=127.0.0.1:8402\n"
           "PartnerHost=127.0.0.1:8402\n"
           "PromoHost=127.0.0.1:8402\n";
}

// ec is dropped, so a folder that cannot be made shows up only as a failed write below.
void ContentGenerator::Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    // Unchanged files keep their time stamps, so installs and rebuilds stay quiet.
    if (auto old = fnk::ReadFileBounded(path, bytes.size() + 1); old && *old == bytes) {
        ++m_written;
        return;
    }
    // Any write failure throws, so WriteAll stops at the first bad file and the files written
    // before it stay in place.
    if (!fnk::WriteFileAtomically(path, bytes))
        throw std::runtime_error("cannot write " + path.string());
    ++m_written;
}

void ContentGenerator::Write(const fs::path& path, const std::string& text)
{
    Write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

size_t ContentGenerator::WriteAll(const fs::path& outDir)
{
    m_written = 0;
    const fs::path content = outDir / "content";
    for (int date : Days())
        Write(content / "daily" / (DateId(date) + ".fnk"),
              Package(DateId(date), fnk::package::kTypeCharacter, Greetings::ForDay(date), m_planner.Day(date)));
    // The names run free-01 to free-06 from n + 1. All of these packages carry the same kFreeId;
    // only the greeting and the items change with n.
    for (int n = 0; n < kFreeCount; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "free-%02d.fnk", n + 1);
        Write(content / "free" / name,
              Package(fnk::package::kFreeId, fnk::package::kTypeCharacter, Greetings::ForFree(n), m_planner.Free(n)));
    }
    for (const Theme& theme : Themes()) {
        std::vector<int32_t> ids;
        // For each kind, the items are split in wardrobe order into in-season and others, then
        // joined with the seasonal ones first, and the first two are kept. A kind with one item
        // gives one, and a kind with none gives nothing.
        for (int kind : theme.kinds) {
            // Two items per kind, those in the theme's months first.
            std::vector<int32_t> seasonal, others;
            for (int32_t id : m_wardrobe.OfKind(kind)) {
                const int month = m_wardrobe.Get(id).design.month;
                const bool inSeason = std::find(theme.months.begin(), theme.months.end(), month) != theme.months.end();
                (inSeason ? seasonal : others).push_back(id);
            }
            seasonal.insert(seasonal.end(), others.begin(), others.end());
            for (size_t i = 0; i < seasonal.size() && i < 2; ++i)
                ids.push_back(seasonal[i]);
        }
        Write(content / "items" / theme.file, Package(fnk::package::kFreeId, fnk::package::kTypeItems,
                                                      Greetings::ForItems(theme.title), ids));
    }
    // The starter wardrobe: something in every closet category.
    std::vector<int32_t> starter;
    for (int kind : {kTShirt, kShirtIn, kBottomA, kBottomCS, kOnePiece, kOuterF, kCoatF, kKimono, kObi, kZori,
                     kShoes, kSocks, kHairF, kGlasses, kFace, kShoulderF, kRHandF, kSwim, kBack}) {
        // at() throws std::out_of_range when a kind has no item, or when kFace has fewer than two,
        // and that ends the run before the starter file is written. kFace takes its second item.
        const auto& ids = m_wardrobe.OfKind(kind);
        starter.push_back(ids.at(kind == kFace ? 1 : 0));
    }
    Write(outDir / "initial_items_set.fnk",
          Package(fnk::package::kFreeId, fnk::package::kTypeItems, "はじめてのおきがえセットだよ。", starter));
    Write(outDir / "image" / "common" / "failure.swf", FailureMovie());
    Write(outDir / "guide.html", GuidePage());
    for (const auto& name : SoundSynth::FileNames())
        Write(outDir / "sound" / name, SoundSynth::Render(SoundSynth::Melody(name)));
    Write(outDir / "fennock.const", EditionFile());
    return m_written;
}

} // namespace content
