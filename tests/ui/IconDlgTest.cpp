/*
 * Tests the icon window, the icon selection dialog and the about box against TestPicture, an
 * in-memory picture library, and a settings file in a temporary directory. The fixture creates one
 * offscreen QApplication per process. It creates the settings in SetUp and destroys them in
 * TearDown, so each test starts from fresh settings. The services route picture lookups to
 * TestPicture and record each message id in `messages` instead of showing a dialog. Each test then
 * drives a window through commands, the mouse, keys or Dispatch, and checks its shape, position,
 * menu, settings writes and queued messages.
 */
#include "CFNKAboutDlg.h"
#include "CFNKIconDlg.h"
#include "CFNKIconSelectDlg.h"
#include "IconPictures.h"

#include "data/CFNKSettings.h"

#include "TempDir.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace fnk::ui;

/// Pictures of a test library: icon i's mask is a (30 + i) x 34 block whose
/// left column is white, its pictures are plain colours; the about box's
/// outline leaves its right half white.
QImage TestPicture(int id)
{
    // Ids 537 to 572 are 36 pictures, three per icon for 12 icons. The quotient by 3 gives the
    // icon and the remainder gives the kind. For example, id 545 gives 8, which is icon 2 and kind
    // 2, a blue 32 x 34 picture.
    if (id >= 537 && id < 537 + 36) {
        const int icon = (id - 537) / 3;
        const int kind = (id - 537) % 3;
        // The width grows by one per icon, from 30 for icon 0 to 41 for icon 11, so the tests can
        // tell icons apart by the size of the window shape.
        QImage image(30 + icon, 34, QImage::Format_RGB32);
        image.fill(kind == 0 ? Qt::black : kind == 1 ? Qt::red : Qt::blue);
        // Kind 0 is the mask: black with a white left column, so the shape tests can check that
        // white stays outside the window.
        if (kind == 0)
            for (int y = 0; y < image.height(); ++y)
                image.setPixel(0, y, qRgb(255, 255, 255));
        return image;
    }
    // The about test expects 103 for the primary edition and 101 for the other. Both are 200 x
    // 100, the size the about box takes.
    if (id == 101 || id == 103) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(id == 101 ? Qt::green : Qt::yellow);
        return image;
    }
    // The outline has a black left half and a white right half, so the about box's mask must hold
    // (50, 50) and not (150, 50).
    if (id == 104) {
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter(&image).fillRect(100, 0, 100, 100, Qt::white);
        return image;
    }
    // Any other id gives a null image.
    return {};
}

class IconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A QApplication must exist before any widget. Only one may exist per process, so it is
        // made on the first SetUp and kept. argc and argv are static because QApplication keeps
        // references to them. The offscreen platform is set before construction, so no display is
        // needed.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_ui";
            static char* argv[] = {name, nullptr};
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        // `dir` is a member and is built before SetUp runs, so its path exists here. TearDown's
        // Destroy lets the next test's Create start from an empty file.
        CFNKSettings::Create(dir.Path() / "fennock.ini");
        services.picture = &TestPicture;
        // Message ids are collected in call order, so tests can compare whole sequences.
        services.showMessage = [this](int id) { messages.push_back(id); };
    }
    void TearDown() override { CFNKSettings::Destroy(); }

    // Menu commands are identified by the integer in each action's data. Find returns the first
    // match, or nullptr when the menu lacks the id.
    static QAction* Find(QMenu* menu, int id)
    {
        for (QAction* a : menu->actions())
            if (a->data().toInt() == id)
                return a;
        return nullptr;
    }

    TempDir dir;
    IconWindowServices services;
    std::vector<int> messages;
};

TEST_F(IconTest, ShapeIsTheMaskJoinedWithTheLabelStrip)
{
    // Icon 2's mask is 32 wide and the window is 50 wide, so the mask sits at (50 - 32) / 2 = 9.
    // Its white column lands on x 9 and its last column on 9 + 31 = 40.
    CFNKSettings::Get().WriteIconId(2); // mask 32 x 34 -> offset 9
    CFNKIconDlg icon(services);
    EXPECT_EQ(icon.windowTitle(), QStringLiteral("Vantrelle 2002"));
    EXPECT_EQ(icon.size(), QSize(50, 48));
    EXPECT_EQ(icon.IconId(), 2);
    const QRegion shape = icon.mask();
    EXPECT_FALSE(shape.contains(QPoint(9, 10))) << "the white column of the mask is outside";
    EXPECT_TRUE(shape.contains(QPoint(10, 10)));
    EXPECT_TRUE(shape.contains(QPoint(40, 33)));
    EXPECT_FALSE(shape.contains(QPoint(41, 10)));
    EXPECT_FALSE(shape.contains(QPoint(2, 10)));
    // Below the 34-row mask, the label strip covers the full 50-pixel width down to row 47.
    EXPECT_TRUE(shape.contains(QPoint(0, 35)));
    EXPECT_TRUE(shape.contains(QPoint(49, 47)));
    // For icon 11, (50 - 41) / 2 = 4.5 truncates to 4, so the white column is x 4 and the first
    // opaque column is x 5.
    icon.SetIcon(11); // 41 wide -> offset 4
    EXPECT_TRUE(icon.mask().contains(QPoint(5, 0)));
    EXPECT_FALSE(icon.mask().contains(QPoint(4, 0)));
}

TEST_F(IconTest, FreshSettingsPlaceItSixtyFourPixelsInsideTheWorkArea)
{
    CFNKSettings::Get().SetWorkAreaSource([] { return WorkArea{800, 600}; });
    CFNKIconDlg icon(services);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The offset comes from the 800 x 600 work area source, 64 in from its right and bottom edges.
    // The base is the real screen's top-left.
    EXPECT_EQ(icon.pos(), area.topLeft() + QPoint(800 - 64, 600 - 64));
}

TEST_F(IconTest, MenuEnablingCheckMarkAndSoundText)
{
    CFNKIconDlg icon(services);
    // These writes come after the window is built. The menu still reflects them, so BuildMenu
    // reads the settings when it is called.
    CFNKSettings::Get().WriteSound(1);
    CFNKSettings::Get().WriteFrontDisplay(1);
    // The caller owns the menu that BuildMenu returns.
    std::unique_ptr<QMenu> menu(icon.BuildMenu());
    const int ids[] = {32771, 32786, 32772, 32794, 32779, 32780, 32781, 32783, 32785, 32782, 57664, 57665};
    for (int id : ids)
        EXPECT_NE(Find(menu.get(), id), nullptr) << id;
    // With sound on, the sound item offers to turn it off. With front display 1, item 32786 is
    // checked.
    EXPECT_EQ(Find(menu.get(), 32794)->text(), QStringLiteral("サウンドをOFFにする"));
    EXPECT_TRUE(Find(menu.get(), 32786)->isChecked());
    EXPECT_FALSE(Find(menu.get(), 32779)->isEnabled()) << "no Free package is kept";
    EXPECT_EQ(Find(menu.get(), 57665)->text(), QStringLiteral("アプリケーションの終了(&X)"));

    // The sound command flips the stored setting from 1 to 0.
    icon.RunCommand(CFNKIconDlg::kMenuSound);
    bool sound = true;
    CFNKSettings::Get().ReadSound(sound);
    EXPECT_FALSE(sound);
    CFNKSettings::Get().WriteFrontDisplay(0);
    // A fresh menu is built to see the new settings, because the old menu's texts are fixed when
    // it is built.
    menu.reset(icon.BuildMenu());
    EXPECT_EQ(Find(menu.get(), 32794)->text(), QStringLiteral("サウンドをONにする"));
    EXPECT_FALSE(Find(menu.get(), 32786)->isChecked());
}

TEST_F(IconTest, FrontDisplayTwiceRestoresTheFirstState)
{
    CFNKIconDlg icon(services);
    icon.show();
    int front = -1;
    CFNKSettings::Get().ReadFrontDisplay(front);
    // Fresh settings keep the window in front.
    ASSERT_EQ(front, 1);
    EXPECT_TRUE(icon.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    icon.RunCommand(CFNKIconDlg::kMenuFront);
    CFNKSettings::Get().ReadFrontDisplay(front);
    EXPECT_EQ(front, 0);
    EXPECT_FALSE(icon.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // In Qt, changing window flags hides a shown widget. The visibility checks confirm that the
    // command shows the window again.
    EXPECT_TRUE(icon.isVisible());
    icon.RunCommand(CFNKIconDlg::kMenuFront);
    CFNKSettings::Get().ReadFrontDisplay(front);
    EXPECT_EQ(front, 1);
    EXPECT_TRUE(icon.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(icon.isVisible());
}

TEST_F(IconTest, DoubleClickOpensTodayOnceAndFailuresShow61212)
{
    int opened = 0;
    CFNKIconDlg* self = nullptr;
    // The callback opens Today again while the first opening is still running. The count of 1
    // proves that the nested call is ignored.
    services.showToday = [&] {
        ++opened;
        self->OpenToday(); // a second opening while one runs does nothing
    };
    CFNKIconDlg icon(services);
    self = &icon;
    icon.show();
    // With the default icon 0, the mask starts at x 10, so (25, 20) is inside the shape.
    QTest::mouseDClick(&icon, Qt::LeftButton, {}, QPoint(25, 20));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor is gone";

    self = nullptr;
    // The immediately invoked lambda copies the fixture's services and replaces only showToday
    // with one that throws.
    CFNKIconDlg failing([&] {
        IconWindowServices s = services;
        s.showToday = [] { throw std::runtime_error("no package"); };
        return s;
    }());
    failing.OpenToday();
    // The failure message is posted to the event loop, so it reaches `messages` only after events
    // are processed. The wait cursor must be gone even on the failing path.
    QApplication::processEvents();
    EXPECT_EQ(messages, std::vector<int>{61212});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(IconTest, LabelShowsDayAndEnglishMonth)
{
    std::tm date{};
    // tm_mon counts from 0, so 11 is December and 1 is February. The day is written without
    // padding.
    date.tm_mday = 6;
    date.tm_mon = 11;
    EXPECT_EQ(IconDateLabel(date), "6 DEC");
    date.tm_mday = 28;
    date.tm_mon = 1;
    EXPECT_EQ(IconDateLabel(date), "28 FEB");
    CFNKIconDlg icon(services);
    icon.show();
    const QImage drawn = icon.grab().toImage();
    // Setting the variable saves the drawn window to that path for inspection by eye. The test
    // itself does not depend on it.
    if (const char* out = std::getenv("VANTRELLE_ICON_PNG"))
        drawn.save(out);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The window's label must match the label built from today's local date.
    EXPECT_EQ(icon.LabelText().toStdString(), IconDateLabel(local));
    // Enter and Escape leave the window open.
    QTest::keyClick(&icon, Qt::Key_Escape);
    QTest::keyClick(&icon, Qt::Key_Return);
    EXPECT_TRUE(icon.isVisible());
}

TEST_F(IconTest, ControllerFailuresBecomeMessagesOnTheUserInterfaceThread)
{
    CFNKIconDlg icon(services);
    // The notification is marked handled at once, but its message is not shown inside Dispatch.
    icon.Dispatch(60501, nullptr);
    EXPECT_TRUE(icon.GetHandled());
    // A notification sent from another thread must also end up as a message on the user interface
    // thread.
    std::thread worker([&] { icon.Dispatch(60521, nullptr); });
    worker.join();
    icon.Dispatch(60511, nullptr);
    EXPECT_TRUE(messages.empty()) << "shown from the event loop, not inside Notify";
    QApplication::processEvents();
    // The expected messages come in the order of the three Dispatch calls, including the one from
    // the worker thread.
    EXPECT_EQ(messages, (std::vector<int>{61219, 61218, 61216}));
}

TEST_F(IconTest, IconSelectionLaysOutTwelveButtonsAndCloseWritesTheChoice)
{
    // The second argument is the icon that is highlighted at first.
    CFNKIconSelectDlg dialog(&TestPicture, 5);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("アイコンの選択"));
    for (int i = 0; i < 12; ++i) {
        // The buttons form 4 columns by 3 rows with a 44-pixel pitch. Button 10 sits at column 2,
        // row 2: (18 + 88, 33 + 88) = (106, 121).
        EXPECT_EQ(dialog.IconButton(i)->pos(), QPoint(18 + 44 * (i % 4), 33 + 44 * (i / 4))) << i;
        EXPECT_FALSE(dialog.IconButton(i)->accessibleName().isEmpty());
        EXPECT_EQ(dialog.IsHighlighted(i), i == 5);
    }
    dialog.show();
    QTest::mouseClick(dialog.IconButton(10), Qt::LeftButton);
    EXPECT_EQ(dialog.Selection(), 10);
    EXPECT_TRUE(dialog.IsHighlighted(10));
    EXPECT_FALSE(dialog.IsHighlighted(5));
    int stored = -1;
    CFNKSettings::Get().ReadIconId(stored);
    // Fresh settings store 0, so any earlier write would show here.
    EXPECT_EQ(stored, 0) << "nothing is written before Close";
    QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    CFNKSettings::Get().ReadIconId(stored);
    EXPECT_EQ(stored, 10);
    // Close writes the selection and accepts the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(IconTest, AboutBoxShowsTheEditionsPictureAndClosesOnEnterOrEscape)
{
    for (const auto& [primary, picture, key] :
         {std::tuple{true, 103, Qt::Key_Return}, std::tuple{false, 101, Qt::Key_Escape}}) {
        CFNKAboutDlg about(&TestPicture, primary);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("バージョン情報"));
        EXPECT_EQ(about.PictureId(), picture);
        // The box takes the size of its picture, and its mask comes from outline 104, so the white
        // right half is outside.
        EXPECT_EQ(about.size(), QSize(200, 100));
        EXPECT_TRUE(about.mask().contains(QPoint(50, 50)));
        EXPECT_FALSE(about.mask().contains(QPoint(150, 50)));
        about.show();
        QTest::keyClick(&about, key);
        EXPECT_FALSE(about.isVisible());
    }
}

} // namespace
