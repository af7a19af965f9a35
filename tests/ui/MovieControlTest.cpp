// The movie control: loads a movie file (which may go away afterwards),
// loops or stops at the end, hands right-clicks to its parent, plays on its
// timer, reports a player version of 4 or more, and raises the "fennock"
// command with its argument text.
#include "ButtonMovie.h"
#include "CFNKMovieControl.h"
#include "SwfActionBuilder.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace fnk::swf;

namespace {

class WidgetEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

const testing::Environment* const kApp = testing::AddGlobalTestEnvironment(new WidgetEnvironment);

const Rgba kColours[] = {{255, 0, 0, 255}, {0, 200, 0, 255}, {0, 0, 255, 255}};

/// Three frames, each a full-stage rectangle of its own colour. Frame 1
/// calls the host twice: "fennock" and another command.
std::vector<uint8_t> ThreeFrameMovie(double frameRate)
{
    SwfWriter w(6, {0, 2000, 0, 2000}, frameRate);
    for (int i = 0; i < 3; ++i) {
        SwfShapeBuilder b;
        b.Rectangle({0, 2000, 0, 2000}, b.AddSolidFill(kColours[i]), 0);
        const uint16_t id = w.DefineShape(b.Build());
        if (i > 0)
            w.Timeline().Remove(1);
        w.Timeline().Place(1, id);
        if (i == 1)
            w.Timeline().DoAction(SwfActionBuilder().FsCommand("fennock", "open 2002/5/14").FsCommand("quit", "").Bytes());
        w.Timeline().ShowFrame();
    }
    return w.Finish(true);
}

std::filesystem::path WriteFile(const TempDir& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const auto path = dir.Path() / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

QRgb Centre(const CFNKMovieControl& c)
{
    return c.PaintFrame(QSize(40, 40)).pixel(20, 20);
}

TEST(MovieControl, ShowsTheFileLoopsAndRaisesTheFennockCommand)
{
    TempDir dir;
    const auto path = WriteFile(dir, "day.swf", ThreeFrameMovie(12));
    // The event loop never runs here: frames advance only by Step.
    CFNKMovieControl control;
    ASSERT_TRUE(control.SetMovie(QString::fromStdString(path.string())));
    std::filesystem::remove(path);  // the control keeps what it read

    QSignalSpy fennock(&control, &CFNKMovieControl::FennockCommand);
    QSignalSpy any(&control, &CFNKMovieControl::FSCommand);
    EXPECT_EQ(control.CurrentFrame(), 0);
    EXPECT_EQ(Centre(control), qRgb(255, 0, 0));
    control.Step();
    EXPECT_EQ(Centre(control), qRgb(0, 200, 0));
    ASSERT_EQ(fennock.count(), 1);
    EXPECT_EQ(fennock.at(0).at(0).toString(), QStringLiteral("open 2002/5/14"));
    ASSERT_EQ(any.count(), 2);
    EXPECT_EQ(any.at(1).at(0).toString(), QStringLiteral("quit"));

    control.Step();
    control.Step();
    EXPECT_EQ(control.CurrentFrame(), 0) << "a looping movie starts over";
    control.SetLoop(false);
    for (int i = 0; i < 4; ++i)
        control.Step();
    EXPECT_EQ(control.CurrentFrame(), 2) << "without looping the last frame stays";
    EXPECT_EQ(Centre(control), qRgb(0, 0, 255));
}

TEST(MovieControl, PlaysOnItsTimerUntilStopped)
{
    TempDir dir;
    const auto path = WriteFile(dir, "fast.swf", ThreeFrameMovie(60));
    CFNKMovieControl control;
    ASSERT_TRUE(control.SetMovie(QString::fromStdString(path.string())));
    control.Play();
    EXPECT_TRUE(control.IsPlaying());
    QSignalSpy fennock(&control, &CFNKMovieControl::FennockCommand);
    EXPECT_TRUE(fennock.wait(5000)) << "the timer reaches frame 1";
    control.Stop();
    EXPECT_FALSE(control.IsPlaying());
    const int frame = control.CurrentFrame();
    QTest::qWait(100);
    EXPECT_EQ(control.CurrentFrame(), frame);
}

TEST(MovieControl, ReportsVersionFourOrMore)
{
    CFNKMovieControl control;
    EXPECT_GE(control.FlashVersion() >> 16, 4);
}

class RightClickRecorder : public QWidget {
public:
    int menus = 0;

protected:
    void contextMenuEvent(QContextMenuEvent* e) override
    {
        ++menus;
        e->accept();
    }
};

TEST(MovieControl, WithoutMenuRightClicksReachTheParent)
{
    RightClickRecorder parent;
    auto* control = new CFNKMovieControl(&parent);
    control->SetMenu(false);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
    QApplication::sendEvent(control, &event);
    EXPECT_EQ(parent.menus, 1);
    EXPECT_FALSE(control->Menu());
}

TEST(MovieControl, UnreadableMovieLeavesAnEmptyControl)
{
    TempDir dir;
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Row> rows = {
        {"empty", {}},
        {"not a movie", {'G', 'I', 'F', '8', '9', 'a'}},
        {"header cut short", {'F', 'W', 'S', 6, 100, 0, 0, 0}},
        {"LZMA", {'Z', 'W', 'S', 13, 100, 0, 0, 0, 1, 2, 3, 4, 5}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CFNKMovieControl control;
        EXPECT_FALSE(control.SetMovie(QString::fromStdString(WriteFile(dir, "bad.swf", row.bytes).string())));
        EXPECT_EQ(control.CurrentFrame(), -1);
        EXPECT_EQ(Centre(control), qRgb(255, 255, 255));
        control.Step();
    }
    CFNKMovieControl missing;
    EXPECT_FALSE(missing.SetMovie(QString::fromStdString((dir.Path() / "none.swf").string())));
}

TEST(MovieControl, ControlPointsMapToTheStageAsItIsDrawn)
{
    TempDir dir;
    const auto path = WriteFile(dir, "button.swf", buttonmovie::Write("x00001x003002"));
    struct Row {
        QSize control;
        QPointF at, stage;
    };
    // The 372 x 654 stage at half size fills 186 x 327; a wider control
    // centres it (107 pixels on each side of 400).
    const Row rows[] = {
        {{186, 327}, {0, 0}, {0, 0}},         {{186, 327}, {93, 163.5}, {186, 327}},
        {{186, 327}, {10, 10}, {20, 20}},     {{400, 327}, {107, 0}, {0, 0}},
        {{400, 327}, {200, 100}, {186, 200}}, {{400, 327}, {0, 0}, {-214, 0}},
    };
    for (const Row& row : rows) {
        CFNKMovieControl control;
        control.resize(row.control);
        EXPECT_EQ(control.ToMovie(row.at), row.at) << "without a movie nothing is mapped";
        ASSERT_TRUE(control.SetMovie(QString::fromStdString(path.string())));
        const QPointF stage = control.ToMovie(row.at);
        EXPECT_NEAR(stage.x(), row.stage.x(), 1e-9) << row.at.x() << "," << row.at.y();
        EXPECT_NEAR(stage.y(), row.stage.y(), 1e-9) << row.at.x() << "," << row.at.y();
        // The figure's colour is where the mapping says it is.
        const QPoint figure = QPoint(150, 400) / 2 + QPoint((row.control.width() - 186) / 2, 0);
        EXPECT_EQ(control.PaintFrame(row.control).pixel(figure), qRgb(150, 90, 40));
    }
}

TEST(MovieControl, TheMoviesButtonsTakeTheirClicksAndTheRestIsReported)
{
    TempDir dir;
    const auto path = WriteFile(dir, "button.swf", buttonmovie::Write("x00001x003002"));
    CFNKMovieControl control;
    control.resize(186, 327);
    ASSERT_TRUE(control.SetMovie(QString::fromStdString(path.string())));
    control.Stop();
    control.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&control));
    QSignalSpy commands(&control, &CFNKMovieControl::FSCommand);
    QSignalSpy fennock(&control, &CFNKMovieControl::FennockCommand);
    QSignalSpy clicked(&control, &CFNKMovieControl::Clicked);
    // The button spans 10 to 59 of the control (20 to 119 of the stage).
    const QPoint onButton(14, 14), onFigure(93, 225), onWhite(150, 20);

    // Hovering: the hand over the button only.
    QTest::mouseMove(&control, onButton);
    EXPECT_TRUE(control.OverButton());
    EXPECT_EQ(control.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(&control, onWhite);
    EXPECT_FALSE(control.OverButton());
    EXPECT_NE(control.cursor().shape(), Qt::PointingHandCursor);

    // Pressing the button runs its press action at once, releasing it its
    // release action; the click stays the movie's.
    QTest::mousePress(&control, Qt::LeftButton, {}, onButton);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), QStringLiteral("pressed"));
    EXPECT_EQ(fennock.count(), 0);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, onButton);
    ASSERT_EQ(fennock.count(), 1);
    EXPECT_EQ(fennock.at(0).at(0).toString(), QStringLiteral("x00001x003002"));
    EXPECT_EQ(clicked.count(), 0);

    // A click on the figure is no button's: it is reported with its point.
    QTest::mouseClick(&control, Qt::LeftButton, {}, onFigure);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toPoint(), onFigure);
    EXPECT_EQ(commands.count(), 2);

    // Pressed on the button and released off it: no release action, no click.
    QTest::mousePress(&control, Qt::LeftButton, {}, onButton);
    QTest::mouseMove(&control, onWhite);
    QTest::mouseRelease(&control, Qt::LeftButton, {}, onWhite);
    EXPECT_EQ(commands.count(), 3);
    EXPECT_EQ(fennock.count(), 1);
    EXPECT_EQ(clicked.count(), 1);

    // A press that moves away is a drag, and a right click is the parent's.
    QTest::mousePress(&control, Qt::LeftButton, {}, onFigure);
    QTest::mouseMove(&control, onFigure + QPoint(20, 20));
    QTest::mouseRelease(&control, Qt::LeftButton, {}, onFigure + QPoint(20, 20));
    QTest::mouseClick(&control, Qt::RightButton, {}, onFigure);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(commands.count(), 3);

    // The button still answers after all that.
    QTest::mouseClick(&control, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(fennock.count(), 2);
}

} // namespace
