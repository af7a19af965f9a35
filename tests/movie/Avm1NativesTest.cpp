// Natives by number (ASnative, ASSetNative, ASSetNativeAccessor), `super`
// through several prototype levels, interfaces of interfaces, and the
// single rules next to them (SWF 5 object equality, a NaN clip name,
// for..in over sparse arrays), one small movie per case with what the
// reference player of the SWF version prints for it.
#include "Avm1Script.h"

#include <gtest/gtest.h>

using namespace fnk::swf;
using namespace fnk::swf::testscript;

namespace {

enum : uint8_t {
    kEquals2 = 0x49, kDivide = 0x0D, kSetProperty = 0x23, kGetProperty = 0x22, kCallFunction = 0x3D,
    kReturn = 0x3E, kInitArray = 0x42, kEnumerate2 = 0x55, kInstanceOf = 0x54, kImplements = 0x2C,
    kExtends = 0x69, kDelete = 0x3A, kStoreRegister = 0x87, kInitObject = 0x43,
};

E CallFn(std::string name, std::vector<E> args = {})
{
    return [=](SwfActionBuilder& b) {
        PushArgs(b, args);
        b.PushString(name).Op(kCallFunction);
    };
}
/// Calls the value of an expression as a function.
E CallValue(E fn, std::vector<E> args = {})
{
    return [=](SwfActionBuilder& b) {
        PushArgs(b, args);
        fn(b);
        b.PushUndefined().Op(kCallMethod);
    };
}
E Binary(uint8_t op, E a, E b) { return [=](SwfActionBuilder& s) { a(s); b(s); s.Op(op); }; }
E Fn(const std::vector<std::string>& params, const std::vector<S>& body)
{
    return [=](SwfActionBuilder& b) { b.DefineFunction("", params, Script(body)); };
}
E Undef() { return [](SwfActionBuilder& b) { b.PushUndefined(); }; }
S Return(E v) { return [=](SwfActionBuilder& b) { v(b); b.Op(kReturn); }; }
/// An object whose valueOf traces `name` and answers `v`.
std::vector<S> Noisy(const std::string& var, const std::string& name, E v)
{
    return {Let(var, New("Object")), SetMember(Var(var), "valueOf", Fn({}, {Trace(Str(name)), Return(v)}))};
}
std::vector<S> Join(std::vector<std::vector<S>> parts)
{
    std::vector<S> all;
    for (auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}
/// `for (k in obj) trace(k)`, compiled as the authoring tool does.
S TraceEachName(E obj)
{
    return [=](SwfActionBuilder& b) {
        obj(b);
        b.Op(kEnumerate2);
        // head: r0 = next name; stop at the null under the names.
        SwfActionBuilder head, body;
        head.Raw(kStoreRegister, {0}).PushNull().Op(kEquals2);
        body.PushRegister(0).Op(kTrace);
        const int16_t bodyLen = static_cast<int16_t>(body.Body().size());
        const int16_t headLen = static_cast<int16_t>(head.Body().size());
        constexpr int16_t kBranch = 5;  // an If or Jump record
        b.Raw(kStoreRegister, {0}).PushNull().Op(kEquals2);
        b.If(static_cast<int16_t>(bodyLen + kBranch));
        b.PushRegister(0).Op(kTrace);
        b.Jump(static_cast<int16_t>(-(headLen + kBranch + bodyLen + kBranch)));
    };
}
/// `name = function() { body }` with a prototype method `work`, made a
/// subclass of `base` (when given) with the Extends action.
std::vector<S> Class(const std::string& name, const std::string& base, std::vector<S> ctor, std::vector<S> work)
{
    std::vector<S> out{Let(name, Fn({}, ctor))};
    if (!base.empty())
        out.push_back([=](SwfActionBuilder& b) {
            Var(name)(b);
            Var(base)(b);
            b.Op(kExtends);
        });
    out.push_back(SetMember(Var(name + ".prototype"), "work", Fn({}, work)));
    return out;
}
S SuperCall() { return Do(CallFn("super")); }
S SuperWork() { return Do(Call(Var("super"), "work")); }
S Implements(const std::string& cls, const std::string& iface)
{
    return [=](SwfActionBuilder& b) {
        Var(iface)(b);
        b.PushNumber(1);
        Var(cls)(b);
        b.Op(kImplements);
    };
}

E ObjectLiteral(std::vector<std::pair<std::string, E>> pairs)
{
    return [=](SwfActionBuilder& b) {
        for (const auto& [name, v] : pairs) {
            b.PushString(name);
            v(b);
        }
        b.PushNumber(double(pairs.size())).Op(kInitObject);
    };
}
/// A class T whose method `make(cls, ...)` moves the instance under `cls`
/// (after `super` was made) and answers what super(...) answers; then `o`
/// is made with the arguments and what super answered is traced (or, for a
/// date, whose text depends on the time zone, whether it is `o` itself).
std::vector<S> SuperInto(const std::string& cls, std::vector<E> args)
{
    const bool date = cls == "Date";
    std::vector<E> callArgs{Var(cls)};
    callArgs.insert(callArgs.end(), args.begin(), args.end());
    std::vector<E> superArgs;
    for (size_t i = 0; i < args.size(); ++i)
        superArgs.push_back(Var("a" + std::to_string(i)));
    std::vector<std::string> params{"cls"};
    for (size_t i = 0; i < args.size(); ++i)
        params.push_back("a" + std::to_string(i));
    return {Let("T", Fn({}, {})),
            SetMember(Var("T.prototype"), "make",
                      Fn(params, {SetMember(Var("this"), "__proto__",
                                            ObjectLiteral({{"__proto__", Get(Var("cls"), "prototype")},
                                                           {"__constructor__", Var("cls")}})),
                                  Return(CallFn("super", superArgs))})),
            Let("o", New("T")),
            date ? Trace(Same(Call(Var("o"), "make", callArgs), Var("o"))) : Trace(Call(Var("o"), "make", callArgs))};
}

struct Case {
    const char* name;
    uint8_t version;
    std::vector<S> script;
    std::vector<std::string> want;
};

class Avm1Natives : public testing::TestWithParam<Case> {};

TEST_P(Avm1Natives, TraceAsTheReferencePlayer)
{
    EXPECT_EQ(Traces(GetParam().version, GetParam().script), GetParam().want);
}

const Case kCases[] = {
    // ASnative: the Math table by number; numbers it lacks still convert two arguments.
    {"MathTableByNumber", 7,
     {Trace(CallValue(CallFn("ASnative", {Num(200), Num(0)}), {Num(-3)})),
      Trace(CallValue(CallFn("ASnative", {Num(200), Num(2)}), {Num(4), Num(9)})),
      Trace(CallValue(CallFn("ASnative", {Num(200), Num(9)}), {Num(16)})),
      Trace(CallValue(CallFn("ASnative", {Num(200), Num(17)}), {Num(2), Num(10)})),
      Trace(TypeOf(CallFn("ASnative", {Num(200), Num(1)})))},
     {"3", "9", "4", "1024", "function"}},
    {"UnknownNumbers", 7,
     Join({Noisy("a", "a", Num(3)), Noisy("b", "b", Num(2)), Noisy("c", "c", Num(1)),
           {Trace(CallValue(CallFn("ASnative", {Num(200), Num(50)}), {Var("a"), Var("b"), Var("c")})),
            Trace(CallValue(CallFn("ASnative", {Num(200), Num(50)}))),
            Trace(TypeOf(CallFn("ASnative", {Num(4242), Num(1)}))),
            Trace(CallValue(CallFn("ASnative", {Num(4242), Num(1)}), {Var("a")}))}}),
     {"a", "b", "NaN", "NaN", "function", "undefined"}},
    // ASSetNative: one number per name, empty names included.
    {"SetNativeNumbersEveryName", 7,
     {Let("o", New("Object")), Do(CallFn("ASSetNative", {Var("o"), Num(200), Str("first,,third"), Num(0)})),
      Trace(Call(Var("o"), "first", {Num(-5)})), Trace(Call(Var("o"), "third", {Num(1), Num(8)})),
      Trace(TypeOf(Get(Var("o"), "")))},
     {"5", "8", "undefined"}},
    // ASSetNativeAccessor: property k reads with first+2k and writes with first+2k+1;
    // the first number converts once.
    {"AccessorsTakeTwoNumbersPerName", 8,
     Join({Noisy("first", "first", Num(15)),
           {Let("f", New("flash.filters.ConvolutionFilter")), SetMember(Var("f"), "alpha", Num(0.5)),
            SetMember(Var("f"), "color", Num(255)),
            Do(CallFn("ASSetNativeAccessor", {Var("f"), Num(1109), Str("c,a"), Var("first")})),
            Trace(Get(Var("f"), "c")), Trace(Get(Var("f"), "a")), SetMember(Var("f"), "a", Num(0.25)),
            Trace(Get(Var("f"), "alpha")), Let("o", New("Object")),
            Do(CallFn("ASSetNativeAccessor", {Var("o"), Num(1109), Str("a"), Num(17)})), Trace(Get(Var("o"), "a"))}}),
     {"first", "255", "0.5", "0.25", "undefined"}},

    // super: each level's super is the prototype above the one it was found on.
    {"SuperThroughThreeLevels", 7,
     Join({Class("A", "", {Trace(Str("A"))}, {Trace(Str("A.work"))}),
           Class("B", "A", {SuperCall(), Trace(Str("B"))}, {SuperWork(), Trace(Str("B.work"))}),
           Class("C", "B",
                 {SuperCall(), Trace(Str("C")), Trace(Same(Get(Var("super"), "__proto__"), Var("A.prototype")))},
                 {SuperWork(), Trace(Str("C.work"))}),
           {Let("c", New("C")), Do(Call(Var("c"), "work"))}}),
     {"A", "B", "C", "true", "A.work", "B.work", "C.work"}},
    {"SuperOfTheTopLevelHasNoPrototype", 6,
     Join({Class("Top", "", {Trace(Same(Get(Var("super"), "__proto__"), Undef()))}, {}), {Do(New("Top"))}}),
     {"true"}},
    {"InterfacesOfInterfacesCount", 7,
     {Let("I", Fn({}, {})), Let("J", Fn({}, {})), Let("K", Fn({}, {})), Let("L", Fn({}, {})), Implements("J", "I"),
      Implements("K", "J"), Trace(Binary(kInstanceOf, New("K"), Var("I"))),
      Trace(Binary(kInstanceOf, New("K"), Var("L")))},
     {"true", "false"}},

    // super() into a built-in class makes the instance one of its kind; the
    // class above is looked up again when super is used.
    {"SuperIntoBoolean", 7,
     Join({SuperInto("Boolean", {Bool(true)}), {Trace(Plus(Str(""), Var("o"))), Trace(Binary(kInstanceOf, Var("o"), Var("Boolean")))}}),
     {"true", "true", "true"}},
    {"SuperIntoNumber", 7, Join({SuperInto("Number", {Num(123.5)}), {Trace(Plus(Num(1), Var("o")))}}),
     {"123.5", "124.5"}},
    {"SuperIntoString", 7, Join({SuperInto("String", {Str("hello")}), {Trace(Get(Var("o"), "length"))}}),
     {"hello", "5"}},
    {"SuperIntoArray", 7,
     Join({SuperInto("Array", {Str("foo"), Str("bar")}),
           {Trace(Call(Var("o"), "shift")), Trace(Get(Var("o"), "length")), Trace(Get(Var("o"), "0"))}}),
     {"foo,bar", "foo", "1", "bar"}},
    {"SuperIntoDate", 7,
     Join({SuperInto("Date", {Num(123456)}), {Trace(Call(Var("o"), "getTime")), Trace(Call(Var("o"), "getUTCSeconds"))}}),
     {"true", "123456", "3"}},
    {"SuperIntoFunctionAnswersItsArgument", 7,
     Join({SuperInto("Function", {Str("f")}), {Trace(TypeOf(Var("o")))}}), {"f", "object"}},
    {"SuperIntoObjectLeavesAnObjectArgumentAlone", 7,
     Join({{Let("a", New("Array", {Num(1), Num(2)}))},
           SuperInto("Object", {Var("a")}),
           {Trace(Get(Var("a"), "length")), Trace(Get(Var("o"), "length")), Trace(Same(Var("o"), Var("a")))}}),
     {"[object Object]", "2", "undefined", "false"}},
    {"SuperIntoNetConnectionAnswersNothing", 7,
     Join({SuperInto("NetConnection", {}), {Trace(Get(Var("o"), "isConnected"))}}), {"undefined", "false"}},

    // A getter that deletes its property and adds it again is a new property
    // each time: nothing bounds it but the call depth, which stops the script.
    {"AGetterRemakingItsPropertyStopsTheScript", 7,
     {Let("o", New("Object")),
      Let("g", Fn({}, {Do([](SwfActionBuilder& b) { b.PushString("o").Op(kGetVariable).PushString("p").Op(kDelete); }),
                       Do(Call(Var("o"), "addProperty", {Str("p"), Var("g"), [](SwfActionBuilder& b) { b.PushNull(); }})),
                       Return(Get(Var("o"), "p"))})),
      Do(Call(Var("o"), "addProperty", {Str("p"), Var("g"), [](SwfActionBuilder& b) { b.PushNull(); }})),
      Trace(Str("before")), Trace(Get(Var("o"), "p")), Trace(Str("after"))},
     {"before"}},
    {"AGetterReadingItselfIsBounded", 7,
     {Let("o", New("Object")), Let("g", Fn({}, {Return(Plus(Str("x"), Get(Var("o"), "p")))})),
      Do(Call(Var("o"), "addProperty", {Str("p"), Var("g"), [](SwfActionBuilder& b) { b.PushNull(); }})),
      Trace(Get(Get(Var("o"), "p"), "length")), Trace(Str("after"))},
     {"74", "after"}},

    // After a setter is done, the value assigned stays behind the accessors:
    // with setters assigning each other, the outermost assignment remains
    // (read here past the bound of a getter reading itself).
    {"TheOutermostAssignmentStaysBehindTheSetters", 7,
     {Let("o", New("Object")),
      Do(Call(Var("o"), "addProperty",
              {Str("p"), Fn({}, {Return(Get(Var("o"), "p"))}), Fn({"v"}, {SetMember(Var("o"), "q", Str("fromP"))})})),
      Do(Call(Var("o"), "addProperty",
              {Str("q"), Fn({}, {Return(Get(Var("o"), "q"))}), Fn({"v"}, {SetMember(Var("o"), "p", Str("fromQ"))})})),
      SetMember(Var("o"), "p", Str("outer")), Trace(Get(Var("o"), "p")), Trace(Get(Var("o"), "q"))},
     {"outer", "fromP"}},

    // Two boxed numbers are equal in SWF 5 only.
    {"BoxedNumbersEqualInSwf5", 5,
     {Trace(Binary(kEquals2, CallFn("Object", {Num(1)}), CallFn("Object", {Num(1)}))),
      Trace(Binary(kEquals2, CallFn("Object", {Num(1)}), CallFn("Object", {Num(2)}))),
      Trace(Binary(kEquals2, New("Object"), New("Object")))},
     {"true", "false", "false"}},
    {"BoxedNumbersDifferInSwf6", 6,
     {Trace(Binary(kEquals2, CallFn("Object", {Num(1)}), CallFn("Object", {Num(1)})))},
     {"false"}},

    // for..in over an array lists the elements assigned, newest first.
    {"SparseArrayListsAssignedElementsNewestFirst", 7,
     {Let("a", New("Array")), SetMember(Var("a"), "5", Num(5)), SetMember(Var("a"), "2", Num(2)),
      SetMember(Var("a"), "3", Num(3)), SetMember(Var("a"), "2", Num(22)), TraceEachName(Var("a")),
      Do([](SwfActionBuilder& b) { b.PushString("a").Op(kGetVariable).PushString("5").Op(kDelete); }),
      TraceEachName(Var("a")), Trace(Get(Var("a"), "length"))},
     {"3", "2", "5", "3", "2", "6"}},
    {"DenseArrayListsFromTheLast", 7,
     {Let("a", [](SwfActionBuilder& b) { b.PushNumber(3).PushNumber(2).PushNumber(1).PushNumber(3).Op(kInitArray); }),
      TraceEachName(Var("a"))},
     {"2", "1", "0"}},
};

INSTANTIATE_TEST_SUITE_P(Avm1, Avm1Natives, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

// A clip named by the number NaN is called "0" from SWF 7, "NaN" before.
TEST(Avm1Natives, ANaNClipNameIsZeroFromSwf7)
{
    auto script = std::vector<S>{[](SwfActionBuilder& b) {
                                     b.PushString("_level0").PushNumber(13).PushNumber(0).PushNumber(0).Op(kDivide).Op(
                                         kSetProperty);
                                 },
                                 Trace([](SwfActionBuilder& b) { b.PushString("_level0").PushNumber(13).Op(kGetProperty); })};
    EXPECT_EQ(Traces(6, script), std::vector<std::string>{"NaN"});
    EXPECT_EQ(Traces(7, script), std::vector<std::string>{"0"});
}

} // namespace
