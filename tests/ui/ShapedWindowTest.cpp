// The behaviour every shaped window shares: frameless tool window with its
// region as mask, dragging by the body (by hand where no window manager
// moves it), the saved position on release and after a move seen at paint,
// clamping a stored position to a screen that exists, cursors, and the
// input gate that drops clicks but lets painting through.
#include "CImageButton.h"
#include "CShapedWindow.h"
#include "InputGate.h"
#include "InputGateFilter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <optional>

namespace {

// A 120 x 80 shaped window with its lower-right 20 x 20 corner cut away, which records every
// position handed to its saver and counts its paints.
class TestWindow : public CShapedWindow {
public:
    TestWindow() : CShapedWindow(nullptr, QStringLiteral("Test window"))
    {
        QRegion shape(0, 0, 120, 80);
        shape -= QRegion(100, 60, 20, 20);
        SetShape(shape);
        SetPositionSaver([this](QPoint p) { saved.push_back(p); });
    }
    std::vector<QPoint> saved;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        // CheckMoved runs from paint; PaintAfterAMoveSavesOnce shows it saves a changed position
        // once.
        CheckMoved();
        QPainter(this).fillRect(rect(), Qt::yellow);
    }
};

TEST(ShapedWindowTest, FramelessToolWindowWithItsShape)
{
    TestWindow w;
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    // Masking with WindowType_Mask isolates the window type from other flag bits such as the
    // frameless hint.
    EXPECT_EQ(w.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(w.size(), QSize(120, 80));
    // The point (110, 70) lies in the removed corner, (10, 10) in the body.
    EXPECT_FALSE(w.mask().contains(QPoint(110, 70)));
    EXPECT_TRUE(w.mask().contains(QPoint(10, 10)));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Test window"));
}

TEST(ShapedWindowTest, DragByTheBodySavesTheNewPosition)
{
    TestWindow w;
    w.MoveToSavedPosition(QPoint(100, 100));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Clearing leaves only what the drag itself saves.
    w.saved.clear();
    // Offscreen there is no window manager: the window follows by hand.
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(w.cursor().shape(), Qt::ClosedHandCursor);
    // Grabbing at (10, 10) and moving to (40, 30) shifts the window by (30, 20), from (100, 100)
    // to (130, 120); the release is then given at (10, 10) because the window moved under the
    // pointer.
    QTest::mouseMove(&w, QPoint(40, 30));
    // The window has followed: the pointer is at its grab point again.
    QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(w.DraggingByHand());
    EXPECT_EQ(w.pos(), QPoint(130, 120));
    ASSERT_FALSE(w.saved.empty());
    EXPECT_EQ(w.saved.back(), QPoint(130, 120));
    EXPECT_EQ(w.cursor().shape(), Qt::OpenHandCursor);
}

TEST(ShapedWindowTest, PaintAfterAMoveSavesOnce)
{
    TestWindow w;
    w.MoveToSavedPosition(QPoint(50, 60));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.saved.clear();
    // A repaint with no move saves nothing.
    w.repaint();
    EXPECT_TRUE(w.saved.empty());   // not moved
    w.move(70, 90);
    w.repaint();
    // A second repaint at the same position checks that one move is saved only once.
    w.repaint();
    ASSERT_EQ(w.saved.size(), 1u);
    EXPECT_EQ(w.saved[0], QPoint(70, 90));
}

TEST(ShapedWindowTest, DragStripDecidesTheCursor)
{
    TestWindow w;
    // The strip spans x 1 to 100 and y 1 to 18, so (10, 5) inside it shows the open hand and (10,
    // 50) below it the arrow.
    w.SetDragStrip(QRect(1, 1, 100, 18));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QTest::mouseMove(&w, QPoint(10, 5));
    EXPECT_EQ(w.cursor().shape(), Qt::OpenHandCursor);
    QTest::mouseMove(&w, QPoint(10, 50));
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

TEST(ShapedWindowTest, StoredPositionsAreClampedToAScreenThatExists)
{
    // Every expected point is derived from the primary screen's available area, so the rows hold
    // at any screen size.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(188, 373);
    struct Row {
        const char* name;
        QPoint stored;
        QPoint expected;
    };
    // A window 60 pixels from the right edge stays though most of it is off; one 2000 pixels past
    // it is pulled back to x = area.right() + 1 - 188, where its right edge meets the area's; one
    // showing only its bottom 10 rows is moved down to the top.
    const Row rows[] = {
        {"inside stays", area.topLeft() + QPoint(50, 40), area.topLeft() + QPoint(50, 40)},
        {"partly off the right edge stays", QPoint(area.right() - 60, area.top() + 10),
         QPoint(area.right() - 60, area.top() + 10)},
        {"on a monitor that is gone", QPoint(area.right() + 2000, area.top() + 100),
         QPoint(area.right() + 1 - size.width(), area.top() + 100)},
        {"far above", QPoint(area.left() + 30, area.top() - 5000), QPoint(area.left() + 30, area.top())},
        {"left and below", QPoint(area.left() - 900, area.bottom() + 900),
         QPoint(area.left(), area.bottom() + 1 - size.height())},
        {"only the bottom visible", QPoint(area.left() + 10, area.top() - size.height() + 10),
         QPoint(area.left() + 10, area.top())},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CShapedWindow::ClampToScreens(row.stored, size), row.expected);
    }
    TestWindow w;
    // A place 5000 pixels past the right edge is clamped so the whole window lies inside the area.
    w.MoveToSavedPosition(QPoint(area.right() + 5000, area.top()));
    EXPECT_TRUE(area.contains(w.geometry()));
    EXPECT_TRUE(w.saved.empty());   // moving to the stored place is not a move to save
}

TEST(InputGateTest, ClosedGateDropsInputButNotPainting)
{
    // Installs the filter that the gate's Closed scope below relies on to drop input.
    InputGateFilter::Install();
    TestWindow w;
    auto* button = new CImageButton(&w, QStringLiteral("Go"));
    CImageBitmap shape;
    // One solid black 30 x 20 picture for all five states gives the button an opaque shape to
    // click at (10, 10).
    shape.SetSize(30, 20);
    shape.Image().fill(Qt::black);
    button->SetPictures(shape, shape, shape, shape, shape);
    button->move(5, 5);
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    w.MoveToSavedPosition(QPoint(10, 10));
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

    {
        // While this object lives the gate is closed; leaving the block reopens it, as IsOpen
        // after the block shows.
        fnk::InputGate::Closed closed;
        EXPECT_FALSE(fnk::InputGate::IsOpen());
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_EQ(clicks.count(), 0);
        // A drag of the body is dropped as well, so the window stays at (10, 10).
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(60, 50));
        QTest::mouseMove(&w, QPoint(90, 70));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(90, 70));
        EXPECT_EQ(w.pos(), QPoint(10, 10));
        const int paintsBefore = w.paints;
        // A repaint is not input, so it still reaches paintEvent while the gate is closed.
        w.repaint();
        EXPECT_GT(w.paints, paintsBefore);
    }
    EXPECT_TRUE(fnk::InputGate::IsOpen());
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(clicks.count(), 1);
}

// ---- under a real X server without a window manager ------------------------------

/// Runs in the child process that XvfbDragTest starts on the X server; it
/// exists only there (registered when the child's variable is set).
class XvfbChildTest : public testing::Test {
public:
    void TestBody() override
    {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        TestWindow w;
        w.MoveToSavedPosition(QPoint(200, 150));
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The short wait lets the events from showing arrive before the saved list is cleared.
        QTest::qWait(50);
        w.saved.clear();
        // Grabbing at (20, 20) and moving to (60, 45) shifts the window by (40, 25), from (200,
        // 150) to (240, 175).
        QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(20, 20));
        // No window manager answers the system move: the fallback moves it.
        EXPECT_TRUE(w.DraggingByHand());
        QTest::mouseMove(&w, QPoint(60, 45));
        QTest::mouseRelease(&w, Qt::LeftButton, {}, QPoint(20, 20));
        // The X server reports where the window really is.
        for (int waited = 0; waited < 2000 && w.windowHandle()->position() != QPoint(240, 175); waited += 20)
            QTest::qWait(20);
        // The loop above polls for up to 2000 ms in 20 ms steps, since the server reports the
        // moved position later.
        EXPECT_EQ(w.windowHandle()->position(), QPoint(240, 175));
        ASSERT_FALSE(w.saved.empty());
        EXPECT_EQ(w.saved.back(), QPoint(240, 175));
    }
};

// Registration runs at static initialisation, before the tests are listed, and only when the
// variable is 1, so an ordinary run never holds XvfbChild.
const bool kXvfbChildRegistered = [] {
    if (qEnvironmentVariable("VANTRELLE_XVFB_CHILD") == QStringLiteral("1"))
        testing::RegisterTest("XvfbChild", "DragWithoutWindowManager", nullptr, nullptr, __FILE__, __LINE__,
                              []() -> testing::Test* { return new XvfbChildTest; });
    return true;
}();

/// Starts Xvfb on a free display and the child test on it.
TEST(XvfbDragTest, DragsAWindowOnABareXServer)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    // Xvfb writes the display number it chose, ended by a newline, to this pipe's write end,
    // passed through -displayfd.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    QProcess server;
    server.setProgram(xvfb);
    server.setArguments({QStringLiteral("-displayfd"), QString::number(fds[1]), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    // Clearing the descriptor flags removes close-on-exec in the started process, so Xvfb still
    // holds the write end after exec.
    server.setChildProcessModifier([fd = fds[1]] { fcntl(fd, F_SETFD, 0); });
    server.start();
    ASSERT_TRUE(server.waitForStarted(5000));
    ::close(fds[1]);
    // The parent closed its own write end just above, so this read ends at end of file if Xvfb
    // exits without writing.
    std::string display;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        display += c;
    ::close(fds[0]);
    ASSERT_FALSE(display.empty()) << "Xvfb gave no display number";

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs this same binary on the new display with the xcb platform.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromStdString(display));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("VANTRELLE_XVFB_CHILD"), QStringLiteral("1"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter runs only the child test, which exists because VANTRELLE_XVFB_CHILD is 1 in the
    // child's environment.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=XvfbChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromUtf8(child.readAll());
    server.terminate();
    server.waitForFinished(5000);
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // Checking the summary as well as the exit code fails the test when the child exits 0 without
    // running its one test.
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
