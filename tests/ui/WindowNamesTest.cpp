// What window lists, screen readers and the whole-program tests go by: the
// calendar, closet, diary, save-date dialog and balloon each carry a title,
// and every picture button in them a name.

#include "WindowWorld.h"

#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKDiaryDlg.h"
#include "CFNKDiaryMessageDlg.h"
#include "CFNKSaveDateDlg.h"
#include "CImageButton.h"
#include "CImageToggleButton.h"

using namespace windowtest;

namespace {

class WindowNamesTest : public WindowWorld {};

} // namespace

TEST_F(WindowNamesTest, EveryWindowHasATitleAndEveryPictureButtonAName)
{
    fnk::ui::CFNKCalendarDlg calendar(m_paths, nullptr);
    fnk::ui::CFNKClosetDlg closet;
    fnk::ui::CFNKDiaryDlg diary;
    CFNKDiaryMessageDlg balloon;
    CFNKSaveDateDlg saveDate(true, fnk::ui::SaveDateChoice::Selection{});
    const QWidget* windows[] = {&calendar, &closet, &diary, &balloon, &saveDate};
    for (const QWidget* window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_TRUE(window->isWindow());
        EXPECT_FALSE(window->windowTitle().trimmed().isEmpty());
        int buttons = 0;
        for (const CImageButton* button : window->findChildren<CImageButton*>()) {
            ++buttons;
            EXPECT_FALSE(button->accessibleName().trimmed().isEmpty()) << button->objectName().toStdString();
        }
        for (const CImageToggleButton* button : window->findChildren<CImageToggleButton*>()) {
            ++buttons;
            EXPECT_FALSE(button->accessibleName().trimmed().isEmpty()) << button->objectName().toStdString();
        }
        if (window != &balloon)
            EXPECT_GT(buttons, 0);
    }
}
