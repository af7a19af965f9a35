// The closet window over a real logic world: double-clicks in a category
// and in the trash, the Trash button, the tabs that the controller
// confirms, the trash's look and the window's shape.

#include "WindowWorld.h"

#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKClosetTable.h"
#include "CFNKSoundPlayer.h"
#include "CImageButton.h"
#include "CImageTab.h"
#include "CImageToggleButton.h"
#include "CalendarSheet.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "logic/CFNKCalenderMessanger.h"

#include <QTest>

using namespace windowtest;
using fnk::ui::CFNKCalendarDlg;
using fnk::ui::CFNKClosetDlg;

namespace {

class ClosetWindowTest : public WindowWorld {
protected:
    void SetUp() override
    {
        WindowWorld::SetUp();
        // The closet holds the shirt (category 1) and two pairs of glasses
        // (category 7); the day shown in the calendar wears the shirt.
        KeepDay(20021003);
        CFNKCollection::Instance().SaveCharacter(
            *CFNKCalenderMessanger::ReadCharacter(WritePackage("20021004", {kGlassesId})));
        CFNKCollection::Instance().SaveCharacter(
            *CFNKCalenderMessanger::ReadCharacter(WritePackage("20021005", {kGogglesId})));
        m_calendar = std::make_unique<CFNKCalendarDlg>(m_paths, nullptr);
        m_window = std::make_unique<CFNKClosetDlg>();
        // As at start-up: every window observes every logic object.
        for (CFNKSubject* subject : {static_cast<CFNKSubject*>(&CFNKCalenderMessanger::Get()),
                                     static_cast<CFNKSubject*>(m_diary.get()), static_cast<CFNKSubject*>(m_closet.get())}) {
            subject->AddObserver(m_calendar.get());
            subject->AddObserver(m_window.get());
        }
        CFNKCalenderMessanger::Get().ShowDay(2002, 10, 3);
        m_closet->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void TearDown() override
    {
        m_window.reset();
        m_calendar.reset();
        WindowWorld::TearDown();
    }

    CFNKClosetTable& Grid() { return *m_window->Grid(); }
    QPoint Cell(int n) { return Grid().CellRect((n - 1) % 5, (n - 1) / 5).center(); }
    void ClickTab(int tab) { QTest::mouseClick(m_window->Tabs()->TabButton(tab), Qt::LeftButton); }
    std::vector<int32_t> Worn() { return CFNKCalenderMessanger::Get().Current()->GetOutfit().ItemIds(); }

    std::unique_ptr<CFNKCalendarDlg> m_calendar;
    std::unique_ptr<CFNKClosetDlg> m_window;
};

} // namespace

TEST_F(ClosetWindowTest, DoubleClickDressesExactlyThatItemAndTheCalendarShowsIt)
{
    ClickTab(7);
    ASSERT_EQ(m_window->Category(), 7);
    ASSERT_EQ(Grid().Items(), (std::vector<int32_t>{kGlassesId, kGogglesId}));
    const int shown = m_calendar->MovieCounter();
    // Both selected, the second double-clicked: only the second goes on.
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Cell(1));
    QTest::mouseClick(&Grid(), Qt::LeftButton, Qt::ControlModifier, Cell(2));
    QTest::mouseDClick(&Grid(), Qt::LeftButton, Qt::ControlModifier, Cell(2));
    EXPECT_EQ(Worn(), (std::vector<int32_t>{kBodyId, kShirtId, kGogglesId}));
    EXPECT_GT(m_calendar->MovieCounter(), shown); // the new dressing shows at once
    // Double-clicking below the last item does nothing.
    QTest::mouseDClick(&Grid(), Qt::LeftButton, {}, Cell(4));
    EXPECT_EQ(Worn(), (std::vector<int32_t>{kBodyId, kShirtId, kGogglesId}));
}

TEST_F(ClosetWindowTest, TrashAndTakingOutWithTheirSounds)
{
    SetSounds(true);
    ClickTab(7);
    CFNKSoundPlayer::Instance().ClearPlayed();
    // Nothing selected: nothing moves and nothing sounds.
    QTest::mouseClick(m_window->TrashButton(), Qt::LeftButton);
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().isEmpty());
    EXPECT_EQ(Grid().Items().size(), 2u);

    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Cell(1));
    QTest::mouseClick(&Grid(), Qt::LeftButton, Qt::ShiftModifier, Cell(2));
    QTest::mouseClick(m_window->TrashButton(), Qt::LeftButton);
    EXPECT_TRUE(Grid().Items().empty());
    EXPECT_TRUE(Grid().Selection().empty());
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(), QStringList{CFNKSoundPlayer::kTrashIn});

    // The trash: grey, no Trash button, both items there.
    ClickTab(8);
    EXPECT_EQ(m_window->Category(), 8);
    EXPECT_EQ(m_window->SheetColour(), fnk::ui::TrashColour());
    m_window->repaint();
    EXPECT_FALSE(m_window->TrashButton()->isVisible());
    ASSERT_EQ(Grid().Items().size(), 2u);
    // Double-clicking with both selected takes both out, each once.
    CFNKSoundPlayer::Instance().ClearPlayed();
    QTest::mouseClick(&Grid(), Qt::LeftButton, {}, Cell(1));
    QTest::mouseClick(&Grid(), Qt::LeftButton, Qt::ControlModifier, Cell(2));
    QTest::mouseDClick(&Grid(), Qt::LeftButton, Qt::ControlModifier, Cell(2));
    EXPECT_TRUE(Grid().Items().empty());
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(), QStringList{CFNKSoundPlayer::kTrashOut});
    ClickTab(7);
    EXPECT_EQ(Grid().Items().size(), 2u);
    EXPECT_TRUE(m_window->TrashButton()->isVisible());
}

TEST_F(ClosetWindowTest, TabsChangeOnlyThroughTheController)
{
    SetSounds(true);
    CFNKSoundPlayer::Instance().ClearPlayed();
    // The tab already selected: no sound, nothing asked.
    ClickTab(0);
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().isEmpty());
    ClickTab(1);
    EXPECT_EQ(m_window->Category(), 1);
    EXPECT_EQ(m_window->Tabs()->CurrentIndex(), 1);
    EXPECT_EQ(m_closet->CurrentCategory(), 1);
    EXPECT_EQ(Grid().Items(), std::vector<int32_t>{kShirtId});
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(), QStringList{CFNKSoundPlayer::kTab});
    // The controller selecting a category itself plays no tab sound.
    CFNKSoundPlayer::Instance().ClearPlayed();
    m_closet->SelectCategory(7);
    EXPECT_EQ(m_window->Tabs()->CurrentIndex(), 7);
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().isEmpty());
    EXPECT_EQ(m_window->SheetColour(), fnk::ui::MonthColour(10));
}

TEST_F(ClosetWindowTest, ShapeFollowsTheTabsWithAShadow)
{
    const QRegion shape = m_window->Shape();
    EXPECT_TRUE(shape.contains(QPoint(2, 2)));         // the first tab
    EXPECT_TRUE(shape.contains(QPoint(581, 555)));     // the body's corner
    EXPECT_TRUE(shape.contains(QPoint(582, 300)));     // shadow right ...
    EXPECT_TRUE(shape.contains(QPoint(300, 556)));     // ... and below
    EXPECT_FALSE(shape.contains(QPoint(1, 556)));      // the shadow starts 3 pixels in
    EXPECT_FALSE(shape.contains(QPoint(583, 300)));
    // The closet and the diary keep to their own controllers.
    m_diary->Close();
    EXPECT_TRUE(m_window->isVisible());
    m_closet->Close();
    EXPECT_FALSE(m_window->isVisible());
}
