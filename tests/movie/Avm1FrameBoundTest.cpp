// The bound on the actions of one frame: a script that fills a bitmap pixel
// by pixel (a few million actions) finishes within it, an endless loop is
// stopped at it, and a harness can lower it for the machines it makes.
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

} // namespace
