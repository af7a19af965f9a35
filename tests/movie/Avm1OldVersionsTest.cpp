// Rules of movies of SWF 4 and 5 (slash paths, variables that are never
// clips, text in the Western code page, functions running on the caller's
// timeline, buttons that are no objects), operand conversions of StartDrag
// and WaitForFrame2, and TextSnapshot after duplication: small movies
// written here, with what the reference player prints for them.
#include "Avm1Script.h"
#include "Avm1Vm.h"
#include "SwfLegacyText.h"

#include <gtest/gtest.h>

using namespace fnk::swf;
using namespace fnk::swf::testscript;

namespace {

enum : uint8_t {
    kStringAdd = 0x21, kGetProperty = 0x22, kCloneSprite = 0x24, kStartDrag = 0x27, kWaitForFrame2 = 0x8D,
};

/// Runs a movie for `frames` frames and returns its traces.
std::vector<std::string> RunMovie(const std::vector<uint8_t>& bytes, int frames = 1)
{
    std::vector<std::string> lines;
    SwfPlayer player(SwfCharacterLibrary::Load(bytes), SwfPlayer::CommandHandler{},
                     [&lines](const std::string& l) { lines.push_back(l); });
    for (int f = 1; f < frames; ++f)
        player.Tick();
    return lines;
}

/// A named placement at `x` twips.
Placement Named(uint16_t depth, uint16_t characterId, const std::string& name, double x = 0)
{
    Placement p;
    p.depth = depth;
    p.characterId = characterId;
    p.matrix = Matrix::Translate(x, 0);
    p.name = name;
    return p;
}

// ------------------------------------------------------------ SWF 4 paths

/// A SWF 4 movie: clip "a" at x = 2 holding clip "child" at x = 1, the root
/// variable root_var = 5 and a's variable v = "in a"; then `script`.
std::vector<uint8_t> Swf4Movie(const SwfActionBuilder& script)
{
    SwfWriter w(4, {0, 2000, 0, 2000}, 12);
    SwfTimelineWriter empty;
    empty.ShowFrame();
    const uint16_t leaf = w.DefineSprite(empty);
    SwfTimelineWriter inner;
    inner.Place(Named(1, leaf, "child", 20));
    inner.ShowFrame();
    const uint16_t sprite = w.DefineSprite(inner);
    w.Timeline().Place(Named(1, sprite, "a", 40));
    SwfActionBuilder setup;
    setup.PushString("root_var").PushNumber(5).Op(kSetVariable);
    setup.PushString("/a:v").PushString("in a").Op(kSetVariable);
    std::vector<uint8_t> code = setup.Body();
    code.insert(code.end(), script.Body().begin(), script.Body().end());
    code.push_back(0);
    w.Timeline().DoAction(code);
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

struct PathCase {
    const char* path;
    const char* x;  ///< _x of the clip the path names as a target ("" when none)
};

class Swf4TargetPaths : public testing::TestWithParam<PathCase> {};

TEST_P(Swf4TargetPaths, NameTheClipsOfTheReference)
{
    // trace("" + getProperty(path, _x))
    SwfActionBuilder s;
    s.PushString("").PushString(GetParam().path).PushNumber(0).Op(kGetProperty).Op(kStringAdd).Op(kTrace);
    EXPECT_EQ(RunMovie(Swf4Movie(s)), std::vector<std::string>{GetParam().x}) << GetParam().path;
}

INSTANTIATE_TEST_SUITE_P(Avm1, Swf4TargetPaths,
                         testing::Values(PathCase{"/", "0"}, PathCase{"//", ""}, PathCase{"a", "2"},
                                         PathCase{"a/", "2"}, PathCase{"/a/", "2"}, PathCase{"//a", ""},
                                         PathCase{"a/..", "0"}, PathCase{"a/..:", ""}, PathCase{"../a", ""},
                                         PathCase{"a/child", "1"}, PathCase{"a:child", ""},
                                         PathCase{"a.child", ""}, PathCase{"_level0", "0"},
                                         PathCase{"_LEVEL0/a", "2"}, PathCase{"_flash0/a", "2"},
                                         PathCase{"_level0:root_var", "0"}, PathCase{"_level0.a/child", ""},
                                         PathCase{"_level1", ""}, PathCase{"/_level0", ""},
                                         PathCase{"_level0/_level0", ""}, PathCase{"_root", ""},
                                         PathCase{"this", ""}));

struct VariableCase {
    const char* name;
    const char* value;  ///< what "" + the variable gives
};

class Swf4Variables : public testing::TestWithParam<VariableCase> {};

TEST_P(Swf4Variables, AreNeverClipsAndTakeTargetsBeforeAColon)
{
    SwfActionBuilder s;
    s.PushString("").PushString(GetParam().name).Op(kGetVariable).Op(kStringAdd).Op(kTrace);
    EXPECT_EQ(RunMovie(Swf4Movie(s)), std::vector<std::string>{GetParam().value}) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Avm1, Swf4Variables,
                         testing::Values(VariableCase{"root_var", "5"}, VariableCase{"/:root_var", "5"},
                                         VariableCase{":root_var", ""}, VariableCase{"_level0:root_var", "5"},
                                         VariableCase{"/a:v", "in a"}, VariableCase{"a/:v", "in a"},
                                         VariableCase{"a/../a:v", "in a"}, VariableCase{"a:root_var", ""},
                                         VariableCase{"a.v", ""}, VariableCase{"a", ""}, VariableCase{"/a", ""},
                                         VariableCase{"_root", ""}, VariableCase{"this", ""}));

// ------------------------------------------------------- text of SWF 5

struct TextCase {
    const char* bytes;
    uint8_t version;
    const char* utf8;
};

class LegacyText : public testing::TestWithParam<TextCase> {};

TEST_P(LegacyText, ReadsOldMoviesInTheWesternCodePage)
{
    EXPECT_EQ(LegacyTextToUtf8(GetParam().bytes, GetParam().version), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Avm1, LegacyText,
    testing::Values(TextCase{"test\xC5test", 5, "test\xC3\x85test"},       // Å
                    TextCase{"\x80 \x9F", 4, "\xE2\x82\xAC \xC5\xB8"},     // € Ÿ
                    TextCase{"\x81", 5, "\xC2\x81"},                       // unassigned: the C1 control
                    TextCase{"caf\xC3\xA9", 5, "caf\xC3\xA9"},             // valid UTF-8 stays
                    TextCase{"\xE9t\xE9", 5, "\xC3\xA9t\xC3\xA9"},         // not UTF-8: every byte converts
                    TextCase{"\xED\xA0\x80", 5, "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // a surrogate is not UTF-8
                    TextCase{"test\xC5test", 6, "test\xC5test"},           // version 6 is UTF-8 as it is
                    TextCase{"plain", 5, "plain"}));

TEST(Avm1OldVersions, AVersion5MovieTracesItsStringsConvertedWithTheirLength)
{
    for (uint8_t version : {5, 6}) {
        auto lines = Traces(version, {Trace(Str("t\xE9")), Trace(Get(Str("t\xE9"), "length"))});
        const std::vector<std::string> want5{"t\xC3\xA9", "2"};
        if (version == 5)
            EXPECT_EQ(lines, want5);
        else
            EXPECT_EQ(lines.at(0), "t\xE9");  // version 6 keeps the bytes as they are
    }
}

// ------------------------------------------ functions and buttons of SWF 5

/// A movie of `version`: the root defines a function `where` tracing the
/// target path of its timeline; clip "circle" calls it as _root.where()
/// from its second frame.
std::vector<uint8_t> CallerMovie(uint8_t version)
{
    SwfWriter w(version, {0, 2000, 0, 2000}, 12);
    SwfActionBuilder call;
    call.PushNumber(0).PushString("_root").Op(kGetVariable).PushString("where").Op(kCallMethod).Op(kPop);
    SwfTimelineWriter clip;
    clip.ShowFrame();
    clip.DoAction(call.Bytes());
    clip.ShowFrame();
    const uint16_t sprite = w.DefineSprite(clip);
    SwfActionBuilder body;
    body.PushString("").PushNumber(11).Op(kGetProperty).Op(kTrace);  // _target of ""
    SwfActionBuilder def;
    def.DefineFunction("where", {}, body);
    w.Timeline().DoAction(def.Bytes());
    w.Timeline().Place(Named(1, sprite, "circle"));
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

TEST(Avm1OldVersions, ASwf5FunctionRunsOnItsCallersTimelineALaterOneOnItsOwn)
{
    EXPECT_EQ(RunMovie(CallerMovie(5), 2), std::vector<std::string>{"/circle"});
    EXPECT_EQ(RunMovie(CallerMovie(6), 2), std::vector<std::string>{"/"});
}

/// A movie of `version` with an unnamed button at the root whose up state is
/// a clip tracing `_parent` and the type of `_root.instance1`.
std::vector<uint8_t> ButtonMovie(uint8_t version)
{
    SwfWriter w(version, {0, 2000, 0, 2000}, 12);
    SwfActionBuilder s;
    s.PushString("_parent").Op(kGetVariable).Op(kTrace);
    s.PushString("_root").Op(kGetVariable).PushString("instance1").Op(kGetMember).Op(0x44).Op(kTrace);
    SwfTimelineWriter inner;
    inner.DoAction(s.Bytes());
    inner.ShowFrame();
    const uint16_t sprite = w.DefineSprite(inner);
    ButtonPlan plan;
    ButtonPlan::Record up;
    up.characterId = sprite;
    plan.records.push_back(up);
    const uint16_t button = w.DefineButton(plan);
    w.Timeline().Place(1, button);
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

TEST(Avm1OldVersions, ASwf5ButtonIsItsTimelineToScripts)
{
    EXPECT_EQ(RunMovie(ButtonMovie(5)), (std::vector<std::string>{"_level0", "movieclip"}));
    EXPECT_EQ(RunMovie(ButtonMovie(6)), (std::vector<std::string>{"_level0.instance1", "object"}));
}

// -------------------------------------------- StartDrag and WaitForFrame2

/// Statements making `var`, an object whose valueOf and toString trace
/// their calls and answer `number` and `text`.
std::vector<S> Noisy(const std::string& var, double number)
{
    auto method = [&](const char* name, E answer) {
        SwfActionBuilder body;
        body.PushString(var + "." + name).Op(kTrace);
        answer(body);
        body.Op(0x3E);
        return SetMember(Var(var), name, [body](SwfActionBuilder& b) { b.DefineFunction("", {}, body); });
    };
    return {Let(var, New("Object")), method("valueOf", Num(number)), method("toString", Str("/"))};
}

struct DragCase {
    const char* name;
    double constrain;
    std::vector<std::string> want;
};

class StartDragOperands : public testing::TestWithParam<DragCase> {};

TEST_P(StartDragOperands, ConvertAndReadTheRectangleForConstraintOne)
{
    std::vector<S> script;
    for (const char* v : {"x1", "y1", "x2", "y2", "lock"})
        for (S& s : Noisy(v, 0))
            script.push_back(s);
    for (S& s : Noisy("constrain", GetParam().constrain))
        script.push_back(s);
    for (S& s : Noisy("target", 0))
        script.push_back(s);
    script.push_back([](SwfActionBuilder& b) {
        for (const char* v : {"x1", "y1", "x2", "y2", "constrain", "lock", "target"})
            b.PushString(v).Op(kGetVariable);
        b.Op(kStartDrag);
    });
    EXPECT_EQ(Traces(8, script), GetParam().want) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Avm1, StartDragOperands,
    testing::Values(DragCase{"constrained", 1,
                             {"target.toString", "lock.valueOf", "constrain.valueOf", "y2.valueOf", "x2.valueOf",
                              "y1.valueOf", "x1.valueOf"}},
                    DragCase{"other flag", 7, {"target.toString", "lock.valueOf", "constrain.valueOf"}},
                    DragCase{"free", 0, {"target.toString", "lock.valueOf", "constrain.valueOf"}}));

TEST(Avm1OldVersions, WaitForFrame2ConvertsItsFrameAndFindsItLoaded)
{
    std::vector<S> script = Noisy("frame", 1);
    script.push_back([](SwfActionBuilder& b) {
        b.PushString("frame").Op(kGetVariable).Raw(kWaitForFrame2, {1});
        b.PushString("loaded").Op(kTrace);
    });
    EXPECT_EQ(Traces(8, script), (std::vector<std::string>{"frame.toString", "loaded"}));
}

// ------------------------------------------------------------ TextSnapshot

TEST(Avm1OldVersions, DuplicatingAClipHandsItsStaticTextToTheCopy)
{
    SwfWriter w(8, {0, 2000, 0, 2000}, 12);
    // Static text of two glyphs of a font the movie does not define.
    const uint16_t text = w.DefineRaw(11, {0x00, 0x00, 8, 8, 0x88, 0, 0, 240, 0, 2, 0, 100, 1, 100, 0});
    SwfTimelineWriter inner;
    inner.Place(1, text);
    inner.ShowFrame();
    const uint16_t sprite = w.DefineSprite(inner);
    w.Timeline().Place(Named(1, sprite, "child"));
    auto count = [](const char* clip) {
        return Trace(Call(New("TextSnapshot", {Var(clip)}), "getCount"));
    };
    auto clone = [](const char* from, const char* to, double depth) {
        return S([=](SwfActionBuilder& b) {
            b.PushString(from).PushString(to).PushNumber(depth).Op(kCloneSprite);
        });
    };
    SwfActionBuilder s = Script({count("child"), clone("child", "copy", 1), count("child"), count("copy"),
                                 clone("child", "copy2", 2), count("copy2"), count("copy")});
    w.Timeline().DoAction(s.Bytes());
    w.Timeline().ShowFrame();
    EXPECT_EQ(RunMovie(w.Finish(false)),
              (std::vector<std::string>{"2", "undefined", "2", "undefined", "2"}));
}

} // namespace
