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
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CalendarMath.h"

#include "CImageTab.h"
#include "CScrollTable.h"
#include <QScrollBar>
#include "CImageToggleButton.h"
#include <QTest>

#include <filesystem>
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
