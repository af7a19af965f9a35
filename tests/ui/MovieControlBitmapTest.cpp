// The movie control draws a large bitmap a share per frame; stopped, it
// keeps drawing on its own until the bitmap is whole, and then stops.
#include "../../bench/MovieBombs.h"

#include "CFNKMovieControl.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QTest>

#include <fstream>

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

TEST(MovieControl, AStoppedControlFinishesALargeBitmapOnItsOwn)
{
    using namespace movie_bombs;
    TempDir dir;
    const auto path = dir.Path() / "huge.swf";
    const auto movie = OneBitmap("huge", fnk::swf::TagCode::DefineBitsLossless2, SolidBitmapBody(4096, 0xFF4080C0u),
                                 4096, 4096)
                           .movie;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(movie.data()), static_cast<std::streamsize>(movie.size()));

    CFNKMovieControl control;
    ASSERT_TRUE(control.SetMovie(QString::fromStdString(path.string())));
    control.Stop();
    PaintCounter counter;
    control.installEventFilter(&counter);
    control.resize(60, 100);
    control.show();
    // The 4096 x 4096 bitmap takes four frames: the first paint and three
    // the control asks for itself, with no timer running.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints >= 4; }, 10000)) << counter.paints << " paints";
    const int paints = counter.paints;
    QTest::qWait(4 * CFNKMovieControl::kUnfinishedRepaintMs);
    EXPECT_EQ(counter.paints, paints) << "the control kept drawing after the bitmap was whole";
    EXPECT_EQ(control.PaintFrame(QSize(60, 100)).pixel(30, 50), qRgb(0x40, 0x80, 0xC0));
}

} // namespace
