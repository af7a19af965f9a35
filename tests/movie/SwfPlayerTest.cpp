// The timeline player: frame actions, sprites with their own timelines,
// host commands, and the bounds that keep hostile movies from hanging or
// exhausting the program.
#include "MovieSnapshot.h"
#include "SwfActionBuilder.h"
#include "SwfCharacterLibrary.h"
#include "SwfConstants.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"
#include "SwfReader.h"
#include "SwfRenderer.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace fnk::swf;

namespace {

// Builds a 400-twip solid square filling the whole stage used by these tests, and returns the
// character id the writer assigned to it.
uint16_t Square(SwfWriter& w, Rgba colour)
{
    SwfShapeBuilder b;
    b.Rectangle({0, 400, 0, 400}, b.AddSolidFill(colour), 0);
    return w.DefineShape(b.Build());
}

// One host command as the player reported it; the defaulted equality lets EXPECT_EQ compare whole
// call lists in order.
struct Call {
    std::string command, args;
    bool operator==(const Call&) const = default;
};

TEST(SwfPlayer, FrameActionsStopJumpToLabelsAndCallTheHost)
{
    SwfWriter w(6, {0, 400, 0, 400}, 12);
    const uint16_t id = Square(w, {255, 0, 0, 255});
    auto& t = w.Timeline();
    t.Place(1, id);
    t.ShowFrame();
    // Frame 1 stops the timeline and sends a host command, so the first Tick lands on frame 1 and
    // then playback stays there.
    t.DoAction(SwfActionBuilder().Stop().FsCommand("fennock", "diary 3").Bytes());
    t.ShowFrame();
    t.ShowFrame();
    t.FrameLabel("End");
    // Frame 3 reaches the host by a second route: a URL string with the FSCommand: prefix and its
    // argument, both pushed on the stack.
    t.DoAction(SwfActionBuilder().PushString("FSCommand:fennock").PushString("via stack").GetUrl2().Bytes());
    t.ShowFrame();

    std::vector<Call> calls;
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)),
                     [&](const std::string& c, const std::string& a) { calls.push_back({c, a}); });
    EXPECT_EQ(player.CurrentFrame(), 0);
    player.Tick();
    EXPECT_EQ(player.CurrentFrame(), 1);
    EXPECT_FALSE(player.IsPlaying());
    player.Tick();
    EXPECT_EQ(player.CurrentFrame(), 1) << "stopped";
    // Label lookup ignores case: "end", "END" and the written "End" all give frame 3, and an
    // unknown label gives -1.
    EXPECT_EQ(player.FrameOfLabel("end"), 3);
    EXPECT_EQ(player.FrameOfLabel("nowhere"), -1);
    // Jumping to frame 3 runs that frame's actions even though playback is stopped, which is where
    // the second host call comes from.
    player.GotoFrame(player.FrameOfLabel("END"), false);
    EXPECT_EQ(calls, (std::vector<Call>{{"fennock", "diary 3"}, {"fennock", "via stack"}}));
}

TEST(SwfPlayer, SpritesPlayTheirOwnTimelineAndSetTargetReachesThem)
{
    // Runs twice: once with the sprite left playing, once with the main timeline's action stopping
    // it through SetTarget.
    for (bool stopKid : {false, true}) {
        SCOPED_TRACE(stopKid ? "kid stopped" : "kid playing");
        SwfWriter w(6, {0, 400, 0, 400}, 12);
        const uint16_t id = Square(w, {0, 0, 255, 255});
        SwfTimelineWriter kid;
        kid.Place(1, id);
        for (int i = 0; i < 3; ++i)
            kid.ShowFrame();
        // The sprite's own timeline has three frames, so two ticks move a playing sprite from
        // frame 0 to frame 2.
        const uint16_t sprite = w.DefineSprite(kid);
        Placement p;
        p.depth = 1;
        p.characterId = sprite;
        p.name = "kid";
        w.Timeline().Place(p);
        SwfActionBuilder a;
        a.Stop();  // the main timeline holds still; the sprite does not
        if (stopKid)
            a.SetTarget("kid").Stop().SetTarget("");
        w.Timeline().DoAction(a.Bytes());
        w.Timeline().ShowFrame();

        SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(true)));
        const auto& objects = player.Root().objects;
        ASSERT_EQ(objects.count(1), 1u);
        // The sprite is instantiated when the player is built, before any Tick, so its timeline
        // starts at frame 0.
        ASSERT_TRUE(objects.at(1).instance);
        player.Tick();
        player.Tick();
        EXPECT_EQ(player.CurrentFrame(), 0);
        // The main timeline is stopped at 0 in both cases; only the sprite's frame shows whether
        // SetTarget reached it.
        EXPECT_EQ(objects.at(1).instance->frame, stopKid ? 0 : 2);
    }
}

TEST(SwfPlayer, EndlessJumpsAndLoopsEndEachTick)
{
    // Two frames that send each other back and forth, and an action block
    // whose last action jumps to itself for ever.
    SwfWriter w(6, {0, 400, 0, 400}, 12);
    auto& t = w.Timeline();
    t.DoAction(SwfActionBuilder().GotoFrame(1).Play().Bytes());
    t.ShowFrame();
    t.DoAction(SwfActionBuilder().GotoFrame(0).Play().Bytes());
    t.ShowFrame();
    // Each frame's actions jump to the other frame and play on, so the test only needs Tick to
    // return; any frame number passes.
    SwfPlayer pingPong(SwfCharacterLibrary::Load(w.Finish(false)));
    for (int i = 0; i < 5; ++i)
        pingPong.Tick();
    EXPECT_GE(pingPong.CurrentFrame(), 0);

    SwfWriter w2(6, {0, 400, 0, 400}, 12);
    const uint8_t selfJump[] = {0xFB, 0xFF};  // -5: back to the start of this 5-byte action
    w2.Timeline().DoAction(SwfActionBuilder().Raw(0x99, {selfJump[0], selfJump[1]}).Bytes());
    w2.Timeline().ShowFrame();
    w2.Timeline().ShowFrame();
    SwfPlayer spinning(SwfCharacterLibrary::Load(w2.Finish(false)));
    spinning.Tick();
    spinning.Tick();
    // ActionsCut counts action execution the player broke off, here the jump that never leaves its
    // own action.
    EXPECT_GT(spinning.ActionsCut(), 0u);
    // Two ticks over two frames bring the main timeline back to frame 0, so the cut action does
    // not stop playback.
    EXPECT_EQ(spinning.CurrentFrame(), 0) << "the movie loops on as a whole";
}

std::vector<uint8_t> Deflated(const std::vector<uint8_t>& in)
{
    // compressBound gives the largest possible output; the vector is trimmed to the real
    // compressed size afterwards. A failed compress2 is recorded as a non-fatal test failure.
    uLongf size = compressBound(uLong(in.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, in.data(), uLong(in.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

TEST(SwfReader, InflationIsBoundedByTheDeclaredLengthAnd64MiB)
{
    // A small movie header followed by far more zeros than it declares.
    std::vector<uint8_t> body = {0x08, 0x00, 0x00, 0x0C, 0x01, 0x00};  // empty frame rect, rate, one frame
    // 80 MiB of zeros is more than the 64 MiB inflation bound, and deflates to a small stream.
    body.resize(80u * 1024u * 1024u, 0);
    const std::vector<uint8_t> packed = Deflated(body);
    auto cws = [&](uint32_t declared) {
        // A CWS header: signature, version 8 and the declared uncompressed length as a
        // little-endian 32-bit value, followed by the shared deflated body.
        std::vector<uint8_t> f = {'C', 'W', 'S', 8, uint8_t(declared), uint8_t(declared >> 8),
                                  uint8_t(declared >> 16), uint8_t(declared >> 24)};
        f.insert(f.end(), packed.begin(), packed.end());
        return f;
    };
    const SwfMovie small = SwfReader::Read(cws(1000));
    // The declared length cuts inflation short: a 1000-byte declaration yields exactly 1000 bytes,
    // not 80 MiB.
    EXPECT_EQ(small.Data().size(), 1000u);
    // A declaration above the bound is refused outright rather than inflated.
    EXPECT_THROW(SwfReader::Read(cws(uint32_t(kMaxInflatedSize) + 1)), SwfParseError);
    const SwfMovie unknown = SwfReader::Read(cws(0));  // no usable length: the bound applies
    // With a declared length of zero the reader falls back on the bound; the 8 allows for the
    // header bytes counted in the data.
    EXPECT_LE(unknown.Data().size(), kMaxInflatedSize + 8);
}

TEST(SwfPlayer, SelfNestingSpritesAndCrowdedDisplayListsStayBounded)
{
    SwfWriter w(6, {0, 400, 0, 400}, 12);
    // Character 1 is a sprite that places itself.
    SwfTimelineWriter self;
    self.Place(1, 1);
    self.ShowFrame();
    // The sprite must receive id 1, because it places character 1 and so nests inside itself.
    ASSERT_EQ(w.DefineSprite(self), 1);
    const uint16_t square = Square(w, {0, 128, 0, 255});
    w.Timeline().Place(1, 1);
    // 8998 placements at depths 2 to 8999 test the display list size bound.
    for (uint16_t depth = 2; depth < 9000; ++depth)
        w.Timeline().Place(depth, square, depth % 20, 0);
    w.Timeline().ShowFrame();
    const auto bytes = w.Finish(true);

    SwfPlayer player(SwfCharacterLibrary::Load(bytes));
    EXPECT_LE(player.Root().objects.size(), kMaxDisplayListSize);
    int levels = 0;
    // Follows the instance at depth 1 down through each nested copy of the sprite and counts the
    // levels reached.
    for (const SwfTimelineInstance* inst = &player.Root(); inst && inst->objects.count(1); ++levels)
        inst = inst->objects.at(1).instance.get();
    EXPECT_LE(levels, kMaxSpriteNesting + 1);
    player.Tick();
    const QImage img = MovieSnapshot::RenderFirstFrame(bytes, QSize(40, 40));
    ASSERT_FALSE(img.isNull());
    // The square still covers the stage in the rendered frame, so the bounds did not stop the
    // frame from being drawn.
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 128, 0));
}

TEST(MovieSnapshot, RefusesWhatItCannotDrawWithAReason)
{
    SwfWriter w(6, {0, 400, 0, 400}, 12);
    w.Timeline().ShowFrame();
    const auto good = w.Finish(false);
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        QSize size;
    };
    const std::vector<Row> rows = {
        {"empty size", good, QSize(0, 10)},
        {"size beyond the bound", good, QSize(kMaxRenderSide + 1, 10)},
        {"LZMA", {'Z', 'W', 'S', 13, 30, 0, 0, 0, 0, 0, 0, 0}, QSize(10, 10)},
        {"garbage", {1, 2, 3, 4, 5, 6, 7, 8, 9}, QSize(10, 10)},
    };
    for (const Row& row : rows) {
        std::string error;
        // Every row must give a null image and also fill the error string.
        EXPECT_TRUE(MovieSnapshot::RenderFirstFrame(row.bytes, row.size, &error).isNull()) << row.what;
        EXPECT_FALSE(error.empty()) << row.what;
    }
    // The same good movie at a sensible size renders, so the failures above come from size and
    // content alone.
    EXPECT_FALSE(MovieSnapshot::RenderFirstFrame(good, QSize(10, 10)).isNull());
}

} // namespace

namespace {

TEST(SwfPlayer, SpritesThatRebuildThemselvesAtEveryLevelFinishTheirFrame)
{
    // Sprite 1 places itself three times, twice at the same depth (each
    // placement replaces the subtree before it): without a bound on the
    // instances made per tick this is 3^32 instantiations.
    SwfWriter w(6, {0, 400, 0, 400}, 12);
    SwfTimelineWriter self;
    self.Place(1, 1);
    self.Place(1, 1);
    self.Place(2, 1);
    self.ShowFrame();
    ASSERT_EQ(w.DefineSprite(self), 1);
    const uint16_t square = Square(w, {0, 0, 255, 255});
    w.Timeline().Place(1, 1);
    w.Timeline().Place(2, square);
    w.Timeline().ShowFrame();
    const auto bytes = w.Finish(false);

    SwfPlayer player(SwfCharacterLibrary::Load(bytes));
    player.Tick();
    // Going back to frame 0 with playback on rebuilds the self-placing sprites again, so the bound
    // must hold past the first tick too.
    player.GotoFrame(0, true);
    ASSERT_EQ(player.Root().objects.count(2), 1u);
    const QImage img = MovieSnapshot::RenderFirstFrame(bytes, QSize(20, 20));
    ASSERT_FALSE(img.isNull());
    // The square at depth 2 is drawn above the sprite at depth 1 and shows blue at the centre, so
    // the frame was finished.
    EXPECT_EQ(img.pixel(10, 10), qRgb(0, 0, 255));
}

} // namespace

namespace {

/// A PlaceObject3 body: the character at the depth with an empty matrix
/// and the given blend mode.
std::vector<uint8_t> PlaceWithBlend(uint16_t depth, uint16_t characterId, uint8_t blendMode)
{
    // Depth and character id are written low byte first.
    return {0x06, 0x02, uint8_t(depth), uint8_t(depth >> 8), uint8_t(characterId), uint8_t(characterId >> 8), 0x00,
            blendMode};
}

TEST(SwfRenderer, BlendModesCompositeOntoWhatLiesBelow)
{
    struct Row {
        const char* what;
        uint8_t mode;
        QRgb expected;
    } rows[] = {
        {"normal", 1, qRgb(50, 150, 20)},
        {"add", 8, qRgb(250, 250, 70)},
        {"subtract", 9, qRgb(150, 0, 30)},
        {"multiply", 3, qRgb(39, 59, 4)},
        {"screen", 4, qRgb(211, 191, 66)},
        {"darken", 6, qRgb(50, 100, 20)},
        {"difference", 7, qRgb(150, 50, 30)},
        {"alpha without a layer parent, drawn normal", 11, qRgb(50, 150, 20)},
        {"undefined, left out", 15, qRgb(200, 100, 50)},
    };
    for (const Row& row : rows) {
        SwfWriter w(8, {0, 400, 0, 400}, 12);
        const uint16_t under = Square(w, {200, 100, 50, 255});
        const uint16_t over = Square(w, {50, 150, 20, 255});
        w.Timeline().Place(1, under);
        w.Timeline().RawTag(70, PlaceWithBlend(2, over, row.mode));
        w.Timeline().ShowFrame();
        const QImage img = MovieSnapshot::RenderFirstFrame(w.Finish(false), QSize(20, 20));
        ASSERT_FALSE(img.isNull()) << row.what;
        const QRgb got = img.pixel(10, 10);
        // A tolerance of 2 absorbs rounding in the compositing arithmetic.
        EXPECT_NEAR(qRed(got), qRed(row.expected), 2) << row.what;
        EXPECT_NEAR(qGreen(got), qGreen(row.expected), 2) << row.what;
        EXPECT_NEAR(qBlue(got), qBlue(row.expected), 2) << row.what;
    }
}

TEST(SwfRenderer, GradientsFadingToTransparentBlackDarkenHalfway)
{
    SwfWriter w(8, {0, 400, 0, 400}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    SwfShapeBuilder b;
    FillStyle fill;
    fill.kind = uint8_t(FillKind::LinearGradient);
    fill.gradient.stops = {{0, {0, 0, 0, 0}}, {255, {255, 255, 255, 255}}};
    // Scales the 32768-unit gradient square down to 400 twips and centres it at (200,200), so the
    // stage runs from the first stop to the last and pixel 10 of 20 sits near the middle.
    fill.matrix = Matrix::Scale(400 / 32768.0, 400 / 32768.0).Then(Matrix::Translate(200, 200));
    b.Rectangle({0, 400, 0, 400}, b.AddFill(fill), 0);
    w.Timeline().Place(1, w.DefineShape(b.Build()));
    w.Timeline().ShowFrame();
    const QImage img = MovieSnapshot::RenderFirstFrame(w.Finish(false), QSize(20, 20));
    ASSERT_FALSE(img.isNull());
    // Halfway the colour is mid grey at half alpha: over white, three
    // quarters of white rather than white.
    EXPECT_NEAR(qRed(img.pixel(10, 10)), 191, 12);
}

TEST(SwfRenderer, AddedAlphaLeavesFullyTransparentBitmapPixelsOut)
{
    SwfWriter w(8, {0, 400, 0, 400}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    QImage bitmap(20, 20, QImage::Format_ARGB32);
    // Only the right half, x from 10 to 19, is painted; the left half stays fully transparent.
    bitmap.fill(Qt::transparent);
    for (int y = 0; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            bitmap.setPixel(x, y, qRgba(255, 0, 0, 128));
    const uint16_t id = w.DefineBitmap(bitmap);
    Placement p;
    p.depth = 1;
    p.characterId = id;
    // The 20-pixel bitmap scaled by 20 covers the 400-twip stage, one bitmap pixel per output
    // pixel.
    p.matrix = Matrix::Scale(20, 20);  // a bitmap pixel is a twip
    ColorTransform cx;
    cx.aAdd = 80;
    p.colorTransform = cx;
    w.Timeline().Place(p);
    w.Timeline().ShowFrame();
    const QImage img = MovieSnapshot::RenderFirstFrame(w.Finish(false), QSize(20, 20));
    ASSERT_FALSE(img.isNull());
    // A fully transparent pixel stays out even with alpha added, so the white background shows at
    // x=4.
    EXPECT_EQ(img.pixel(4, 10), qRgb(255, 255, 255));
    // The half-transparent red gains the added alpha.
    EXPECT_LT(qGreen(img.pixel(15, 10)), 100);
}

} // namespace
