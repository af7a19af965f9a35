// The bound on the actions of one frame: a script that fills a bitmap pixel
// by pixel (a few million actions) finishes within it, an endless loop is
// stopped at it, and a harness can lower it for the machines it makes.
// Work a script buys by the megabyte with one action (copying long text,
// making or walking long arrays) counts against the same bound, and the
// memory its objects hold has a bound of its own.
#include "Avm1Script.h"
#include "Avm1Vm.h"

#include <gtest/gtest.h>

using namespace fnk::swf;
using namespace fnk::swf::testscript;

namespace {

/// `x = 0; do { x = x + 1; } while (x < iterations); trace(x);`: eleven
/// actions a turn.
std::vector<S> CountingLoop(double iterations)
{
    auto turn = [iterations](SwfActionBuilder& b) {
        b.PushString("x").PushString("x").Op(kGetVariable).PushNumber(1).Op(kAdd2).Op(kSetVariable);
        b.PushString("x").Op(kGetVariable).PushNumber(iterations).Op(0x48);  // Less2
    };
    return {Let("x", Num(0)),
            [turn](SwfActionBuilder& b) {
                SwfActionBuilder measure;
                turn(measure);
                turn(b);
                // Back to the start of the turn from the end of the If (five bytes).
                b.If(static_cast<int16_t>(-(static_cast<int>(measure.Body().size()) + 5)));
            },
            Trace(Var("x"))};
}

/// Restores the process's bound when a test that lowered it ends.
struct BoundScope {
    ~BoundScope() { Avm1Vm::LimitInstructionsPerFrame(kAvm1MaxInstructionsPerFrame); }
};

struct BoundCase {
    const char* name;
    uint64_t limit;
    double iterations;
    bool finishes;
};

class Avm1FrameBound : public testing::TestWithParam<BoundCase> {};

TEST_P(Avm1FrameBound, StopsOnlyScriptsPastIt)
{
    BoundScope restore;
    Avm1Vm::LimitInstructionsPerFrame(GetParam().limit);
    std::vector<std::string> lines;
    auto player = Play(8, CountingLoop(GetParam().iterations), lines);
    if (GetParam().finishes) {
        EXPECT_EQ(lines, std::vector<std::string>{Avm1Vm::NumberToString(GetParam().iterations)});
        EXPECT_EQ(player->Vm().LastAbort(), "");
    } else {
        EXPECT_TRUE(lines.empty());
        EXPECT_EQ(player->Vm().LastAbort(), "instruction limit reached");
        EXPECT_LE(player->Vm().InstructionsRun(), GetParam().limit);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Avm1, Avm1FrameBound,
    testing::Values(BoundCase{"2.75 million actions", kAvm1MaxInstructionsPerFrame, 250000, true},
                    BoundCase{"past the bound", kAvm1MaxInstructionsPerFrame, 300000, false},
                    BoundCase{"a lowered bound", 100000, 10000, false},
                    BoundCase{"within a lowered bound", 100000, 5000, true},
                    BoundCase{"no higher than the default", kAvm1MaxInstructionsPerFrame * 2, 300000, false}));

/// `statements` repeated for ever.
S Forever(std::vector<S> statements)
{
    return [statements](SwfActionBuilder& b) {
        const SwfActionBuilder body = Script(statements);
        for (const S& st : statements)
            st(b);
        b.Jump(static_cast<int16_t>(-(static_cast<int>(body.Body().size()) + 5)));
    };
}

/// A looping movie of three frames: `first` once, then `each` in every
/// second frame, the third going back to the second.
std::unique_ptr<SwfPlayer> Frames(const std::vector<S>& first, const std::vector<S>& each,
                                  std::vector<std::string>& lines)
{
    SwfWriter w(7, {0, 2000, 0, 2000}, 12);
    w.Timeline().DoAction(Script(first).Bytes());
    w.Timeline().ShowFrame();
    w.Timeline().DoAction(Script(each).Bytes());
    w.Timeline().ShowFrame();
    w.Timeline().DoAction(SwfActionBuilder().GotoFrame(1).Play().Bytes());
    w.Timeline().ShowFrame();
    return std::make_unique<SwfPlayer>(SwfCharacterLibrary::Load(w.Finish(false)), SwfPlayer::CommandHandler{},
                                       [&lines](const std::string& l) { lines.push_back(l); });
}

struct WorkCase {
    const char* name;
    std::vector<S> setup;
    std::vector<S> loop;
    /// Turns the loop may make before the work stops it (without the
    /// charge, each would make over a hundred thousand).
    double atLeast, atMost;
    /// Or, when the turns make memory that cannot be collected within the
    /// frame: the memory bound stops the scripts first.
    bool memoryBound = false;
};

class Avm1WorkBound : public testing::TestWithParam<WorkCase> {};

TEST_P(Avm1WorkBound, ChargesWhatOneActionCopiesOrWalks)
{
    const WorkCase& c = GetParam();
    std::vector<S> first = c.setup;
    std::vector<S> loop = c.loop;
    first.push_back(Let("n", Num(0)));
    loop.push_back(Let("n", Plus(Var("n"), Num(1))));
    first.push_back(Forever(loop));
    std::vector<std::string> lines;
    auto player = Frames(first, {Trace(Var("n"))}, lines);
    EXPECT_LE(player->Vm().InstructionsRun(), kAvm1MaxInstructionsPerFrame);
    player->Tick();
    if (c.memoryBound) {
        EXPECT_EQ(player->Vm().LastAbort(), "script memory limit reached");
        EXPECT_LE(player->Vm().HeapBytes(), 2 * kAvm1MaxHeapBytes + kAvm1MeasureEveryBytes);
        EXPECT_TRUE(lines.empty());  // the scripts stay stopped
        return;
    }
    EXPECT_EQ(player->Vm().LastAbort(), "instruction limit reached");
    ASSERT_EQ(lines.size(), 1u);
    const double turns = std::stod(lines[0]);
    EXPECT_GE(turns, c.atLeast);
    EXPECT_LE(turns, c.atMost);
}

// A megabyte of text: 65,536 copies of 16 letters.
const S kMegabyte = Let("s", Call(New("Array", {Num(65537)}), "join", {Str("abcdefghijklmnop")}));

INSTANTIATE_TEST_SUITE_P(
    Avm1, Avm1WorkBound,
    testing::Values(
        // x = x + "\x01" for ever: each turn copies the whole of x again.
        WorkCase{"appending a byte at a time", {Let("x", Str(""))}, {Let("x", Plus(Var("x"), Str("\x01")))}, 5000, 60000},
        WorkCase{"copying a megabyte", {kMegabyte}, {Let("y", Var("s"))}, 20, 2000},
        WorkCase{"reading a megabyte's length", {kMegabyte}, {Let("y", Get(Var("s"), "length"))}, 20, 2000},
        WorkCase{"a long array reversed",
                 {Let("a", New("Array", {Num(200000)}))},
                 {Do(Call(Var("a"), "reverse"))},
                 5,
                 2000},
        WorkCase{"a long array made again", {}, {Let("a", New("Array", {Num(500000)}))}, 0, 0, true},
        WorkCase{"a long array sliced",
                 {Let("a", New("Array", {Num(200000)}))},
                 {Let("b", Call(Var("a"), "slice"))},
                 0,
                 0,
                 true}),
    [](const testing::TestParamInfo<WorkCase>& i) {
        std::string n;
        for (const char* p = i.param.name; *p; ++p)
            n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

TEST(Avm1MemoryBound, KeptArraysPastItStopTheScriptsAndTheMovieGoesOn)
{
    // Each second frame keeps another array of a million elements.
    std::vector<std::string> lines;
    auto player = Frames({Let("kept", New("Array"))},
                         {Do(Call(Var("kept"), "push", {New("Array", {Num(1000000)})})),
                          Trace(Get(Var("kept"), "length"))},
                         lines);
    for (int i = 0; i < 20; ++i)
        player->Tick();
    EXPECT_EQ(player->Vm().Halted(), "script memory limit reached");
    EXPECT_EQ(player->Vm().LastAbort(), "script memory limit reached");
    EXPECT_LE(player->Vm().HeapBytes(), kAvm1MaxHeapBytes + 64u * 1024u * 1024u);
    // Two or three arrays were kept before the bound was seen, none after.
    ASSERT_GE(lines.size(), 2u);
    ASSERT_LE(lines.size(), 4u);
    EXPECT_EQ(lines.back(), std::to_string(lines.size()));
}

TEST(Avm1MemoryBound, ScriptsThatDropWhatTheyMadeRunOn)
{
    // The same arrays, each dropped the next time: the collector gives
    // their memory back and the script never reaches the bound.
    std::vector<std::string> lines;
    auto player = Frames({Let("count", Num(0))},
                         {Let("a", New("Array", {Num(1000000)})), Let("count", Plus(Var("count"), Num(1))),
                          Trace(Var("count"))},
                         lines);
    for (int i = 0; i < 20; ++i)
        player->Tick();
    EXPECT_EQ(player->Vm().Halted(), "");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), std::to_string(lines.size()));
    EXPECT_GE(lines.size(), 9u);
}

} // namespace
