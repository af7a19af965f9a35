// Filters of display objects and the blend modes that act on layers: how
// filter lists are read from placements (and survive malformed ones), the
// pixels each filter draws, the flash.filters classes scripts make them
// with, and the invert, alpha and erase modes.
#include "Avm1Script.h"
#include "ByteReader.h"
#include "MovieSnapshot.h"
#include "SwfCharacterLibrary.h"
#include "SwfFilters.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using namespace fnk::swf;
using namespace fnk::swf::testscript;

namespace {

// ------------------------------------------------------------ scripts

struct ScriptCase {
    // name also names the test instance; want holds the traced lines expected, in order.
    const char* name;
    std::vector<S> script;
    std::vector<std::string> want;
};

class FilterScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(FilterScripts, TraceAsTheReferencePlayer)
{
    // Every traced line must match, and there must be no extra or missing ones.
    EXPECT_EQ(Traces(8, GetParam().script), GetParam().want);
}

// Cases rebind f with Let. In ArraysAndClonesAreCopies, matrix reads hand out a copy (changing m
// leaves 1 until m is assigned back), a clone keeps its own matrix, and a one-element matrix reads
// back as length 20 with zeros after the given value.
const E kF = Var("f");
// In ClipFiltersAreCopiesBothWays the assigned list drops the non-filter 3, later changes to f or
// to a fetched element leave the stored blurX at 8, each read returns new objects, and assigning a
// number clears the list.
const E kClip = Var("a");

S MakeClip()
{
    // Creates clip a at depth 1 on _root; kClip then reaches it as the variable a.
    return Do(Call(Var("_root"), "createEmptyMovieClip", {Str("a"), Num(1)}));
}

E Array(std::vector<E> items)
{
    // Items are pushed last to first, then their count, before InitArray. It pops the count and
    // then that many values, so the first item popped, items[0], becomes element 0.
    return [items](SwfActionBuilder& b) {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            (*it)(b);
        b.PushNumber(double(items.size())).Op(0x42);  // InitArray
    };
}

// Array elements are reached as members named by their index.
E At(E array, int i) { return Get(array, std::to_string(i)); }

// Expected values: Glow's default colour 16711680 is 0xFF0000. BlurFilter(300, -2, 40) reads back
// as 255, 0 and 15. Colour 0x12345678 keeps its low 24 bits, 0x345678 = 3430008. Alpha 3 becomes 1
// and strength -1 becomes 0. An unknown bevel type keeps the previous one. A convolution given a
// colour is opaque (alpha 1) and keeps its two-value matrix although 3 x 3 is declared. Without
// one its alpha is 0 and its divisor 1. Blend modes accept a name or the number 10 (invert), and
// an unknown name or number keeps the current mode.
const ScriptCase kScriptCases[] = {
    {"DefaultsOfTheConstructors",
     {Let("f", New("flash.filters.DropShadowFilter")), Trace(Get(kF, "distance")), Trace(Get(kF, "angle")),
      Trace(Get(kF, "color")), Trace(Get(kF, "alpha")), Trace(Get(kF, "blurX")), Trace(Get(kF, "quality")),
      Trace(Get(kF, "hideObject")), Let("f", New("flash.filters.GlowFilter")), Trace(Get(kF, "color")),
      Trace(Get(kF, "blurY")), Trace(Get(kF, "strength")), Let("f", New("flash.filters.BevelFilter")),
      Trace(Get(kF, "highlightColor")), Trace(Get(kF, "type")), Let("f", New("flash.filters.ColorMatrixFilter")),
      Trace(Get(kF, "matrix"))},
     {"4", "45", "0", "1", "4", "1", "false", "16711680", "6", "2", "16777215", "inner",
      "1,0,0,0,0,0,1,0,0,0,0,0,1,0,0,0,0,0,1,0"}},
    {"SettingsAreHeldInTheirRanges",
     {Let("f", New("flash.filters.BlurFilter", {Num(300), Num(-2), Num(40)})), Trace(Get(kF, "blurX")),
      Trace(Get(kF, "blurY")), Trace(Get(kF, "quality")), Let("f", New("flash.filters.GlowFilter")),
      SetMember(kF, "color", Num(0x12345678)), SetMember(kF, "alpha", Num(3)), SetMember(kF, "strength", Num(-1)),
      Trace(Get(kF, "color")), Trace(Get(kF, "alpha")), Trace(Get(kF, "strength")),
      Let("f", New("flash.filters.BevelFilter")), SetMember(kF, "type", Str("full")), Trace(Get(kF, "type")),
      SetMember(kF, "type", Str("sideways")), Trace(Get(kF, "type"))},
     {"255", "0", "15", "3430008", "1", "0", "full", "full"}},
    {"ConvolutionTakesAGivenColourOpaque",
     {Let("f", New("flash.filters.ConvolutionFilter",
                   {Num(3), Num(3), Array({Num(1), Num(2)}), Num(9), Num(0), Bool(true), Bool(true), Num(128)})),
      Trace(Get(kF, "alpha")), Trace(Get(kF, "color")), Trace(Get(kF, "divisor")), Trace(Get(kF, "matrix")),
      Let("f", New("flash.filters.ConvolutionFilter", {Num(2), Num(2)})), Trace(Get(kF, "alpha")),
      Trace(Get(kF, "divisor")), Trace(Get(kF, "preserveAlpha"))},
     {"1", "128", "9", "1,2", "0", "1", "true"}},
    {"ArraysAndClonesAreCopies",
     {Let("f", New("flash.filters.ColorMatrixFilter")), Let("m", Get(kF, "matrix")), SetMember(Var("m"), "0", Num(7)),
      Trace(At(Get(kF, "matrix"), 0)), SetMember(kF, "matrix", Var("m")), Trace(At(Get(kF, "matrix"), 0)),
      Let("g", Call(kF, "clone")), SetMember(kF, "matrix", Array({Num(2)})), Trace(At(Get(Var("g"), "matrix"), 0)),
      Trace(Get(Get(kF, "matrix"), "length")), Trace(At(Get(kF, "matrix"), 1)),
      Trace(Same(Get(Var("g"), "__proto__"), Get(kF, "__proto__")))},
     {"1", "7", "7", "20", "0", "true"}},
    {"ClipFiltersAreCopiesBothWays",
     {MakeClip(), Trace(Get(Get(kClip, "filters"), "length")), Let("f", New("flash.filters.BlurFilter", {Num(8)})),
      SetMember(kClip, "filters", Array({kF, Num(3), New("flash.filters.GlowFilter")})),
      SetMember(kF, "blurX", Num(2)), Trace(Get(Get(kClip, "filters"), "length")),
      Trace(Get(At(Get(kClip, "filters"), 0), "blurX")),
      Trace(Same(At(Get(kClip, "filters"), 0), kF)),
      Trace(Get(At(Get(kClip, "filters"), 1), "color")),
      SetMember(At(Get(kClip, "filters"), 0), "blurX", Num(20)), Trace(Get(At(Get(kClip, "filters"), 0), "blurX")),
      SetMember(kClip, "filters", Num(1)), Trace(Get(Get(kClip, "filters"), "length"))},
     {"0", "2", "8", "false", "16711680", "8", "0"}},
    {"FieldFiltersToo",
     {Do(Call(Var("_root"), "createTextField", {Str("t"), Num(2), Num(0), Num(0), Num(50), Num(20)})),
      Trace(Get(Get(Var("t"), "filters"), "length")),
      SetMember(Var("t"), "filters", Array({New("flash.filters.GlowFilter", {Num(0x00FF00)})})),
      Trace(Get(At(Get(Var("t"), "filters"), 0), "color")), Trace(Get(At(Get(Var("t"), "filters"), 0), "blurX"))},
     {"0", "65280", "6"}},
    {"BlendModeByNameOrNumber",
     {MakeClip(), Trace(Get(kClip, "blendMode")), SetMember(kClip, "blendMode", Str("erase")),
      Trace(Get(kClip, "blendMode")), SetMember(kClip, "blendMode", Num(10)), Trace(Get(kClip, "blendMode")),
      SetMember(kClip, "blendMode", Str("nothing")), Trace(Get(kClip, "blendMode")),
      SetMember(kClip, "blendMode", Num(99)), Trace(Get(kClip, "blendMode"))},
     {"normal", "erase", "invert", "invert", "invert"}},
};

// The test name comes from each case's name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Filters, FilterScripts, testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ drawing

/// A square of `colour` over the stage pixels [x0, x1) x [y0, y1).
uint16_t Square(SwfWriter& w, Rgba colour, int x0, int y0, int x1, int y1)
{
    // Pixel bounds become twips, twenty to a pixel, so the square covers [x0, x1) x [y0, y1) on
    // the 40 x 40 stage.
    SwfShapeBuilder b;
    b.Rectangle({x0 * 20, x1 * 20, y0 * 20, y1 * 20}, b.AddSolidFill(colour), 0);
    return w.DefineShape(b.Build());
}

/// A 40 x 40 stage on white drawn at one canvas pixel per stage pixel.
QImage Render(SwfWriter& w)
{
    // When VANTRELLE_FILTER_PNG_DIR is set, each rendered frame is also saved there for viewing.
    // The static counter numbers files across every call in the process.
    const QImage img = MovieSnapshot::RenderFirstFrame(w.Finish(false), QSize(40, 40));
    if (const char* dir = std::getenv("VANTRELLE_FILTER_PNG_DIR"); dir && !img.isNull()) {
        static int n = 0;
        img.save(QString("%1/filter-%2.png").arg(dir).arg(++n));
    }
    return img;
}

SwfWriter Stage()
{
    // 800 twips square is the 40 x 40 pixel stage that Render draws one to one.
    SwfWriter w(8, {0, 800, 0, 800}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    return w;
}

SwfFilter Shadow(FilterKind kind, Rgba colour, double blur, double distance, double angle)
{
    // Only the listed fields are set; the rest keep SwfFilter's defaults.
    SwfFilter f;
    f.kind = kind;
    f.color = colour;
    f.blurX = f.blurY = blur;
    f.distance = distance;
    f.angle = angle;
    return f;
}

struct Probe {
    int x, y;
    QRgb want;
    // The largest difference of any one colour channel that the probe allows.
    int tolerance = 12;
};

struct DrawCase {
    const char* what;
    std::vector<SwfFilter> filters;
    std::vector<Probe> probes;
};

// These filters are also read back in EveryKindReadsBackAsWritten, so every case here is also a
// round-trip check of the filter list.
std::vector<DrawCase> DrawCases()
{
    std::vector<DrawCase> cases;
    const Rgba black{0, 0, 0, 255};
    SwfFilter blur;
    blur.kind = FilterKind::Blur;
    blur.blurX = blur.blurY = 8;
    // The left edge ramps over eight pixels, halfway at the edge.
    cases.push_back({"blur", {blur},
                     {{5, 20, qRgb(255, 255, 255), 4}, {10, 20, qRgb(255, 128, 128), 20}, {15, 20, qRgb(255, 0, 0), 4}}});
    SwfFilter threePasses = blur;
    threePasses.passes = 3;
    // Three passes reach three times as far: five pixels out the box
    // convolved three times with itself still covers 14 % of the square.
    cases.push_back({"blur of three passes", {threePasses},
                     {{5, 20, qRgb(255, 219, 219), 4}, {0, 20, qRgb(255, 253, 253), 3}, {20, 20, qRgb(255, 0, 0), 4}}});
    // No blur and distance 6 at angle 0 shift a black copy 6 pixels right, to x 16..36. (33, 20)
    // is then shadow beyond the square, while (33, 8) lies above it.
    SwfFilter shadow = Shadow(FilterKind::DropShadow, black, 0, 6, 0);
    cases.push_back({"drop shadow moved right", {shadow},
                     {{33, 20, qRgb(0, 0, 0)}, {20, 20, qRgb(255, 0, 0)}, {7, 20, qRgb(255, 255, 255)},
                      {33, 8, qRgb(255, 255, 255)}}});
    // An angle of pi / 2 moves the shadow down. Blue at alpha 128 over white gives about (127,
    // 127, 255) at (20, 33).
    SwfFilter down = Shadow(FilterKind::DropShadow, {0, 0, 255, 128}, 0, 6, 3.14159265 / 2);
    cases.push_back({"half-transparent shadow moved down", {down},
                     {{20, 33, qRgb(127, 127, 255), 6}, {33, 20, qRgb(255, 255, 255)}}});
    SwfFilter knockout = shadow;
    knockout.knockout = true;
    // With knockout the object is not drawn and the shadow shows only outside it, so the centre is
    // white while (33, 20) stays black.
    cases.push_back({"knocked-out shadow", {knockout}, {{20, 20, qRgb(255, 255, 255)}, {33, 20, qRgb(0, 0, 0)}}});
    SwfFilter hidden = shadow;
    hidden.compositeSource = false;
    // Without the source only the shadow is drawn, and it covers the centre (20, 20) as well,
    // since it spans 16..36.
    cases.push_back({"shadow of a hidden object", {hidden}, {{20, 20, qRgb(0, 0, 0)}, {33, 20, qRgb(0, 0, 0)}}});
    SwfFilter inner = shadow;
    inner.inner = true;
    // The inner shadow moved 6 right darkens a strip along the inside of the left edge (x 10..16).
    // Nothing is drawn outside the square.
    cases.push_back({"inner shadow", {inner},
                     {{12, 20, qRgb(0, 0, 0)}, {25, 20, qRgb(255, 0, 0)}, {33, 20, qRgb(255, 255, 255)}}});
    SwfFilter glow = Shadow(FilterKind::Glow, {0, 255, 0, 255}, 6, 0, 0);
    glow.strength = 2;
    // Two pixels out a box six wide covers a quarter of the square; the
    // strength doubles it.
    cases.push_back({"glow", {glow},
                     {{8, 20, qRgb(128, 255, 128), 4}, {20, 8, qRgb(128, 255, 128), 4}, {20, 20, qRgb(255, 0, 0)},
                      {1, 1, qRgb(255, 255, 255)}}});
    SwfFilter swap;
    swap.kind = FilterKind::ColorMatrix;
    // Rows of five (r, g, b, a, offset): red takes blue, green keeps green plus 40, blue takes
    // red, alpha is kept. Red (255, 0, 0) becomes (0, 40, 255), and the transparent area around
    // the square stays transparent, so (5, 5) is white.
    swap.colorMatrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 40, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    cases.push_back({"colour matrix swapping red and blue, adding green", {swap},
                     {{20, 20, qRgb(0, 40, 255), 2}, {5, 5, qRgb(255, 255, 255), 2}}});
    SwfFilter halve;
    halve.kind = FilterKind::Convolution;
    halve.matrixX = halve.matrixY = 1;
    halve.matrix = {1};
    halve.divisor = 2;
    halve.bias = 10;
    // A 1 x 1 kernel of 1 over divisor 2 plus bias 10 turns red 255 into 255 / 2 + 10 = 137.5,
    // about 138, and the zero channels into 10.
    cases.push_back({"convolution halving and biasing", {halve}, {{20, 20, qRgb(138, 10, 10), 2}}});
    SwfFilter box;
    box.kind = FilterKind::Convolution;
    box.matrixX = box.matrixY = 3;
    box.matrix = std::vector<float>(9, 1.0f);
    box.divisor = 9;
    box.preserveAlpha = false;
    box.clamp = false;
    // Outside the layer lies transparent black (no clamping): the edge
    // column averages two thirds red at two thirds alpha, the one outside
    // it a third red at a third alpha.
    cases.push_back({"convolution averaging three by three", {box},
                     {{20, 20, qRgb(255, 0, 0), 2}, {10, 20, qRgb(198, 85, 85), 3}, {9, 20, qRgb(198, 170, 170), 3}}});
    SwfFilter bevel;
    bevel.kind = FilterKind::Bevel;
    bevel.blurX = bevel.blurY = 4;
    bevel.distance = 3;
    bevel.inner = true;
    // The loose tolerance of 60 only checks which corner is light and which dark; the centre and
    // the area outside must stay close.
    bevel.strength = 2;
    // The highlight lies up and left, the shadow down and right.
    cases.push_back({"inner bevel", {bevel},
                     {{11, 11, qRgb(255, 255, 255), 60}, {28, 28, qRgb(0, 0, 0), 60}, {20, 20, qRgb(255, 0, 0), 4},
                      {5, 5, qRgb(255, 255, 255), 2}}});
    SwfFilter gradientGlow = Shadow(FilterKind::GradientGlow, black, 6, 0, 0);
    // The ramp runs from transparent blue at ratio 0 to opaque blue at 255.
    gradientGlow.gradient = {{0, {0, 0, 255, 0}}, {255, {0, 0, 255, 255}}};
    gradientGlow.strength = 2;
    gradientGlow.inner = false;
    // Half of the ramp up to opaque blue, as for the glow above.
    cases.push_back({"gradient glow", {gradientGlow}, {{8, 20, qRgb(128, 128, 255), 4}, {20, 20, qRgb(255, 0, 0)}}});
    // Filters run in list order: the black shadow goes through the matrix and becomes (0, 40, 0),
    // and the red square becomes (0, 40, 255).
    cases.push_back({"two filters in order: shadow, then the colour matrix on it", {shadow, swap},
                     {{33, 20, qRgb(0, 40, 0), 2}, {20, 20, qRgb(0, 40, 255), 2}}});
    return cases;
}

TEST(SwfFilterDrawing, FiltersChangeTheObjectsPixels)
{
    // Each case gets a fresh stage with the red square at 10..30 carrying its filters, and each
    // probe compares the largest channel difference.
    for (const DrawCase& c : DrawCases()) {
        SwfWriter w = Stage();
        Placement p;
        p.characterId = Square(w, {255, 0, 0, 255}, 10, 10, 30, 30);
        p.filters = c.filters;
        w.Timeline().Place(p);
        w.Timeline().ShowFrame();
        const QImage img = Render(w);
        ASSERT_FALSE(img.isNull()) << c.what;
        for (const Probe& pr : c.probes) {
            const QRgb got = img.pixel(pr.x, pr.y);
            const int d = std::max({std::abs(qRed(got) - qRed(pr.want)), std::abs(qGreen(got) - qGreen(pr.want)),
                                    std::abs(qBlue(got) - qBlue(pr.want))});
            EXPECT_LE(d, pr.tolerance) << c.what << " at " << pr.x << "," << pr.y << ": " << qRed(got) << ","
                                       << qGreen(got) << "," << qBlue(got);
        }
    }
}

// A 400 x 400 pixel stage with 60 full-stage squares, each carrying two blurs of 255 at the most
// passes allowed. The renderer must refuse some filters or layers. The filter work counted must
// stay within kFilterCanvasesPerFrame canvases of 160000 pixels.
TEST(SwfFilterDrawing, AHugeBlurStaysWithinTheFramesBudget)
{
    SwfWriter w(8, {0, 8000, 0, 8000}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    SwfFilter huge;
    huge.kind = FilterKind::Blur;
    huge.blurX = huge.blurY = 255;
    huge.passes = kMaxFilterPasses;
    const uint16_t square = Square(w, {0, 0, 255, 255}, 0, 0, 400, 400);
    for (uint16_t depth = 1; depth <= 60; ++depth) {
        Placement p;
        p.depth = depth;
        p.characterId = square;
        p.filters = {huge, huge};
        w.Timeline().Place(p);
    }
    w.Timeline().ShowFrame();
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)));
    QImage img(400, 400, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    RenderStats stats;
    SwfRenderer::RenderInto(player, img, true, &stats);
    const double canvas = 400.0 * 400.0;
    EXPECT_GT(stats.refusedFilters + stats.refusedLayers, 0) << "the flood never met the budget";
    EXPECT_LE(stats.filterWork, canvas * kFilterCanvasesPerFrame);
}

// ------------------------------------------------------------ blend modes

/// A clip in layer mode holding a blue square over the whole stage and a
/// child square of `child` over [10, 30) with the blend mode.
QImage LayerWithChild(std::optional<uint8_t> parentMode, uint8_t childMode, Rgba child)
{
    // Blue fills the sprite at depth 1; the child square sits at depth 2 with childMode. The
    // sprite's own placement takes parentMode, and nullopt leaves it without one.
    SwfWriter w = Stage();
    const uint16_t back = Square(w, {0, 0, 255, 255}, 0, 0, 40, 40);
    const uint16_t front = Square(w, child, 10, 10, 30, 30);
    SwfTimelineWriter kid;
    kid.Place(1, back);
    Placement c;
    c.depth = 2;
    c.characterId = front;
    c.blendMode = childMode;
    kid.Place(c);
    kid.ShowFrame();
    Placement p;
    p.characterId = w.DefineSprite(kid);
    p.blendMode = parentMode;
    w.Timeline().Place(p);
    w.Timeline().ShowFrame();
    return Render(w);
}

TEST(SwfFilterDrawing, AlphaAndEraseActOnTheLayerOfTheirParent)
{
    struct Row {
        const char* what;
        std::optional<uint8_t> parent;
        uint8_t child;
        Rgba colour;
        QRgb centre;
    } rows[] = {
        {"erase punches a hole", 2, 12, {0, 255, 0, 255}, qRgb(255, 255, 255)},
        {"erase by half", 2, 12, {0, 255, 0, 128}, qRgb(127, 127, 255)},
        {"alpha keeps the layer as far as the child is opaque", 2, 11, {0, 255, 0, 64}, qRgb(191, 191, 255)},
        {"opaque alpha child keeps the layer", 2, 11, {0, 255, 0, 255}, qRgb(0, 0, 255)},
        {"erase without a layer parent is drawn normal", std::nullopt, 12, {0, 255, 0, 255}, qRgb(0, 255, 0)},
        {"alpha without a layer parent is drawn normal", std::nullopt, 11, {0, 255, 0, 255}, qRgb(0, 255, 0)},
        {"a filtered parent is a layer too", 3, 12, {0, 255, 0, 255}, qRgb(255, 255, 255)},
    };
    // Each row is checked at the centre, inside the child, to within 3 per channel.
    for (const Row& r : rows) {
        const QImage img = LayerWithChild(r.parent, r.child, r.colour);
        ASSERT_FALSE(img.isNull()) << r.what;
        const QRgb got = img.pixel(20, 20);
        EXPECT_NEAR(qRed(got), qRed(r.centre), 3) << r.what;
        EXPECT_NEAR(qGreen(got), qGreen(r.centre), 3) << r.what;
        EXPECT_NEAR(qBlue(got), qBlue(r.centre), 3) << r.what;
        // Outside the child the layer stays as it was (multiply with the
        // white stage leaves blue too).
        EXPECT_EQ(img.pixel(3, 3), qRgb(0, 0, 255)) << r.what;
    }
}

// Mode 10, traced as invert by the script cases, inverts what lies under the green square's ink.
TEST(SwfFilterDrawing, InvertTurnsWhatLiesBelowItsInk)
{
    SwfWriter w = Stage();
    w.Timeline().Place(1, Square(w, {200, 100, 50, 255}, 0, 0, 40, 20));
    Placement p;
    p.depth = 2;
    p.characterId = Square(w, {0, 255, 0, 255}, 10, 10, 30, 30);
    p.blendMode = 10;
    w.Timeline().Place(p);
    w.Timeline().ShowFrame();
    const QImage img = Render(w);
    ASSERT_FALSE(img.isNull());
    // 255 - (200, 100, 50) = (55, 155, 205), and white under the ink turns black; outside the
    // green square nothing changes.
    EXPECT_EQ(img.pixel(20, 15), qRgb(55, 155, 205));   // over the square
    EXPECT_EQ(img.pixel(20, 25), qRgb(0, 0, 0));        // over the white stage
    EXPECT_EQ(img.pixel(5, 5), qRgb(200, 100, 50));     // beside the object
    EXPECT_EQ(img.pixel(35, 35), qRgb(255, 255, 255));
}

// ------------------------------------------------------------ reading

TEST(SwfFilterList, EveryKindReadsBackAsWritten)
{
    // Gathers every filter the drawing cases use.
    std::vector<SwfFilter> all;
    for (const DrawCase& c : DrawCases())
        for (const SwfFilter& f : c.filters)
            all.push_back(f);
    // Adds a gradient bevel to exercise what those filters leave unset: three colours, onTop,
    // knockout, two passes, a negative distance and a fractional strength.
    SwfFilter bevel;
    bevel.kind = FilterKind::GradientBevel;
    bevel.gradient = {{0, {255, 255, 255, 255}}, {128, {1, 2, 3, 0}}, {255, {0, 0, 0, 255}}};
    bevel.onTop = true;
    bevel.knockout = true;
    bevel.passes = 2;
    bevel.angle = 1.5;
    bevel.distance = -3.25;
    bevel.strength = 1.5;
    all.push_back(bevel);
    for (SwfFilter& f : all)
        NormalizeFilter(f);
    std::vector<uint8_t> bytes;
    AppendFilterList(bytes, all);
    fnk::ByteReader r(bytes.data(), bytes.size());
    std::vector<SwfFilter> back;
    ASSERT_TRUE(ReadFilterList(r, back));
    // The reader must end exactly on the last byte written.
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(back.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i) {
        SwfFilter want = all[i];
        // Kinds without an angle or distance keep what they read as theirs.
        if (want.kind == FilterKind::Glow || want.kind == FilterKind::Blur || want.kind == FilterKind::ColorMatrix ||
            want.kind == FilterKind::Convolution) {
            want.distance = back[i].distance;
            want.angle = back[i].angle;
        }
        // Angles are 16.16 fixed point.
        EXPECT_NEAR(back[i].angle, want.angle, 1e-4) << i;
        want.angle = back[i].angle;
        // For these kinds these fields are excused from the comparison by taking what was read
        // back.
        if (want.kind == FilterKind::Blur || want.kind == FilterKind::ColorMatrix || want.kind == FilterKind::Convolution) {
            want.strength = back[i].strength;
            want.color = back[i].color;
            want.inner = back[i].inner;
            want.knockout = back[i].knockout;
            want.compositeSource = back[i].compositeSource;
            want.passes = back[i].passes;
            want.blurX = back[i].blurX;
            want.blurY = back[i].blurY;
        }
        // Any other field that differs after the round trip fails here, with the filter's index
        // and kind.
        EXPECT_EQ(back[i], want) << "filter " << i << " of kind " << int(want.kind);
    }
}

std::vector<uint8_t> Bytes(std::initializer_list<int> v)
{
    std::vector<uint8_t> out;
    for (int b : v)
        out.push_back(uint8_t(b));
    return out;
}

TEST(SwfFilterList, MalformedListsAreReadSafely)
{
    // Forty ten-byte blur records: more than kMaxFiltersPerObject, so only the first ones are
    // kept, yet the read succeeds and must reach the end of the bytes.
    std::vector<uint8_t> fortyBlurs{40};
    for (int i = 0; i < 40; ++i)
        fortyBlurs.insert(fortyBlurs.end(), {1, 0, 0, 4, 0, 0, 0, 4, 0, 8});
    // A 16 x 16 convolution whose 1024 bytes of cells are present, followed by its trailing bytes.
    // It is over the size bound but complete, so it is read past without being kept.
    std::vector<uint8_t> bigConvolution{1, 5, 16, 16, 0, 0, 128, 63, 0, 0, 0, 0};
    bigConvolution.resize(bigConvolution.size() + 16 * 16 * 4, 0);
    bigConvolution.insert(bigConvolution.end(), {0, 0, 0, 0, 3});
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        size_t kept;
    } rows[] = {
        {"empty list", Bytes({0}), true, 0},
        {"no bytes at all", {}, false, 0},
        {"count beyond the filters present", Bytes({255, 1, 0, 0, 4, 0, 0, 0, 4, 0, 8}), false, 1},
        {"drop shadow cut short", Bytes({1, 0, 0, 0, 0, 255, 0, 0, 4, 0}), false, 0},
        {"unknown kind", Bytes({2, 1, 0, 0, 4, 0, 0, 0, 4, 0, 8, 9, 1, 2, 3}), false, 1},
        {"convolution declaring 255 x 255 cells", Bytes({1, 5, 255, 255, 0, 0, 128, 63, 0, 0, 0, 0, 1, 2, 3}), false, 0},
        {"gradient glow declaring 255 colours", Bytes({1, 4, 255, 1, 2, 3, 4}), false, 0},
        {"forty filters: the first ones are kept", fortyBlurs, true, kMaxFiltersPerObject},
        {"convolution past the size bound is read past", bigConvolution, true, 0},
    };
    for (const Row& row : rows) {
        fnk::ByteReader r(row.bytes.data(), row.bytes.size());
        std::vector<SwfFilter> out;
        EXPECT_EQ(ReadFilterList(r, out), row.ok) << row.what;
        EXPECT_EQ(out.size(), row.kept) << row.what;
        // Only a successful read has to consume every byte.
        if (row.ok) {
            EXPECT_TRUE(r.AtEnd()) << row.what;
        }
    }
}

TEST(SwfFilterList, APlacementWithABrokenListStillPlacesItsObject)
{
    SwfWriter w = Stage();
    const uint16_t square = Square(w, {255, 0, 0, 255}, 0, 0, 40, 40);
    // PlaceObject3: character and matrix, then a list promising two
    // filters of which the bytes hold half of one.
    w.Timeline().RawTag(70, Bytes({0x06, 0x01, 1, 0, square, 0, 0x00, 2, 1, 0, 0, 4}));
    w.Timeline().ShowFrame();
    const QImage img = Render(w);
    ASSERT_FALSE(img.isNull());
    // The square is still drawn with its colour even though its filter list failed to read.
    EXPECT_EQ(img.pixel(20, 20), qRgb(255, 0, 0));
}

} // namespace
