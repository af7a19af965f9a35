// The road of a day through the three windows together, as the program
// wires them (every window observing every logic object): the downloaded
// package shows in the calendar, SAVE keeps it and the diary shows its
// thumbnail on today's cell, the closet dresses it and the calendar shows
// the new dressing, the trade file is written, and a fresh start opens it.

#include "WindowWorld.h"

#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKClosetTable.h"
#include "CFNKDiaryDlg.h"
#include "CFNKDiaryTable.h"
#include "CImageButton.h"
#include "CImageTab.h"
#include "CImageToggleButton.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKController.h"
#include "logic/CalendarMath.h"

#include <QTest>

#include <filesystem>

using namespace windowtest;
using namespace fnk::ui;

namespace {

class WindowRoadTest : public WindowWorld {
protected:
    void Wire()
    {
        m_calendar = std::make_unique<CFNKCalendarDlg>(m_paths, nullptr);
        m_diaryWindow = std::make_unique<CFNKDiaryDlg>();
        m_closetWindow = std::make_unique<CFNKClosetDlg>();
        for (CFNKSubject* subject :
             {static_cast<CFNKSubject*>(&CFNKCalenderMessanger::Get()), static_cast<CFNKSubject*>(&CFNKController::Get()),
              static_cast<CFNKSubject*>(m_diary.get()), static_cast<CFNKSubject*>(m_closet.get())}) {
            subject->AddObserver(m_calendar.get());
            subject->AddObserver(m_diaryWindow.get());
            subject->AddObserver(m_closetWindow.get());
        }
    }
    void TearDown() override
    {
        m_closetWindow.reset();
        m_diaryWindow.reset();
        m_calendar.reset();
        WindowWorld::TearDown();
    }

    std::unique_ptr<CFNKCalendarDlg> m_calendar;
    std::unique_ptr<CFNKDiaryDlg> m_diaryWindow;
    std::unique_ptr<CFNKClosetDlg> m_closetWindow;
};

} // namespace

TEST_F(WindowRoadTest, TodaysFennockIsShownKeptDressedAndMailed)
{
    // The closet already holds glasses from an earlier day.
    CFNKCollection::Instance().SaveCharacter(
        *CFNKCalenderMessanger::ReadCharacter(WritePackage("20021001", {kGlassesId})));
    Wire();

    // Today's package arrives (15 October 2002): the calendar comes up by
    // itself and plays it.
    ASSERT_FALSE(m_calendar->isVisible());
    CFNKController::Get().OnDailyDataDownloaded(WritePackage("20021015", {kShirtId}, "good morning"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_calendar.get()));
    ASSERT_TRUE(m_calendar->FennockShown());
    EXPECT_TRUE(std::filesystem::is_regular_file(m_calendar->MoviePath().toStdString()));

    // SAVE: the diary opens on October with today's thumbnail.
    QTest::mouseClick(m_calendar->SaveButton(), Qt::LeftButton);
    ASSERT_TRUE(m_diaryWindow->isVisible());
    EXPECT_EQ(m_diaryWindow->SelectedMonth(), fnk::MonthNumber(2002, 10));
    const auto& today = m_diaryWindow->Grid()->CellAt(fnk::DiaryCellIndex(2002, 10, 15));
    EXPECT_EQ(today.keptDay, 15);
    EXPECT_FALSE(today.thumbnail.isNull());

    // The figure opens the closet; the glasses go on and show at once.
    QTest::mouseClick(m_calendar.get(), Qt::LeftButton, {}, QPoint(94, 190));
    ASSERT_TRUE(m_closetWindow->isVisible());
    QTest::mouseClick(m_closetWindow->Tabs()->TabButton(7), Qt::LeftButton);
    ASSERT_EQ(m_closetWindow->Grid()->Items(), std::vector<int32_t>{kGlassesId});
    const int shown = m_calendar->MovieCounter();
    QTest::mouseDClick(m_closetWindow->Grid(), Qt::LeftButton, {},
                       m_closetWindow->Grid()->CellRect(0, 0).center());
    EXPECT_GT(m_calendar->MovieCounter(), shown);
    EXPECT_TRUE(CFNKCalenderMessanger::Get().Current()->GetOutfit().Contains(kGlassesId));

    // Mailed: the trade file carries the dressing.
    m_calendar->RunMenuCommand(CFNKCalendarDlg::kMenuSendByMail);
    const std::string trade = m_paths.tradeFile;
    ASSERT_TRUE(std::filesystem::is_regular_file(trade));

    // A fresh start of the windows opens it.
    TearDown();
    SetUp();
    Wire();
    m_prompter.tradeFile = QString::fromStdString(trade);
    m_calendar->ChooseTradeFile();
    ASSERT_TRUE(m_calendar->FennockShown());
    EXPECT_TRUE(m_calendar->isVisible());
    const CFNKCharacter* opened = CFNKCalenderMessanger::Get().Current();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetID(), "20021015");
    EXPECT_TRUE(opened->GetOutfit().Contains(kGlassesId));
    EXPECT_FALSE(m_prompter.texts.empty()); // its message shows
}
