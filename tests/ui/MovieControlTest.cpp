// The movie control: loads a movie file (which may go away afterwards),
// loops or stops at the end, hands right-clicks to its parent, plays on its
// timer, reports a player version of 4 or more, and raises the "fennock"
// command with its argument text.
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

} // namespace
