// The diary window over a real logic world: the month grid with kept and
// past days, clicks on each kind of day, the pop-up animation and its
// balloon, the tabs and the congratulations.

#include "WindowWorld.h"

#include "CFNKDiaryDlg.h"
#include "CFNKDiaryMessageDlg.h"
#include "CFNKDiaryTable.h"
#include "CFNKSoundPlayer.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "data/CFNKEdition.h"
#include "collection/CFNKImageService.h"
#include "collection/CollectionEnvironment.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CalendarMath.h"

#include "CImageTab.h"
#include "CScrollTable.h"
#include <QScrollBar>
#include "CImageToggleButton.h"
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <functional>
#include <sstream>
#include <fstream>

using namespace windowtest;
using fnk::ui::CFNKDiaryDlg;

namespace {

class DiaryWindowTest : public WindowWorld {
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        m_window = std::make_unique<CFNKDiaryDlg>();
        // As at start-up, attached to the closet controller too.
        m_diary->AddObserver(m_window.get());
        m_closet->AddObserver(m_window.get());
    }
    void TearDown() override
    {
        m_diary->RemoveObserver(m_window.get());
        m_window.reset();
        WindowWorld::TearDown();
    }

    CFNKDiaryTable& Grid() { return *m_window->Grid(); }
    static int CellOf(int day) { return fnk::DiaryCellIndex(2002, 10, day); }
    QPoint CellPoint(int day, QPoint inCell = {40, 50})
    {
        return CFNKDiaryTable::CellRect(CellOf(day)).topLeft() + inCell;
    }

    std::unique_ptr<CFNKDiaryDlg> m_window;
};

} // namespace

TEST_F(DiaryWindowTest, MonthShowsKeptDaysPastDaysAndTheRest)
{
    KeepDay(20021003);
    KeepDay(20021020);
    m_diary->ShowMonth(2002, 10);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->SelectedMonth(), fnk::MonthNumber(2002, 10));
    EXPECT_EQ(m_window->CurrentTab(), 6);
    struct Case {
        int day;
        int keptDay;
        bool past;
        bool thumbnail;
    };
    const Case cases[] = {
        {3, 3, true, true},     // kept
        {20, 20, false, true},  // kept, after today
        {1, 0, true, false},    // empty past day
        {14, 0, true, false},
        {15, 0, false, false},  // today
        {31, 0, false, false},  // future
    };
    for (const Case& c : cases) {
        const auto& cell = Grid().CellAt(CellOf(c.day));
        EXPECT_EQ(cell.keptDay, c.keptDay) << c.day;
        EXPECT_EQ(cell.dayOfMonth, c.day) << c.day;
        EXPECT_EQ(cell.past, c.past) << c.day;
        EXPECT_EQ(!cell.thumbnail.isNull(), c.thumbnail) << c.day;
    }
    EXPECT_EQ(Grid().CellAt(CellOf(3)).thumbnail.size(), QSize(70, 80));
    // Cells before the 1st hold no day.
    EXPECT_EQ(Grid().CellAt(0).dayOfMonth, 0); // 1 October 2002 is a Tuesday
}

TEST_F(DiaryWindowTest, TheDayGridIsTheTableControlOfTheCellArea)
{
    m_diary->ShowMonth(2002, 10);
    CScrollTable* table = m_window->Grid();
    EXPECT_EQ(table->geometry(), QRect(QPoint(5, 64), QPoint(500, 548)));
    EXPECT_EQ(table->Columns(), 7);
    EXPECT_EQ(table->Rows(), 6);
    EXPECT_EQ(table->CellSize(), QSize(71, 81));
    EXPECT_FALSE(table->ScrollBar()->isVisible());
    EXPECT_EQ(table->ClientSize(), QSize(496, 485));
    // The wheel does not move a grid that fits.
    table->Scroll(CScrollTable::ScrollAction::Bottom);
    EXPECT_EQ(table->ScrollPosition(), 0);
    // The grid's own dotted lines: alternate pixels black and white along
    // each line between the cells, the outer edges without lines.
    const QImage& drawn = table->Render();
    ASSERT_EQ(drawn.size(), QSize(496, 485));
    for (int y : {0, 1, 2, 3, 250, 251})
        EXPECT_EQ(drawn.pixel(70, y), (y & 1) ? 0xFFFFFFFFu : 0xFF000000u) << y;
    for (int x : {0, 1, 300, 301})
        EXPECT_EQ(drawn.pixel(x, 80), (x & 1) ? 0xFFFFFFFFu : 0xFF000000u) << x;
    EXPECT_EQ(drawn.pixel(495, 40), 0xFFFFFFFFu);
    const auto hit = table->HitTest(71 * 3 + 10, 81 * 2 + 5);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->column, 3);
    EXPECT_EQ(hit->row, 2);
    EXPECT_FALSE(table->HitTest(496, 10).has_value());
}

TEST_F(DiaryWindowTest, ClicksOnKeptEmptyPastTodayAndFutureDays)
{
    KeepDay(20021003, "hello");
    m_diary->ShowMonth(2002, 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));

    // A kept day shows its Fennock in the calendar.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(3));
    ASSERT_NE(CFNKCalenderMessanger::Get().Current(), nullptr);
    EXPECT_EQ(CFNKCalenderMessanger::Get().Current()->GetID(), "20021003");
    EXPECT_TRUE(m_prompter.shown.empty());

    // Today, a future day and a cell outside the month do nothing.
    for (const QPoint& p : {CellPoint(15), CellPoint(28), CFNKDiaryTable::CellRect(0).center()})
        QTest::mouseClick(&Grid(), Qt::LeftButton, {}, p);
    EXPECT_TRUE(m_prompter.shown.empty());
    EXPECT_TRUE(m_openedPages->empty());

    // An empty past day asks 61230: Cancel forgets the target ...
    m_prompter.answers = {2};
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(7));
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_EQ(m_prompter.shown[0].id, fnk::ui::kMsgAskDivorovaruZar);
    EXPECT_EQ(m_diary->FreeTarget(), 0);
    EXPECT_TRUE(m_openedPages->empty());
    // ... OK opens the DIVOROVARU ZAR and remembers the day.
    m_prompter.answers = {1};
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(7));
    EXPECT_EQ(m_diary->FreeTarget(), 20021007);
    ASSERT_EQ(m_openedPages->size(), 1u);
    EXPECT_NE(m_openedPages->front().find("otc=code1"), std::string::npos);

    // The animation button of an empty day starts nothing.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(15, {5, 5}));
    EXPECT_FALSE(Grid().Animation().Active());
}

TEST_F(DiaryWindowTest, AnimationCountersBalloonAndClosing)
{
    const std::string longMessage =
        "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x82\xab\x82\xe5\x82\xa4\x82\xcd\x82\xc6\x82\xc4\x82\xe0"
        "\x82\xa2\x82\xa2\x82\xc4\x82\xf1\x82\xab\x82\xc5\x82\xb7\x82\xcb\x81\x42"; // こんにちは、きょうはとてもいいてんきですね。
    std::string message;
    for (int i = 0; i < 6; ++i)
        message += longMessage;
    KeepDay(20021003, message);
    SetSounds(true);
    m_diary->ShowMonth(2002, 10);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    CFNKSoundPlayer::Instance().ClearPlayed();

    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(3, {5, 5}));
    ASSERT_TRUE(Grid().Animation().Active());
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(), QStringList{CFNKSoundPlayer::kAnimationStart});
    Grid().grab();
    for (int tick = 0; tick < 15 && !Grid().Balloon()->isVisible(); ++tick) {
        Grid().TickAnimation();
        Grid().grab();
    }
    std::vector<int> opening;
    for (int h = 1; h <= 29; h += 2)
        opening.push_back(h);
    std::vector<int> drawn = Grid().DrawnCounters();
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_EQ(drawn, opening);

    // The balloon holds the message cut with an ellipsis, and closes on a click.
    CFNKDiaryMessageDlg* balloon = Grid().Balloon();
    ASSERT_TRUE(balloon->isVisible());
    EXPECT_TRUE(balloon->ShownText().endsWith(QStringLiteral("…")));
    EXPECT_TRUE(balloon->ShownText().startsWith(QStringLiteral("こんにちは")));
    const QPoint cellTop = Grid().mapToGlobal(CFNKDiaryTable::CellRect(CellOf(3)).topLeft());
    EXPECT_EQ(balloon->pos(), cellTop - QPoint(22, 59));
    QTest::mouseClick(balloon, Qt::LeftButton, {}, QPoint(50, 30));
    EXPECT_FALSE(balloon->isVisible());
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played().back(), CFNKSoundPlayer::kAnimationEnd);

    // Closing: 8, 6, 4, 2, then the thumbnail.
    const size_t before = Grid().DrawnCounters().size();
    Grid().grab();
    while (Grid().Animation().Active()) {
        Grid().TickAnimation();
        Grid().grab();
    }
    drawn.assign(Grid().DrawnCounters().begin() + static_cast<long>(before), Grid().DrawnCounters().end());
    drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
    EXPECT_EQ(drawn, (std::vector<int>{8, 6, 4, 2, 0}));

    // A click during an animation stops it; the same button starts it over.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(3, {5, 5}));
    Grid().TickAnimation();
    Grid().TickAnimation();
    EXPECT_EQ(Grid().Animation().Counter(), 5);
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(3, {5, 5}));
    EXPECT_EQ(Grid().Animation().Counter(), 1);
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(28));
    EXPECT_FALSE(Grid().Animation().Active());
}

TEST_F(DiaryWindowTest, DamagedDayPicturesLeaveAnEmptyCellAndTheRestOfTheMonth)
{
    KeepDay(20021003);
    KeepDay(20021004);
    // Cut the day file of the 3rd inside its pictures.
    const auto& index = CFNKCollection::Instance().Diary().Index();
    const std::string file = CFNKCollection::Instance().Diary().DayFilePath(index.at(20021003).serial);
    std::filesystem::resize_file(file, std::filesystem::file_size(file) - 200);
    m_diary->ShowMonth(2002, 10);
    EXPECT_EQ(Grid().CellAt(CellOf(3)).keptDay, 3);
    EXPECT_TRUE(Grid().CellAt(CellOf(3)).secondFrame.isNull());
    EXPECT_FALSE(Grid().CellAt(CellOf(4)).thumbnail.isNull());
    // Its animation button starts nothing.
    m_window->show();
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(3, {5, 5}));
    EXPECT_FALSE(Grid().Animation().Active());
}

namespace {

/// Picture A or B of a day as the real service draws it, then damaged.
class DamagingImageService : public CFNKImageService {
public:
    using Damage = std::function<std::string(std::string)>;
    explicit DamagingImageService(CFNKImageService& real) : m_real(real) {}
    void ConvertThumbnail(std::istream& movie, std::ostream& out) override { m_real.ConvertThumbnail(movie, out); }
    void RenderDayPicture(CFNKOutfit& outfit, std::ostream& out) override
    {
        std::ostringstream drawn(std::ios::binary);
        m_real.RenderDayPicture(outfit, drawn);
        out << (damageA ? damageA(drawn.str()) : drawn.str());
    }
    void RenderDayAnimation(CFNKOutfit& outfit, std::ostream& out) override
    {
        std::ostringstream drawn(std::ios::binary);
        m_real.RenderDayAnimation(outfit, drawn);
        out << (damageB ? damageB(drawn.str()) : drawn.str());
    }
    Damage damageA, damageB;

private:
    CFNKImageService& m_real;
};

void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return v;
}

/// A damage done to one BMP file image.
using BmpDamage = std::function<void(std::string&)>;

/// Applies a BMP damage to the second frame of picture B.
DamagingImageService::Damage SecondFrame(BmpDamage damage)
{
    return [damage](std::string b) {
        const size_t first = Get32(b, 0);
        std::string second = b.substr(8 + first);
        damage(second);
        Put32(b, 4, static_cast<uint32_t>(second.size()));
        return b.substr(0, 8 + first) + second;
    };
}

} // namespace

TEST_F(DiaryWindowTest, DamagedOrLyingDayPicturesShowAnEmptyCell)
{
    // BMP header fields: file size at 2, pixel offset at 10, width at 18,
    // height at 22, bits per pixel at 28.
    const std::vector<std::pair<std::string, BmpDamage>> bmpDamages = {
        {"cut inside the pixel rows", [](std::string& b) { b.resize(14 + 40 + 70 * 4 * 10); }},
        {"cut inside the information header", [](std::string& b) { b.resize(20); }},
        {"taller than its rows", [](std::string& b) { Put32(b, 22, 8000); }},
        {"wider than any picture", [](std::string& b) { Put32(b, 18, 0x7FFFFFFF); }},
        {"pixels after the end", [](std::string& b) { Put32(b, 10, 0xFFFFFF00u); }},
        {"an unknown depth", [](std::string& b) { b[28] = 7; }},
        {"not a BMP", [](std::string& b) { b.replace(0, 6, "GIF89a"); }},
    };
    DamagingImageService service(*m_images);
    CollectionEnvironment::SetImageService(&service);
    int day = 1;
    std::vector<std::pair<std::string, int>> thumbnailDays, frameDays;
    for (const auto& [what, damage] : bmpDamages) {
        service.damageA = [damage](std::string a) { damage(a); return a; };
        KeepDay(fnk::MakeDate(2002, 10, day));
        thumbnailDays.emplace_back("picture A " + what, day++);
        service.damageA = nullptr;
        service.damageB = SecondFrame(damage);
        KeepDay(fnk::MakeDate(2002, 10, day));
        frameDays.emplace_back("second frame " + what, day++);
        service.damageB = nullptr;
    }
    // Byte counts of picture B that promise more than it holds.
    for (const auto& [what, counts] : std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>>{
             {"first count past the end", {0x7FFFFFFF, 100}},
             {"counts whose sum wraps in 32 bits", {0xFFFFFFF0u, 0x20}},
             {"second count one byte too many", {0, 1}}}) {
        service.damageB = [counts](std::string b) {
            const uint32_t first = counts.first ? counts.first : Get32(b, 0);
            const uint32_t second = counts.first ? counts.second : Get32(b, 4) + counts.second;
            Put32(b, 0, first);
            Put32(b, 4, second);
            return b;
        };
        KeepDay(fnk::MakeDate(2002, 10, day));
        frameDays.emplace_back("picture B " + what, day++);
        service.damageB = nullptr;
    }
    const int intact = day;
    KeepDay(fnk::MakeDate(2002, 10, intact));
    CollectionEnvironment::SetImageService(m_images.get());

    m_diary->ShowMonth(2002, 10);
    m_window->show();
    const QImage& drawn = Grid().Render();
    auto inkIn = [&](int d) {
        // Pixels of the cell's picture area that are not white.
        const QRect r = CFNKDiaryTable::CellRect(CellOf(d)).adjusted(21, 21, -2, -2);
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += drawn.pixel(x, y) != 0xFFFFFFFFu;
        return ink;
    };
    for (const auto& [what, d] : thumbnailDays) {
        const auto& cell = Grid().CellAt(CellOf(d));
        EXPECT_EQ(cell.keptDay, d) << what;
        EXPECT_TRUE(cell.thumbnail.isNull()) << what;
        EXPECT_FALSE(cell.firstFrame.isNull()) << what;
        EXPECT_EQ(inkIn(d), 0) << what;
    }
    for (const auto& [what, d] : frameDays) {
        const auto& cell = Grid().CellAt(CellOf(d));
        EXPECT_EQ(cell.keptDay, d) << what;
        EXPECT_FALSE(cell.thumbnail.isNull()) << what;
        EXPECT_TRUE(cell.firstFrame.isNull() && cell.secondFrame.isNull()) << what;
        // Its animation button starts nothing; a click beside it still shows the day.
        QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(d, {5, 5}));
        EXPECT_FALSE(Grid().Animation().Active()) << what;
    }
    const auto& whole = Grid().CellAt(CellOf(intact));
    EXPECT_EQ(whole.thumbnail.size(), QSize(70, 80));
    EXPECT_EQ(whole.firstFrame.size(), QSize(70, 80));
    EXPECT_EQ(whole.secondFrame.size(), QSize(70, 80));
    EXPECT_GT(inkIn(intact), 200);
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, CellPoint(thumbnailDays.front().second));
    ASSERT_NE(CFNKCalenderMessanger::Get().Current(), nullptr);
    EXPECT_EQ(CFNKCalenderMessanger::Get().Current()->GetID(), "20021001");
}

namespace {

/// A page picture whose every pixel tells where it lies.
QImage CoordinatePage()
{
    QImage page(500, 536, QImage::Format_RGB32);
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            page.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, 0x80 | (x >> 8) | (y >> 8) << 1));
    return page;
}

/// Whether the drawn grid holds the page's pixels of `source` at `at`.
bool ShowsPage(const QImage& drawn, const QImage& page, QPoint at, QRect source)
{
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            if (drawn.pixel(at.x() + x, at.y() + y) != page.pixel(source.x() + x, source.y() + y))
                return false;
    return true;
}

bool DottedDown(const QImage& drawn, int x, int top, int bottom)
{
    for (int y = top; y < bottom; ++y)
        if (drawn.pixel(x, y) != ((y & 1) ? 0xFFFFFFFFu : 0xFF000000u))
            return false;
    return true;
}

} // namespace

TEST(DiaryTableLastRow, ThePrimaryEditionShowsThePageFromTheSecondCellOn)
{
    struct Case {
        const char* what;
        bool primary;
        int year, month;
        int days[7];   ///< day of the month held by cells 35 to 41
    };
    // 1 March 2002 is a Friday (day 31 in cell 35); 1 March 2003 a Saturday
    // (days 30 and 31 in cells 35 and 36).
    const Case cases[] = {
        {"primary, March 2002", true, 2002, 3, {31, 0, 0, 0, 0, 0, 0}},
        {"primary, March 2003", true, 2003, 3, {30, 0, 0, 0, 0, 0, 0}},
        {"partner, March 2003", false, 2003, 3, {30, 31, 0, 0, 0, 0, 0}},
        {"partner, March 2002", false, 2002, 3, {31, 0, 0, 0, 0, 0, 0}},
    };
    const QImage page = CoordinatePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CFNKDiaryTable grid;
        grid.Create(QRect(QPoint(5, 64), QPoint(500, 548)), 0);
        grid.SetGrid(7, 6, QSize(71, 81), false);
        grid.ClearMonth(c.year, c.month, 20030401, c.primary);
        grid.SetPage(page);
        grid.show();
        // Days and page cells of the last row; the rows above are days as usual.
        for (int column = 0; column < 7; ++column) {
            const int index = 35 + column;
            EXPECT_EQ(grid.CellAt(index).dayOfMonth, c.days[column]) << column;
            EXPECT_EQ(grid.CellAt(index).past, c.days[column] != 0) << column;
            EXPECT_EQ(grid.IsPageCell(index), c.primary && column >= 1) << column;
        }
        EXPECT_EQ(grid.CellAt(fnk::DiaryCellIndex(c.year, c.month, 1)).dayOfMonth, 1);
        EXPECT_FALSE(grid.IsPageCell(34));

        const QImage drawn = grid.Render();
        for (int column = 0; column < 7; ++column) {
            const QPoint at(column * 71, 5 * 81);
            const QPoint source(column * 71 + 5, 5 * 81 + 48);
            if (c.primary && column >= 1) {
                // Copied whole: 71 x 80 visible, the page ending two pixels
                // short of the last cell (white beyond it).
                const int width = column == 6 ? 69 : 71;
                EXPECT_TRUE(ShowsPage(drawn, page, at, QRect(source, QSize(width, 80)))) << column;
                if (column == 6) {
                    EXPECT_EQ(drawn.pixel(at.x() + 69, at.y() + 40), 0xFFFFFFFFu);
                }
            } else {
                // The 20 x 20 day number, and nothing of the page beside it.
                EXPECT_TRUE(ShowsPage(drawn, page, at, QRect(source, QSize(20, 20)))) << column;
                EXPECT_FALSE(ShowsPage(drawn, page, at + QPoint(50, 30), QRect(source + QPoint(50, 30), QSize(1, 1))))
                    << column;
            }
        }
        // Lines: the one closing the first column runs to the bottom; in the
        // primary edition the others stop above the last row.
        EXPECT_TRUE(DottedDown(drawn, 70, 0, 485));
        for (int i = 2; i < 7; ++i) {
            EXPECT_TRUE(DottedDown(drawn, i * 71 - 1, 0, 405)) << i;
            EXPECT_EQ(DottedDown(drawn, i * 71 - 1, 405, 485), !c.primary) << i;
        }

        // A click on a page cell reports nothing; a past day in the last row is a day.
        QSignalSpy clicks(&grid, &CFNKDiaryTable::DayClicked);
        for (int column = 0; column < 7; ++column)
            QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(column * 71 + 40, 5 * 81 + 50));
        QList<int> reported;
        for (const QList<QVariant>& click : clicks) {
            EXPECT_EQ(click.at(0).toInt(), 0);
            reported.push_back(click.at(1).toInt());
        }
        QList<int> expected;
        for (int day : c.days)
            if (day != 0)
                expected.push_back(day);
        EXPECT_EQ(reported, expected);
    }
}

TEST_F(DiaryWindowTest, TheWindowTellsTheGridItsEdition)
{
    m_diary->ShowMonth(2002, 10);
    EXPECT_FALSE(Grid().IsPageCell(36));
    std::ofstream(Root() / "fennock.const") << "AppliKind=01\n";
    ASSERT_TRUE(CFNKEdition::Get().IsPrimary());
    m_diary->ShowMonth(2002, 3);
    EXPECT_TRUE(Grid().IsPageCell(36));
    EXPECT_FALSE(Grid().IsPageCell(35));
    EXPECT_EQ(Grid().CellAt(35).dayOfMonth, 31);
}

TEST_F(DiaryWindowTest, TabsAskTheControllerAndPlayTheirSound)
{
    SetSounds(true);
    m_diary->ShowMonth(2002, 10);
    CFNKSoundPlayer::Instance().ClearPlayed();
    // The tab already selected: nothing.
    EXPECT_FALSE(m_window->ClickTab(6));
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().isEmpty());
    // Another month of the period.
    QTest::mouseClick(m_window->Tabs()->TabButton(9), Qt::LeftButton);
    EXPECT_EQ(m_window->SelectedMonth(), fnk::MonthNumber(2003, 1));
    EXPECT_EQ(m_window->CurrentTab(), 9);
    EXPECT_EQ(m_window->Tabs()->CurrentIndex(), 9);
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(), QStringList{CFNKSoundPlayer::kTab});
    // Months outside the period are disabled.
    m_window->OnAvailableMonths({10, 11});
    EXPECT_TRUE(m_window->TabEnabled(10));
    EXPECT_FALSE(m_window->TabEnabled(3));
    EXPECT_FALSE(m_window->ClickTab(3));
}

TEST_F(DiaryWindowTest, ACompletedMonthIsCongratulated)
{
    SetSounds(true);
    m_diary->ShowMonth(2002, 10);
    for (int day = 1; day <= 31; ++day)
        KeepDay(fnk::MakeDate(2002, 10, day));
    CFNKSoundPlayer::Instance().ClearPlayed();
    CFNKCalenderMessanger::Get().OpenDiary();
    ASSERT_NE(m_window->Congratulations(), nullptr);
    EXPECT_TRUE(m_window->Congratulations()->isVisible());
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().contains(CFNKSoundPlayer::kCongratulations));
    QTest::mouseClick(m_window->Congratulations(), Qt::LeftButton);
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(m_window->Congratulations(), nullptr);
}

TEST_F(DiaryWindowTest, TheClosetControllersShowAndHideLeaveTheDiaryAlone)
{
    m_diary->ShowMonth(2002, 10);
    ASSERT_TRUE(m_window->isVisible());
    m_closet->Close();
    EXPECT_TRUE(m_window->isVisible());
    m_diary->Close();
    EXPECT_FALSE(m_window->isVisible());
    m_closet->Show();
    EXPECT_FALSE(m_window->isVisible());
}
