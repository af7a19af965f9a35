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
    const char* name;
    std::vector<S> script;
    std::vector<std::string> want;
};

class FilterScripts : public testing::TestWithParam<ScriptCase> {};

TEST_P(FilterScripts, TraceAsTheReferencePlayer)
{
    EXPECT_EQ(Traces(8, GetParam().script), GetParam().want);
}

const E kF = Var("f");
const E kClip = Var("a");

S MakeClip()
{
    return Do(Call(Var("_root"), "createEmptyMovieClip", {Str("a"), Num(1)}));
}

E Array(std::vector<E> items)
{
    return [items](SwfActionBuilder& b) {
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            (*it)(b);
        b.PushNumber(double(items.size())).Op(0x42);  // InitArray
    };
}

E At(E array, int i) { return Get(array, std::to_string(i)); }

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
    {"BlendModeByNameOrNumber",
     {MakeClip(), Trace(Get(kClip, "blendMode")), SetMember(kClip, "blendMode", Str("erase")),
      Trace(Get(kClip, "blendMode")), SetMember(kClip, "blendMode", Num(10)), Trace(Get(kClip, "blendMode")),
      SetMember(kClip, "blendMode", Str("nothing")), Trace(Get(kClip, "blendMode")),
      SetMember(kClip, "blendMode", Num(99)), Trace(Get(kClip, "blendMode"))},
     {"normal", "erase", "invert", "invert", "invert"}},
};

INSTANTIATE_TEST_SUITE_P(Filters, FilterScripts, testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
