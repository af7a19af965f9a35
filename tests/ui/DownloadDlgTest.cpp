/*
 * Checks that the download dialog has a fixed layout and centres itself on the primary screen when
 * shown. It also checks that it mirrors the bar values and status text it is given, and that the
 * cancel button and Escape reach the cancel handler while Enter does not. Messages go to the sink,
 * the wait cursor toggles the application override cursor, and HideProgress hides the window.
 */
#include "CFNKDownloadDlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using fnk::ui::CFNKDownloadDlg;

TEST(DownloadDlg, DrawsWhatTheNetworkDialogSaysAndCancels)
{
    // A QApplication is built only once per process, with the offscreen platform set before
    // construction so no display is needed; argc and argv are static because they must outlive the
    // application object.
    if (!QApplication::instance()) {
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    CFNKDownloadDlg dialog;
    int cancels = 0;
    std::vector<int> messages;
    dialog.SetCancelHandler([&] { ++cancels; });
    dialog.SetMessageSink([&](int id, const std::string&) { messages.push_back(id); });
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Vantrelle 2002 ダウンロード"));
    EXPECT_EQ(dialog.size(), QSize(260, 105));
    EXPECT_EQ(dialog.Bar()->geometry(), QRect(10, 40, 240, 12));
    EXPECT_EQ(dialog.StatusLabel()->geometry(), QRect(10, 10, 230, 15));
    EXPECT_EQ(dialog.CancelButton()->pos(), QPoint(168, 65));
    EXPECT_FALSE(dialog.CancelButton()->accessibleName().isEmpty());

    dialog.ShowProgress();
    EXPECT_TRUE(dialog.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Centred on the screen: at a 1920 x 1080 screen at the origin this is ((1920 - 260) / 2,
    // (1080 - 105) / 2) = (830, 487), with integer division.
    EXPECT_EQ(dialog.pos(), QPoint(screen.x() + (screen.width() - 260) / 2, screen.y() + (screen.height() - 105) / 2));
    dialog.SetProgress(0, 25, 13, "ダウンロード中... 52％");
    EXPECT_EQ(dialog.Bar()->maximum(), 25);
    EXPECT_EQ(dialog.Bar()->value(), 13);
    EXPECT_EQ(dialog.StatusLabel()->text(), QStringLiteral("ダウンロード中... 52％"));

    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The button click and the Escape key each call the handler once, so the count is two.
    EXPECT_EQ(cancels, 2);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(cancels, 2) << "Enter does not cancel";
    EXPECT_TRUE(dialog.isVisible()) << "the network dialog hides the window";

    dialog.ShowMessage(61217, "text");
    EXPECT_EQ(messages, std::vector<int>{61217});
    dialog.SetWaitCursor(true);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    dialog.SetWaitCursor(false);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    dialog.HideProgress();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
