// What BitmapData.draw copies (masks and masked clips leave nothing, a
// matrix with a part that is no number places nothing, a bitmap source takes
// the whole colour transform) and how setMask ends a clip's timeline mask.
#include "Avm1Script.h"
#include "SwfRenderer.h"
#include "SwfShapeBuilder.h"

#include <gtest/gtest.h>

#include <QImage>

using namespace fnk::swf;
using namespace fnk::swf::testscript;

namespace {

/// Statements drawing a filled 20 x 20 square into the new clip `name`.
std::vector<S> Square(const std::string& name, double depth, double color)
{
    const E clip = Var(name);
    std::vector<S> s{Do(Call(Var("_root"), "createEmptyMovieClip", {Str(name), Num(depth)})),
                     Do(Call(clip, "beginFill", {Num(color)})),
                     Do(Call(clip, "moveTo", {Num(0), Num(0)}))};
    for (auto [x, y] : {std::pair{20, 0}, {20, 20}, {0, 20}, {0, 0}})
        s.push_back(Do(Call(clip, "lineTo", {Num(x), Num(y)})));
    s.push_back(Do(Call(clip, "endFill")));
    return s;
}

E Null()
{
    return [](SwfActionBuilder& b) { b.PushNull(); };
}

E NaN()
{
    return [](SwfActionBuilder& b) { b.PushNumber(0).PushNumber(0).Op(0x0D); };
}

struct DrawCase {
    const char* name;
    std::vector<S> draw;             ///< after the squares p (red) and m (blue) and bd, a white bitmap
    std::vector<std::string> want;   ///< whether bd is still white at (5, 5), then its pixel at (10, 10)
};

class BitmapDraw : public testing::TestWithParam<DrawCase> {};

TEST_P(BitmapDraw, CopiesWhatTheReferenceCopies)
{
    std::vector<S> script = Square("p", 1, 0xFF0000);
    for (S& s : Square("m", 2, 0x0000FF))
        script.push_back(s);
    script.push_back(Let("bd", New("flash.display.BitmapData", {Num(20), Num(20), Bool(false), Num(0xFFFFFF)})));
    script.insert(script.end(), GetParam().draw.begin(), GetParam().draw.end());
    script.push_back(Trace(Same(Call(Var("bd"), "getPixel", {Num(5), Num(5)}), Num(0xFFFFFF))));
    script.push_back(Trace(Call(Var("bd"), "getPixel", {Num(10), Num(10)})));
    EXPECT_EQ(Traces(8, script), GetParam().want) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Avm1, BitmapDraw,
    testing::Values(
        DrawCase{"a plain clip", {Do(Call(Var("bd"), "draw", {Var("p")}))}, {"false", "16711680"}},
        DrawCase{"a masked clip",
                 {Do(Call(Var("p"), "setMask", {Var("m")})), Do(Call(Var("bd"), "draw", {Var("p")}))},
                 {"true", "16777215"}},
        DrawCase{"the mask",
                 {Do(Call(Var("p"), "setMask", {Var("m")})), Do(Call(Var("bd"), "draw", {Var("m")}))},
                 {"true", "16777215"}},
        DrawCase{"a mask taken off again",
                 {Do(Call(Var("p"), "setMask", {Var("m")})), Do(Call(Var("p"), "setMask", {Null()})),
                  Do(Call(Var("bd"), "draw", {Var("p")}))},
                 {"false", "16711680"}},
        DrawCase{"a matrix moved by NaN",
                 {Do(Call(Var("bd"), "draw",
                          {Var("p"), New("flash.geom.Matrix", {Num(1), Num(0), Num(0), Num(1), Num(0), NaN()})}))},
                 {"true", "16777215"}},
        // A transparent bitmap with one opaque red pixel, drawn with green
        // and alpha offsets: the red pixel turns yellow, the empty ones stay empty.
        DrawCase{"a bitmap with a colour transform",
                 {Let("src", New("flash.display.BitmapData", {Num(20), Num(20), Bool(true), Num(0)})),
                  Do(Call(Var("src"), "setPixel32", {Num(10), Num(10), Num(0xFFFF0000)})),
                  Do(Call(Var("bd"), "draw",
                          {Var("src"), New("flash.geom.Matrix"),
                           New("flash.geom.ColorTransform",
                               {Num(1), Num(1), Num(1), Num(1), Num(0), Num(255), Num(0), Num(255)})}))},
                 {"true", "16776960"}}));

/// A 100 x 100 movie: clip "a" (a red square over the top-left quarter) masks
/// the timeline's layer 2, clip "b" (green over the lower half); then `script`.
QImage MaskMovie(const std::vector<S>& script)
{
    SwfWriter w(8, {0, 2000, 0, 2000}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    auto sprite = [&w](Rect r, Rgba color) {
        SwfShapeBuilder b;
        b.Rectangle(r, b.AddSolidFill(color), 0);
        SwfTimelineWriter t;
        t.Place(1, w.DefineShape(b.Build()));
        t.ShowFrame();
        return w.DefineSprite(t);
    };
    const uint16_t red = sprite({0, 1000, 0, 1000}, {255, 0, 0, 255});
    const uint16_t green = sprite({0, 2000, 1000, 2000}, {0, 255, 0, 255});
    Placement a;
    a.depth = 1;
    a.characterId = red;
    a.name = "a";
    a.clipDepth = 2;
    w.Timeline().Place(a);
    Placement b;
    b.depth = 2;
    b.characterId = green;
    b.name = "b";
    w.Timeline().Place(b);
    w.Timeline().DoAction(Script(script).Bytes());
    w.Timeline().ShowFrame();
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)));
    return SwfRenderer::Render(player, QSize(100, 100)).convertToFormat(QImage::Format_RGB32);
}

TEST(Avm1Masks, SetMaskEndsTheClipsTimelineMask)
{
    const QImage masked = MaskMovie({});
    EXPECT_EQ(masked.pixel(25, 25), qRgb(255, 255, 255));  // the mask is not drawn
    EXPECT_EQ(masked.pixel(25, 75), qRgb(255, 255, 255));  // b lies outside it
    const QImage shown = MaskMovie({Do(Call(Var("a"), "setMask", {Null()}))});
    EXPECT_EQ(shown.pixel(25, 25), qRgb(255, 0, 0));
    EXPECT_EQ(shown.pixel(75, 75), qRgb(0, 255, 0));
}

} // namespace
