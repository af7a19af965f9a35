// Conversion, comparison and calling rules of the ActionScript machine, one
// small movie per case, with what the reference player of the SWF version
// prints for it.
#include "Avm1Script.h"
#include "Avm1Vm.h"

#include <gtest/gtest.h>

using namespace fnk::swf;
using namespace fnk::swf::testscript;

namespace {

// Action codes the shared notation leaves unnamed; Binary appends one of them after both of its
// operands.
enum : uint8_t { kDivide = 0x0D, kLess2 = 0x48, kEquals2 = 0x49, kGetProperty = 0x22 };

// Emits a, then b, so the right operand is pushed last, then the single action op. The closures
// are copied in, so one expression can be emitted any number of times.
E Binary(uint8_t op, E a, E b) { return [=](SwfActionBuilder& s) { a(s); b(s); s.Op(op); }; }
/// A call of a global function by name.
E CallFn(std::string name, std::vector<E> args = {})
{
    // The arguments go last to first with their count on top, then the function's name, the same
    // layout Call uses with a receiver. CallFn("isNaN") with no arguments pushes a count of 0,
    // which is how the no-argument cases are made.
    return [=](SwfActionBuilder& b) {
        PushArgs(b, args);
        b.PushString(name).Op(0x3D);
    };
}
// Goes through the script's global Number, so the cases test the player's own text-to-number
// conversion for the movie's version.
E Number(E v) { return CallFn("Number", {v}); }
E Undef() { return [](SwfActionBuilder& b) { b.PushUndefined(); }; }
E Null() { return [](SwfActionBuilder& b) { b.PushNull(); }; }
E Fn(const std::vector<std::string>& params, const std::vector<S>& body)
{
    // The empty name makes this a function value, left for Let, SetMember or an argument list to
    // use; the body is assembled by Script from the statements, in order.
    return [=](SwfActionBuilder& b) { b.DefineFunction("", params, Script(body)); };
}
// The value is pushed before the action that ends the function, so that action finds the answer on
// top.
S Return(E v) { return [=](SwfActionBuilder& b) { v(b); b.Op(0x3E); }; }
/// An object whose valueOf traces `name` and answers `v`.
std::vector<S> Noisy(const std::string& var, const std::string& name, E v)
{
    // The trace of name marks each time the machine asks the object for its value, so the want
    // lists show when and how often conversion happens. When valueOf answers an object, as in the
    // addition case, "a" + o falls back to toString and gives "as", while 1 + o asks valueOf a
    // second time and ends at NaN.
    return {Let(var, New("Object")), SetMember(Var(var), "valueOf", Fn({}, {Trace(Str(name)), Return(v)}))};
}
std::vector<S> Join(std::vector<std::vector<S>> parts)
{
    // Parts are kept in order, so the Noisy objects are made before the statements that use them.
    std::vector<S> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// name becomes the test's suffix, version is the SWF version written into the movie, and want
// lists every expected trace line, in order.
struct Case {
    const char* name;
    uint8_t version;
    std::vector<S> script;
    std::vector<std::string> want;
};

class Avm1Rules : public testing::TestWithParam<Case> {};

// Each row is a fresh movie built by Traces, so no state passes between cases. In the SWF 5 string
// case, 4294967297 is 2^32 + 1 and wraps to position 1, "b", and charCodeAt past the end answers
// 0. In the getter case each getter level appends "+", so splitting at "+" gives one piece more
// than the depth bound.
TEST_P(Avm1Rules, TraceAsTheReferencePlayer)
{
    // The whole list is compared, so a missing, extra or reordered trace fails; the Noisy cases
    // rely on this to count conversions.
    EXPECT_EQ(Traces(GetParam().version, GetParam().script), GetParam().want);
}

// Hexadecimal keeps its low 32 bits as a signed value: 0x1999999981ffffff keeps 0x81ffffff, which
// is 2181038079, and less 2^32 gives -2113929217. -037777777777 is -(2^32 - 1) and wraps to 1; "
// 010" and "09" read as decimal, while "+010" reads as octal. An object without a number makes <
// false without converting the other side, and "x" < 2 is undefined. Math converts at most two
// arguments: max(a, b, c) asks only a and b, and abs(c, b) asks both.
const Case kCases[] = {
    // Numbers from text
    {"HexadecimalIsSignedAndThirtyTwoBitsFromSwf6", 6,
     {Trace(Number(Str("0x-10"))), Trace(Number(Str("0x1999999981ffffff"))), Trace(Number(Str("0x"))),
      Trace(Number(Str("0xg")))},
     {"-16", "-2113929217", "NaN", "NaN"}},
    {"OctalNeedsALeadingZeroAndNoBlanksFromSwf6", 7,
     {Trace(Number(Str("010"))), Trace(Number(Str("-037777777777"))), Trace(Number(Str(" 010"))),
      Trace(Number(Str("09"))), Trace(Number(Str("+010")))},
     {"8", "1", "10", "9", "8"}},
    {"Swf5ReadsDecimalOnly", 5, {Trace(Number(Str("010"))), Trace(Number(Str("0x10")))}, {"10", "NaN"}},
    {"NoArgumentIsNoNumber", 6,
     {Trace(CallFn("isNaN")), Trace(CallFn("isFinite")),
      Trace(CallFn("isFinite", {Undef()}))},
     {"true", "false", "true"}},
    {"Swf4ObjectsAreZero", 4,
     {Trace(Binary(kDivide, Num(1), [](SwfActionBuilder& b) { b.PushNumber(0).Op(0x43); }))},  // 1 / {}
     {"#ERROR#"}},

    // Comparisons and addition with objects
    {"ObjectsWithoutValueOfCompareAsUndefined", 7,
     {Trace(Binary(kEquals2, Var("_global"), Undef())), Trace(Binary(kEquals2, Var("_global"), Null())),
      Trace(Binary(kEquals2, New("Object"), Undef())), Trace(Plus(Str("x"), Var("_global")))},
     {"true", "true", "false", "xundefined"}},
    {"LessThanAnObjectIsFalseAndStopsConverting", 7,
     Join({Noisy("n", "n.valueOf", Num(1)),
           {Trace(Binary(kLess2, New("Object"), Var("n"))), Trace(Binary(kLess2, Var("n"), Num(2))),
            Trace(Binary(kLess2, Str("x"), Num(2)))}}),
     {"false", "n.valueOf", "true", "undefined"}},
    {"AdditionConvertsAnObjectValueAgain", 7,
     Join({Noisy("o", "o.valueOf", [](SwfActionBuilder& b) { b.PushNumber(0).Op(0x43); }),
           {SetMember(Var("o"), "toString", Fn({}, {Trace(Str("o.toString")), Return(Str("s"))})),
            Trace(Plus(Str("a"), Var("o"))), Trace(Plus(Num(1), Var("o")))}}),
     {"o.valueOf", "o.toString", "as", "o.valueOf", "o.valueOf", "NaN"}},
    {"MathConvertsTwoArgumentsOnly", 7,
     Join({Noisy("a", "a", Num(3)), Noisy("b", "b", Num(2)), Noisy("c", "c", Num(1)),
           {Trace(Call(Var("Math"), "max", {Var("a"), Var("b"), Var("c")})),
            Trace(Call(Var("Math"), "abs", {Var("c"), Var("b")})), Trace(Call(Var("Math"), "pow", {Num(1)}))}}),
     {"a", "b", "3", "c", "b", "1", "1"}},

    // Calls, classes and properties
    {"CallWithoutAnObjectRunsOnTheGlobalObject", 7,
     {Let("f", Fn({}, {Return(Var("this"))})), Trace(Same(Call(Var("f"), "call", {Null()}), Var("_global"))),
      Trace(Same(Call(Var("f"), "apply", {Undef()}), Var("_global")))},
     {"true", "true"}},
    {"RegisterClassTakesFunctionsOrNull", 7,
     {Trace(Call(Var("Object"), "registerClass", {Str("s"), Num(5)})),
      Trace(Call(Var("Object"), "registerClass", {Str("s"), New("Object")})),
      Trace(Call(Var("Object"), "registerClass", {Str("s"), Fn({}, {})})),
      Trace(Call(Var("Object"), "registerClass", {Str("s"), Null()}))},
     {"false", "false", "true", "true"}},
    {"VersionBitsHidePropertiesFromOlderMovies", 6,
     {Let("o", New("Object")), SetMember(Var("o"), "p", Num(1)), SetMember(Var("o"), "q", Num(2)),
      Do(CallFn("ASSetPropFlags", {Var("o"), Str("p"), Num(1024)})),
      Do(CallFn("ASSetPropFlags", {Var("o"), Str("q"), Num(128)})), Trace(Get(Var("o"), "p")),
      Trace(Get(Var("o"), "q")), Do(CallFn("ASSetPropFlags", {Var("o"), Str("p"), Num(0), Num(1024)})),
      Trace(Get(Var("o"), "p"))},
     {"undefined", "2", "1"}},
    {"WatchersRecurseToABound", 7,
     {Let("o", New("Object")), Let("calls", Num(0)),
      Do(Call(Var("o"), "watch",
              {Str("p"), Fn({"name", "old", "v"}, {Let("calls", Plus(Var("calls"), Num(1))),
                                                  SetMember(Var("o"), "p", Plus(Var("v"), Num(1))), Return(Var("v"))})})),
      SetMember(Var("o"), "p", Num(0)), Trace(Var("calls")), Trace(Get(Var("o"), "p"))},
     // 65 nested watcher calls; the innermost store (66) is overwritten on the way out by each watcher's value.
     {std::to_string(kAvm1MaxHookDepth), "0"}},
    {"GettersPastTheBoundReadTheStoredValue", 7,
     {Let("o", New("Object")), SetMember(Var("o"), "p", Str("stored")),
      Do(Call(Var("o"), "addProperty", {Str("p"), Fn({}, {Return(Plus(Get(Var("o"), "p"), Str("+")))}), Null()})),
      Trace(Get(Call(Get(Var("o"), "p"), "split", {Str("+")}), "length")), Trace(Call(Get(Var("o"), "p"), "substr", {Num(0), Num(6)}))},
     {std::to_string(kAvm1MaxHookDepth + 1), "stored"}},
    {"RemoveListenerTakesAnyValue", 7,
     {Do(Call(Var("Mouse"), "addListener", {Null()})), Do(Call(Var("Mouse"), "addListener", {Num(1)})),
      Trace(Call(Var("Mouse"), "removeListener", {Null()})), Trace(Call(Var("Mouse"), "removeListener", {Num(1)})),
      Trace(Get(Get(Var("Mouse"), "_listeners"), "length"))},
     {"true", "true", "0"}},
    {"LockRootIsKept", 7,
     {Trace(Get(Var("_root"), "_lockroot")), SetMember(Var("_root"), "_lockroot", Num(1)),
      Trace(Get(Var("_root"), "_lockroot"))},
     {"false", "true"}},

    {"TheProtoLinkAsAName", 6,
     {Let("o", [](SwfActionBuilder& b) { b.PushString("__proto__").PushNumber(5).PushNumber(1).Op(0x43); }),
      Trace(Get(Var("o"), "__proto__")), Let("p", New("Object")),
      Do(Call(Var("p"), "watch", {Str("__proto__"), Fn({"n", "old", "v"}, {Trace(Str("watched")), Return(Var("v"))})})),
      SetMember(Var("p"), "__proto__", Var("o")), Trace(Same(Get(Var("p"), "__proto__"), Var("o"))),
      [](SwfActionBuilder& b) { b.PushString("p").Op(0x1C).PushString("__proto__").Op(0x3A).Op(0x17); },  // delete p.__proto__
      Trace(Get(Var("p"), "__proto__")), Trace(Same(Get(Var("p"), "__PROTO__"), Var("o")))},
     {"5", "watched", "true", "undefined", "true"}},

    // Names
    {"Swf6NamesIgnoreTheCaseOfLettersBeyondAscii", 6,
     {SetMember(Var("_root"), "\xC3\x84", Str("a-umlaut")), SetMember(Var("_root"), "\xC7\xB1", Str("dz")),
      SetMember(Var("_root"), "\xC8\xBA", Str("a-stroke")), Trace(Get(Var("_root"), "\xC3\xA4")),
      Trace(Get(Var("_root"), "\xC7\xB2")), Trace(Get(Var("_root"), "\xE2\xB1\xA5"))},
     {"a-umlaut", "dz", "undefined"}},
    {"Swf7NamesKeepTheirCase", 7,
     {SetMember(Var("_root"), "\xC3\x84", Str("a-umlaut")), Trace(Get(Var("_root"), "\xC3\xA4"))}, {"undefined"}},

    // SWF 5 strings
    {"Swf5StringPositionsWrapAndMissingArgumentsAnswerUndefined", 5,
     {Trace(Call(Str("abc"), "charAt", {Num(4294967297.0)})), Trace(TypeOf(Call(Str("abc"), "indexOf"))),
      Trace(TypeOf(Call(Str("abc"), "substr"))), Trace(Call(Str("abc"), "charCodeAt", {Num(3)}))},
     {"b", "undefined", "undefined", "0"}},
    {"Swf5SplitsAtCommasByDefault", 5,
     {Trace(Get(Call(Str("a,b"), "split"), "length")), Trace(Get(Call(Str("ab"), "split", {Str("")}), "length"))},
     {"2", "1"}},
    {"Swf6SplitsAsTheStandardSays", 6,
     {Trace(Get(Call(Str("a,b"), "split"), "length")), Trace(Get(Call(Str("ab"), "split", {Str("")}), "length"))},
     {"1", "2"}},
};

// Each row runs as its own test, named by its name field; gtest requires those names to be unique
// and made only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Avm1, Avm1Rules, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// o becomes its own prototype, so looking up a member it lacks never ends by itself. The machine
// aborts the whole frame script at its chain bound, so neither the lookup's trace nor "after"
// appears.
TEST(Avm1Rules, APrototypeLoopStopsTheScript)
{
    std::vector<std::string> lines;
    // Play is used instead of Traces because the player must stay alive for its Vm to be asked for
    // the abort reason. lines outlives the player, which holds a reference to it.
    auto player = Play(7,
                       {Let("o", New("Object")), SetMember(Var("o"), "__proto__", Var("o")), Trace(Str("before")),
                        Trace(Get(Var("o"), "missing")), Trace(Str("after"))},
                       lines);
    EXPECT_EQ(lines, std::vector<std::string>{"before"});
    EXPECT_EQ(player->Vm().LastAbort(), "prototype chain too long");
}

TEST(Avm1Rules, ALostTellTargetReadsUndefinedAndAClipIsFoundByItsPath)
{
    // Two clips named "c": tellTarget of the second reaches the first, as its path names it.
    SwfActionBuilder b = Script({Do(Call(Var("_root"), "createEmptyMovieClip", {Str("c"), Num(1)})),
                                 SetMember(Var("c"), "tag", Str("first")),
                                 Let("second", Call(Var("_root"), "createEmptyMovieClip", {Str("c"), Num(2)})),
                                 SetMember(Var("second"), "tag", Str("second"))});
    b.PushString("second").Op(0x1C).Op(0x20);  // tellTarget(second)
    // Reads the variable tag inside the told target and traces it. The expected "first" shows that
    // the target was the clip at depth 1, which shares the name c.
    b.PushString("tag").Op(0x1C).Op(0x26);
    // Goes back to the original timeline before the next target is set.
    b.SetTarget("");
    // A target that names no clip does not stop the script: the property read answers undefined,
    // which is the second expected line.
    b.SetTarget("nowhere").PushString("").PushNumber(13).Op(kGetProperty).Op(0x44).Op(0x26);  // typeof _name
    b.SetTarget("");
    SwfWriter w(7, {0, 2000, 0, 2000}, 12);
    w.Timeline().DoAction(b.Bytes());
    w.Timeline().ShowFrame();
    std::vector<std::string> lines;
    // The traces are collected while the player is constructed, so lines is complete by the time
    // the check below runs.
    SwfPlayer player(SwfCharacterLibrary::Load(w.Finish(false)), {}, [&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(lines, (std::vector<std::string>{"first", "undefined"}));
}

} // namespace
