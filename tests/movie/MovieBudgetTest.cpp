// Hostile movies stay within what one frame may cost: layers cover only
// the ink of what they hold, the pixels drawn and layered in a frame are
// bounded, and bitmaps are decoded when drawn, once, within the movie's
// bound on decoded bitmap memory.

#include "../../bench/MovieBombs.h"

#include "MovieGuiApp.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <gtest/gtest.h>

using namespace fnk::swf;
using namespace movie_bombs;

namespace {

constexpr double kCanvas = double(kWidth) * kHeight;

struct Drawn {
    QImage image;
    RenderStats stats;
};

Drawn DrawFirstFrame(const std::shared_ptr<const SwfCharacterLibrary>& lib, QSize size = {kWidth, kHeight})
{
    SwfPlayer player(lib, [](const std::string&, const std::string&) {});
    Drawn d;
    d.image = QImage(size, QImage::Format_ARGB32_Premultiplied);
    SwfRenderer::RenderInto(player, d.image, true, &d.stats);
    return d;
}

Drawn DrawFirstFrame(const std::vector<uint8_t>& movie, QSize size = {kWidth, kHeight})
{
    return DrawFirstFrame(SwfCharacterLibrary::Load(movie), size);
}

/// A 20 x 20 pixel square at (x, y) pixels of the 372 x 660 stage.
uint16_t SmallSquare(SwfWriter& w, int x, int y, Rgba colour)
{
    SwfShapeBuilder b;
    b.Rectangle({x * 20, (x + 20) * 20, y * 20, (y + 20) * 20}, b.AddSolidFill(colour), 0);
    return w.DefineShape(b.Build());
}

// A small mask or blended object gets a layer of its own size, not the
// canvas's, and still composites in the right place.
TEST(MovieBudget, LayersCoverOnlyTheInkOfWhatTheyHold)
{
    MovieGuiApp::EnsureInstance();
    struct Row {
        const char* what;
        uint8_t blend;    // 0: the square masks a stage-sized rectangle
        QRgb inside;
    };
    const std::vector<Row> rows = {
        {"mask", 0, qRgb(10, 200, 10)},
        {"multiply", 3, qRgb(8, 78, 2)},
        {"subtract", 9, qRgb(190, 0, 30)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
        w.SetBackgroundColor({200, 100, 40, 255});
        const uint16_t square = SmallSquare(w, 300, 500, {10, 200, 10, 255});
        if (row.blend == 0) {
            Placement mask;
            mask.depth = 1;
            mask.characterId = square;
            mask.clipDepth = 2;
            w.Timeline().Place(mask);
            w.Timeline().Place(2, StageRect(w, {10, 200, 10, 255}));
        } else {
            w.Timeline().Place(1, StageRect(w, {200, 100, 40, 255}));
            PlaceBlended(w.Timeline(), 2, square, row.blend);
        }
        w.Timeline().ShowFrame();
        const Drawn d = DrawFirstFrame(w.Finish(false));
        const QRgb in = d.image.pixel(310, 510);
        EXPECT_NEAR(qRed(in), qRed(row.inside), 3);
        EXPECT_NEAR(qGreen(in), qGreen(row.inside), 3);
        EXPECT_NEAR(qBlue(in), qBlue(row.inside), 3);
        EXPECT_EQ(d.image.pixel(290, 510), qRgb(200, 100, 40));
        EXPECT_EQ(d.image.pixel(10, 10), qRgb(200, 100, 40));
        // Two layers of at most 24 x 24 for the mask, one for a blend.
        EXPECT_GT(d.stats.layerPixels, 0);
        EXPECT_LE(d.stats.layerPixels, 2 * 24 * 24);
    }
}

// Each bomb (nested masks and blends, a flood of blend layers, overdraw,
// long paths, recoloured bitmaps) is drawn within the frame's budget,
// leaving out what would pass it.
TEST(MovieBudget, BombsDrawWithinTheFrameBudget)
{
    MovieGuiApp::EnsureInstance();
    for (const Bomb& bomb : DrawingBombs()) {
        SCOPED_TRACE(bomb.name);
        EXPECT_LT(bomb.movie.size(), 1024u * 1024u);
        const Drawn d = DrawFirstFrame(bomb.movie);
        EXPECT_LE(double(d.stats.drawnPixels), 40 * kCanvas);
        EXPECT_LE(double(d.stats.layerPixels), 12 * kCanvas);
        EXPECT_GT(d.stats.refusedDraws + d.stats.refusedLayers, 0) << "the bomb never met the budget";
    }
}

// The budget is counted in canvases: the same movie drawn larger keeps
// the same picture, not a cut one.
TEST(MovieBudget, BudgetScalesWithTheCanvas)
{
    MovieGuiApp::EnsureInstance();
    const auto lib = SwfCharacterLibrary::Load(Overdraw().movie);
    const Drawn small = DrawFirstFrame(lib, {kWidth / 2, kHeight / 2});
    const Drawn large = DrawFirstFrame(lib, {kWidth * 2, kHeight * 2});
    EXPECT_EQ(small.stats.refusedDraws, large.stats.refusedDraws);
}

// Forty large compressed bitmaps: reading the movie decodes none; drawing
// decodes each one drawn once, one frame's worth at a time, until the
// movie's bound on decoded bitmap memory, and leaves out the rest.
TEST(MovieBudget, BitmapsAreDecodedWhenDrawnOnceWithinTheBound)
{
    MovieGuiApp::EnsureInstance();
    constexpr int kSide = 2048;
    constexpr size_t kBytes = size_t(kSide) * kSide * 4;
    const Bomb bomb = ManyBitmaps(40, kSide);
    const auto lib = SwfCharacterLibrary::Load(bomb.movie);
    const BitmapMemory& memory = lib->DecodedBitmaps();
    EXPECT_EQ(memory.Decodes(), 0);
    EXPECT_EQ(memory.Used(), 0u);
    const auto* first = std::get_if<BitmapCharacter>(lib->Find(1));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, kSide);
    EXPECT_EQ(first->height, kSide);

    // One 2048 x 2048 bitmap is a frame's worth of decoding.
    const Drawn firstFrame = DrawFirstFrame(lib);
    EXPECT_EQ(memory.Decodes(), 1);
    EXPECT_GT(firstFrame.stats.deferredBitmaps, 0);
    EXPECT_EQ(firstFrame.image.pixel(kWidth / 2, kHeight / 2), qRgb(0x40, 0x80, 0xC0));

    const size_t fit = kMaxDecodedBitmapBytes / kBytes;
    ASSERT_LT(fit, 40u);
    for (int frame = 0; frame < 45; ++frame)
        DrawFirstFrame(lib);
    EXPECT_EQ(memory.Decodes(), int(fit));
    EXPECT_EQ(memory.Used(), fit * kBytes);
    EXPECT_LE(memory.Used(), memory.Limit());
    int shown = 0;
    for (uint16_t id = 1; id <= 40; ++id) {
        const auto* b = std::get_if<BitmapCharacter>(lib->Find(id));
        ASSERT_NE(b, nullptr);
        shown += !b->Image().isNull();
    }
    EXPECT_EQ(shown, int(fit));
    EXPECT_EQ(memory.Refusals(), int(40 - fit));
    // Asked again: nothing is decoded twice, nothing more is held.
    EXPECT_EQ(memory.Decodes(), int(fit));
    EXPECT_EQ(memory.Used(), fit * kBytes);
}

} // namespace
