// Windows on a desktop of two screens, the second at device pixel ratio 2
// (the offscreen platform given tests/ui/two_screens.json; the test command
// runs these once more that way, and they are skipped on one screen).
// A position kept on the second screen stays there, one kept on a screen
// that is gone comes back on the primary screen even when the other screen
// is nearer, and a window on the screen of ratio 2 is drawn by its backing
// store as an exact double of its pictures.

#include "CFNKMessageDlg.h"
#include "CShapedWindow.h"
#include "WindowGallery.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

class TwoScreensTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::screens().size() < 2)
            GTEST_SKIP() << "one screen: run with QT_QPA_PLATFORM=offscreen:configfile=tests/ui/two_screens.json";
        m_primary = QGuiApplication::primaryScreen();
        for (QScreen* s : QGuiApplication::screens())
            if (s != m_primary)
                m_second = s;
        ASSERT_EQ(m_second->devicePixelRatio(), 2.0);
    }
    QScreen* m_primary = nullptr;
    QScreen* m_second = nullptr;
};

} // namespace

TEST_F(TwoScreensTest, KeptPositionsStayOnAScreenOrComeBackOnThePrimary)
{
    const QRect first = m_primary->availableGeometry(), second = m_second->availableGeometry();
    const QSize size(188, 373);
    struct Row {
        const char* name;
        QPoint stored;
        QPoint expected;
    };
    const Row rows[] = {
        {"on the second screen stays", second.topLeft() + QPoint(300, 200), second.topLeft() + QPoint(300, 200)},
        {"across the two screens stays", QPoint(first.right() - 50, first.top() + 20),
         QPoint(first.right() - 50, first.top() + 20)},
        {"beyond the second screen comes to the primary", QPoint(second.right() + 400, second.top() + 100),
         QPoint(first.right() + 1 - size.width(), first.top() + 100)},
        {"below the second screen comes to the primary", QPoint(second.left() + 100, second.bottom() + 2000),
         QPoint(first.right() + 1 - size.width(), first.bottom() + 1 - size.height())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CShapedWindow::ClampToScreens(row.stored, size), row.expected);
    }
}

TEST_F(TwoScreensTest, AWindowOnTheScreenOfRatioTwoIsAnExactDouble)
{
    CFNKMessageDlg dialog;
    dialog.SetMessage(QStringLiteral("この日にはすでに Fennock が保存されています。"));
    dialog.Present(CFNKMessageDlg::kQuestion);
    dialog.move(m_second->availableGeometry().topLeft() + QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE(dialog.screen(), m_second);
    ASSERT_EQ(dialog.devicePixelRatio(), 2);

    // What the backing store holds, against the same window drawn at ratio 1.
    const QImage shot = dialog.grab().toImage();
    ASSERT_EQ(shot.size(), dialog.size() * 2);
    QImage one(dialog.size(), QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    dialog.render(&one);
    const QRegion text(dialog.TextLabel()->geometry());
    long long differing = 0, checked = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QPoint at(x / 2, y / 2);
            if (!dialog.mask().contains(at) || text.contains(at))
                continue;
            ++checked;
            differing += (shot.pixel(x, y) | 0xFF000000u) != (one.pixel(at) | 0xFF000000u);
        }
    EXPECT_GT(checked, dialog.width() * dialog.height() / 2);
    EXPECT_EQ(differing, 0);

    // The gallery's shot of it keeps the whole window at that ratio.
    const QImage cut = fnk::ui::ShapedShot(dialog);
    EXPECT_EQ(cut.size(), dialog.size() * 2);
}
