// The ActionScript machine, one small movie per case: each action and
// conversion rule with the trace output the player of its SWF version
// printed, and the bounds that stop runaway scripts.
#include "Avm1Vm.h"
#include "SwfActionBuilder.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace fnk::swf;

namespace {

enum Op : uint8_t {
    kAdd = 0x0A, kDivide = 0x0D, kNot = 0x12, kGetVariable = 0x1C, kSetVariable = 0x1D, kTrace = 0x26,
    kThrow = 0x2A, kCallFunction = 0x3D, kReturn = 0x3E, kInitArray = 0x42, kInitObject = 0x43, kTypeOf = 0x44,
    kAdd2 = 0x47, kLess2 = 0x48, kEquals2 = 0x49, kGetMember = 0x4E, kSetMember = 0x4F, kCallMethod = 0x52,
    kStrictEquals = 0x66, kMultiply = 0x0C, kNewObject = 0x40, kBitOr = 0x61,
};

/// Traces of a one-frame movie of the given version running `actions`.
std::vector<std::string> Traces(uint8_t version, const SwfActionBuilder& actions, int frames = 1,
                                const std::function<void(SwfTimelineWriter&)>& more = {})
{
    SwfWriter w(version, {0, 2000, 0, 2000}, 12);
    w.Timeline().DoAction(actions.Bytes());
    w.Timeline().ShowFrame();
    if (more)
        more(w.Timeline());
    std::vector<std::string> lines;
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {},
                     [&](const std::string& l) { lines.push_back(l); });
    player.SetLoop(false);
    for (int i = 1; i < frames; ++i)
        player.Tick();
    return lines;
}

SwfActionBuilder B() { return SwfActionBuilder(); }

struct Case {
    const char* name;
    uint8_t version;
    std::function<SwfActionBuilder()> build;
    std::vector<std::string> want;
};

class Avm1Conversions : public testing::TestWithParam<Case> {};

TEST_P(Avm1Conversions, TracesAsThePlayerOfTheVersion)
{
    const Case& c = GetParam();
    EXPECT_EQ(Traces(c.version, c.build()), c.want);
}

// Each case gives its SWF version, a builder run as frame one's actions, and the exact trace lines
// expected in order; for example, the bit case pushes 4294967297 (2^32 + 1), which wraps to 1 in
// 32 bits, and 1 | 2 traces "3".
const Case kCases[] = {
    {"Add2JoinsStringsAndAddsNumbers", 6,
     [] { return B().PushString("1").PushNumber(2).Op(kAdd2).Op(kTrace).PushNumber(1).PushNumber(2).Op(kAdd2).Op(kTrace); },
     {"12", "3"}},
    {"UndefinedJoinsAsEmptyBeforeSwf7", 6, [] { return B().PushString("a").PushUndefined().Op(kAdd2).Op(kTrace); }, {"a"}},
    {"UndefinedJoinsAsWordFromSwf7", 7, [] { return B().PushString("a").PushUndefined().Op(kAdd2).Op(kTrace); },
     {"aundefined"}},
    {"TraceOfUndefinedSaysSoInEveryVersion", 5, [] { return B().PushUndefined().Op(kTrace); }, {"undefined"}},
    {"Swf4BooleansPrintAsDigits", 4, [] { return B().PushBool(true).Op(kTrace).PushBool(false).Op(kTrace); }, {"1", "0"}},
    {"Swf5BooleansPrintAsWords", 5, [] { return B().PushBool(true).Op(kTrace); }, {"true"}},
    {"Swf4DivisionByZeroIsAnError", 4, [] { return B().PushNumber(3).PushNumber(0).Op(kDivide).Op(kTrace); }, {"#ERROR#"}},
    {"Swf5DivisionByZeroIsInfinite", 5, [] { return B().PushNumber(3).PushNumber(0).Op(kDivide).Op(kTrace); },
     {"Infinity"}},
    {"NumbersPrintWithFifteenDigits", 6,
     [] {
         // Fifteen significant digits make 0.1 + 0.2 print "0.3" and 1/3 print fifteen threes;
         // 1e21 and 0.00001 switch to exponent form, while -0.0001 and a fifteen-digit integer
         // stay in plain form.
         return B().PushNumber(0.1).PushNumber(0.2).Op(kAdd2).Op(kTrace).PushNumber(1.0 / 3).Op(kTrace)
             .PushNumber(1e21).Op(kTrace).PushNumber(0.00001).Op(kTrace).PushNumber(-0.0001).Op(kTrace)
             .PushNumber(123456789012345.0).Op(kTrace);
     },
     {"0.3", "0.333333333333333", "1e+21", "1e-5", "-0.0001", "123456789012345"}},
    {"EqualityRules", 6,
     [] {
         // The five expectations pair in order: the NaN comparison, "10" == 10, null == undefined,
         // undefined == 0, and then "10" === 10, which is false because strict equality does not
         // convert.
         return B().PushNumber(0).PushNumber(0).Op(kDivide).Op(0x4C).Op(kEquals2).Op(kTrace)  // NaN == NaN
             .PushString("10").PushNumber(10).Op(kEquals2).Op(kTrace)
             .PushNull().PushUndefined().Op(kEquals2).Op(kTrace)
             .PushUndefined().PushNumber(0).Op(kEquals2).Op(kTrace)
             .PushString("10").PushNumber(10).Op(kStrictEquals).Op(kTrace);
     },
     {"true", "true", "true", "false", "false"}},
    {"HexStringsAreNumbersFromSwf6", 6, [] { return B().PushString("0x10").PushNumber(1).Op(kMultiply).Op(kTrace); },
     {"16"}},
    {"HexStringsAreNotNumbersInSwf5", 5, [] { return B().PushString("0x10").PushNumber(1).Op(kMultiply).Op(kTrace); },
     {"NaN"}},
    {"EmptyStringIsZeroInSwf4", 4, [] { return B().PushString("").PushNumber(1).Op(kAdd).Op(kTrace); }, {"1"}},
    {"StringsAreTrueByTheirNumberBeforeSwf7", 6,
     [] { return B().PushString("abc").Op(kNot).Op(kNot).Op(kTrace).PushString("2").Op(kNot).Op(kNot).Op(kTrace); },
     {"false", "true"}},
    {"NonEmptyStringsAreTrueFromSwf7", 7, [] { return B().PushString("abc").Op(kNot).Op(kNot).Op(kTrace); }, {"true"}},
    {"LessThanWithNaNIsUndefined", 6,
     [] { return B().PushString("x").PushNumber(1).Op(kLess2).Op(kTrace).PushString("a").PushString("b").Op(kLess2).Op(kTrace); },
     {"undefined", "true"}},
    {"NamesIgnoreCaseBeforeSwf7", 6,
     [] { return B().PushString("Foo").PushNumber(1).Op(kSetVariable).PushString("foo").Op(kGetVariable).Op(kTrace); },
     {"1"}},
    {"NamesKeepCaseFromSwf7", 7,
     [] { return B().PushString("Foo").PushNumber(1).Op(kSetVariable).PushString("foo").Op(kGetVariable).Op(kTrace); },
     {"undefined"}},
    {"TypeOfEachKind", 6,
     [] {
         // An object made from zero pairs types as "object", while "this" read at the root
         // timeline types as "movieclip", not "object".
         return B().PushNumber(1).Op(kTypeOf).Op(kTrace).PushString("s").Op(kTypeOf).Op(kTrace).PushNull().Op(kTypeOf)
             .Op(kTrace).PushNumber(0).Op(kInitObject).Op(kTypeOf).Op(kTrace).PushString("this").Op(kGetVariable)
             .Op(kTypeOf).Op(kTrace);
     },
     {"number", "string", "null", "object", "movieclip"}},
    {"FunctionsTakeArgumentsAndReturn", 6,
     [] {
         // The function body reads its parameter "a" by name and returns a + 1.
         SwfActionBuilder body;
         body.PushString("a").Op(kGetVariable).PushNumber(1).Op(kAdd2).Op(kReturn);
         // A call pushes its arguments, then the argument count, then the function name, so 41, 1,
         // "inc" calls inc(41) and traces 42.
         return B().DefineFunction("inc", {"a"}, body).PushNumber(41).PushNumber(1).PushString("inc")
             .Op(kCallFunction).Op(kTrace);
     },
     {"42"}},
    {"ArraysJoinAndObjectsHoldMembers", 6,
     [] {
         // The first string popped becomes element 0, so pushing "c", "b", "a" and a count of 3
         // joins as "a,b,c"; the method call pushes the argument "-", its count 1, the array
         // ["b","c"], then the name "join", giving "b-c".
         return B().PushString("c").PushString("b").PushString("a").PushNumber(3).Op(kInitArray).Op(kTrace)
             .PushString("o").PushString("k").PushNumber(5).PushNumber(1).Op(kInitObject).Op(kSetVariable)
             .PushString("o").Op(kGetVariable).PushString("k").Op(kGetMember).Op(kTrace)
             .PushString("-").PushNumber(1).PushString("c").PushString("b").PushNumber(2).Op(kInitArray)
             .PushString("join").Op(kCallMethod).Op(kTrace);
     },
     {"a,b,c", "5", "b-c"}},
    {"ObjectsPrintThroughTheirToString", 6,
     [] {
         // Both a literal object and one built by name with zero arguments go through toString
         // when traced or joined to a string.
         return B().PushNumber(0).Op(kInitObject).Op(kTrace).PushNumber(0).PushString("Object").Op(kNewObject)
             .PushString("x").Op(kAdd2).Op(kTrace);
     },
     {"[object Object]", "[object Object]x"}},
    {"BitOperationsWorkOn32Bits", 6, [] { return B().PushNumber(4294967297.0).PushNumber(2).Op(kBitOr).Op(kTrace); },
     {"3"}},
};

// gtest takes each test's suffix from the case name, so names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Avm1, Avm1Conversions, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(Avm1Vm, ThrowReachesTheCatchAndUncaughtEndsOnlyTheActionList)
{
    // try { throw "boom"; } catch (e) { trace(e); } finally { trace("finally"); }
    SwfActionBuilder tryBody, catchBody, finallyBody;
    // The try block throws the string, so "boom" is what the catch block finds in "e".
    tryBody.PushString("boom").Op(kThrow);
    catchBody.PushString("e").Op(kGetVariable).Op(kTrace);
    finallyBody.PushString("finally").Op(kTrace);
    // The record payload is one leading byte, then the sizes of the three blocks, then the catch
    // variable name.
    std::vector<uint8_t> payload{0x03};
    // Each block size is written as 16 bits, low byte first; a 300-byte block would give 0x2C then
    // 0x01.
    for (size_t size : {tryBody.Body().size(), catchBody.Body().size(), finallyBody.Body().size()}) {
        payload.push_back(uint8_t(size));
        payload.push_back(uint8_t(size >> 8));
    }
    // The name is NUL-terminated and must match the "e" that the catch body reads.
    payload.insert(payload.end(), {'e', 0});
    SwfActionBuilder all;
    // Body() is used for the blocks, so the sizes written above match exactly the bytes appended
    // after this record.
    all.Raw(0x8F, payload);
    std::vector<uint8_t> bytes = all.Body();
    // The three blocks follow the record directly, in the same order as their sizes.
    for (auto* part : {&tryBody, &catchBody, &finallyBody})
        bytes.insert(bytes.end(), part->Body().begin(), part->Body().end());
    // After the try: an uncaught throw, then a trace that must not run.
    SwfActionBuilder tail;
    // Nothing catches this throw, so the expected output holds "after" but never "unreached".
    tail.PushString("after").Op(kTrace).PushString("lost").Op(kThrow).PushString("unreached").Op(kTrace);
    const std::vector<uint8_t> tailBytes = tail.Bytes();
    bytes.insert(bytes.end(), tailBytes.begin(), tailBytes.end());

    SwfWriter w(7, {0, 2000, 0, 2000}, 12);
    w.Timeline().DoAction(bytes);
    w.Timeline().ShowFrame();
    // A second frame shows that the uncaught throw ended only frame one's action list, not the
    // movie.
    w.Timeline().DoAction(SwfActionBuilder().PushString("next frame").Op(kTrace).Bytes());
    w.Timeline().ShowFrame();
    std::vector<std::string> lines;
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {}, [&](const std::string& l) { lines.push_back(l); });
    // Building the player already ran frame one; this single tick runs frame two.
    player.Tick();
    EXPECT_EQ(lines, (std::vector<std::string>{"boom", "finally", "after", "next frame"}));
}

TEST(Avm1Vm, RunawayScriptsStopAtTheirBoundsAndTheMovieGoesOn)
{
    struct Runaway {
        const char* name;
        std::function<SwfActionBuilder()> build;
        const char* reason;
    };
    // Each case runs without end, and its reason must equal the abort text exactly.
    const Runaway cases[] = {
        {"endless loop", [] { return B().Jump(-5); }, "instruction limit reached"},
        {"endless recursion",
         [] {
             SwfActionBuilder body;
             // f calls itself with zero arguments before it can return, so each call nests one
             // level deeper until the bound in the reason stops it.
             body.PushNumber(0).PushString("f").Op(kCallFunction).Op(kReturn);
             return B().DefineFunction("f", {}, body).PushNumber(0).PushString("f").Op(kCallFunction);
         },
         "256 levels of recursion were exceeded in one action list."},
        {"string doubling",
         [] {
             // s = "x"; loop: s = s + s
             return B().PushString("s").PushString("x").Op(kSetVariable).PushString("s").PushString("s")
                 .Op(kGetVariable).PushString("s").Op(kGetVariable).Op(kAdd2).Op(kSetVariable).Jump(-27);
         },
         "string too long"},
        {"endless objects", [] { return B().PushNumber(0).Op(kInitObject).Op(0x17).Jump(-19); }, "too many objects"},
    };
    // Every case gets a fresh movie and player, so an abort in one case cannot leave state behind
    // for the next.
    for (const Runaway& r : cases) {
        SCOPED_TRACE(r.name);
        SwfWriter w(7, {0, 2000, 0, 2000}, 12);
        w.Timeline().DoAction(r.build().Bytes());
        w.Timeline().ShowFrame();
        w.Timeline().DoAction(SwfActionBuilder().PushString("still playing").Op(kTrace).Bytes());
        w.Timeline().ShowFrame();
        std::vector<std::string> lines;
        SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {},
                         [&](const std::string& l) { lines.push_back(l); });
        // The abort is checked before ticking because building the player already ran the runaway
        // frame.
        EXPECT_EQ(player.Vm().LastAbort(), r.reason);
        player.Tick();
        // Only frame two's trace appears: the stopped script printed nothing, and the movie kept
        // playing.
        EXPECT_EQ(lines, std::vector<std::string>{"still playing"});
    }
}

TEST(Avm1Vm, FsCommandReachesTheHostWithItsArguments)
{
    // getURL("FSCommand:fennock", "00012 000034") through the stack form.
    SwfWriter w(6, {0, 2000, 0, 2000}, 12);
    // The command URL is joined at run time by Add2, and both strings reach GetUrl2 from the
    // stack.
    w.Timeline().DoAction(
        SwfActionBuilder().PushString("FSCommand:").PushString("fennock").Op(kAdd2).PushString("00012 000034").GetUrl2().Bytes());
    w.Timeline().ShowFrame();
    std::vector<std::pair<std::string, std::string>> calls;
    // Here the second argument receives fscommands, and no trace callback is passed.
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)),
                     [&](const std::string& c, const std::string& a) { calls.emplace_back(c, a); });
    // ASSERT stops the test before calls[0] could be read from an empty vector.
    ASSERT_EQ(calls.size(), 1u);
    // The host sees the command without its "FSCommand:" prefix, while the argument string arrives
    // unchanged, leading zeros included.
    EXPECT_EQ(calls[0].first, "fennock");
    EXPECT_EQ(calls[0].second, "00012 000034");
}

TEST(Avm1Vm, ScriptMadeClipsTakePropertiesAndLeaveWhenRemoved)
{
    // _root.createEmptyMovieClip("c", 5); c._x = 12.5; trace(c._x); trace(c); c.removeMovieClip(); trace(typeof c);
    SwfActionBuilder b;
    // Method arguments are pushed last to first (depth 5, then name "c"), then their count 2, then
    // the target _root, then the method name.
    b.PushNumber(5).PushString("c").PushNumber(2).PushString("_root").Op(kGetVariable).PushString("createEmptyMovieClip")
        .Op(kCallMethod).Op(0x17)
        .PushString("c").Op(kGetVariable).PushString("_x").PushNumber(12.5).Op(kSetMember)
        .PushString("c").Op(kGetVariable).PushString("_x").Op(kGetMember).Op(kTrace)
        .PushString("c").Op(kGetVariable).Op(kTrace)
        .PushNumber(0).PushString("c").Op(kGetVariable).PushString("removeMovieClip").Op(kCallMethod).Op(0x17)
        .PushString("c").Op(kGetVariable).Op(kTypeOf).Op(kTrace);
    // A traced clip prints its path under _level0, and once the clip is removed, typeof of its old
    // name gives "undefined".
    EXPECT_EQ(Traces(7, b), (std::vector<std::string>{"12.5", "_level0.c", "undefined"}));
}

TEST(Avm1Vm, IntervalsRunOnTheFrameClock)
{
    // setInterval(function () { trace("tick"); }, 250) at 12 frames a second: every 3 frames.
    SwfActionBuilder body;
    body.PushString("tick").Op(kTrace);
    SwfActionBuilder b;
    // The unnamed function and 250 are the two arguments, pushed last to first, ahead of the count
    // 2 and the name.
    b.PushNumber(250).DefineFunction("", {}, body).PushNumber(2).PushString("setInterval").Op(kCallFunction).Op(0x17);
    SwfWriter w(7, {0, 2000, 0, 2000}, 12);
    w.Timeline().DoAction(b.Bytes());
    w.Timeline().ShowFrame();
    std::vector<std::string> lines;
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {}, [&](const std::string& l) { lines.push_back(l); });
    // At 12 frames a second a frame lasts about 83.3 ms, so 250 ms is three frames, and six ticks
    // fire the interval twice.
    for (int i = 0; i < 6; ++i)
        player.Tick();
    EXPECT_EQ(lines, (std::vector<std::string>{"tick", "tick"}));
}

} // namespace
