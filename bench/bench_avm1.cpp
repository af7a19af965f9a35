// A frame of a scripted character movie: 100 clips on the stage and a
// frame script of about 1,000 actions that moves every clip, run frame
// after frame. Target: under 2 ms per frame on this machine.
#include "Avm1Vm.h"
#include "SwfActionBuilder.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace fnk::swf;

constexpr int kClips = 100;

std::vector<uint8_t> ScriptedMovie(uint64_t* actionsPerFrame)
{
    SwfWriter w(6, {0, 8000, 0, 6000}, 24);
    SwfShapeBuilder b;
    b.Rectangle({0, 200, 0, 200}, b.AddSolidFill({200, 80, 40, 255}), 0);
    const uint16_t shape = w.DefineShape(b.Build());
    SwfTimelineWriter kid;
    kid.Place(1, shape);
    kid.ShowFrame();
    const uint16_t sprite = w.DefineSprite(kid);
    for (int i = 0; i < kClips; ++i) {
        Placement p;
        p.depth = static_cast<uint16_t>(i + 1);
        p.characterId = sprite;
        p.name = "c" + std::to_string(i);
        w.Timeline().Place(p);
    }
    // t = t + 1; then for every clip: _root["cN"]._x = (t + N) % 400;
    SwfActionBuilder s;
    s.PushString("t").PushString("t").Raw(0x1C).PushNumber(1).Raw(0x47).Raw(0x1D);
    uint64_t count = 6;
    for (int i = 0; i < kClips; ++i) {
        const std::string name = "c" + std::to_string(i);
        s.PushString("_root").Raw(0x1C).PushString(name).Raw(0x4E).PushString("_x").PushString("t").Raw(0x1C)
            .PushNumber(i).Raw(0x47).PushNumber(400).Raw(0x3F).Raw(0x4F);
        count += 12;
    }
    *actionsPerFrame = count;
    w.Timeline().DoAction(s.Bytes());
    w.Timeline().ShowFrame();
    w.Timeline().DoAction(s.Bytes());
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

void ScriptedFrame(benchmark::State& state)
{
    uint64_t actions = 0;
    auto lib = SwfCharacterLibrary::Load(ScriptedMovie(&actions));
    SwfPlayer player(lib);
    for (auto _ : state)
        player.Tick();
    state.counters["actions_per_frame"] = static_cast<double>(actions);
    state.counters["display_objects"] = kClips;
}
BENCHMARK(ScriptedFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

/// A frame whose script is one long loop of plain actions, as a script
/// filling a bitmap pixel by pixel runs: `for (x = 0; x < n; x++)
/// sum = sum + o.k * x;`. Measures what one action costs, which with the
/// instruction bound of a frame gives a frame's worst case of such code.
std::vector<uint8_t> LoopMovie(int iterations)
{
    SwfWriter w(8, {0, 8000, 0, 6000}, 24);
    SwfActionBuilder s;
    // o = {k: 3}; x = 0; sum = 0;
    s.PushString("o").PushString("k").PushNumber(3).PushNumber(1).Op(0x43).Op(0x1D);
    s.PushString("x").PushNumber(0).Op(0x1D).PushString("sum").PushNumber(0).Op(0x1D);
    SwfActionBuilder body;
    body.PushString("sum").PushString("sum").Op(0x1C).PushString("o").Op(0x1C).PushString("k").Op(0x4E)
        .PushString("x").Op(0x1C).Op(0x0C).Op(0x47).Op(0x1D);
    body.PushString("x").Op(0x4C).Op(0x1C).Op(0x50).Op(0x1D);
    SwfActionBuilder cond;
    cond.PushString("x").Op(0x1C).PushNumber(iterations).Op(0x48).Op(0x12);
    const int16_t bodySize = static_cast<int16_t>(body.Body().size());
    cond.If(static_cast<int16_t>(bodySize + 5));
    const int16_t back = static_cast<int16_t>(-(static_cast<int>(cond.Body().size()) + bodySize + 5));
    std::vector<uint8_t> code = s.Body();
    code.insert(code.end(), cond.Body().begin(), cond.Body().end());
    code.insert(code.end(), body.Body().begin(), body.Body().end());
    SwfActionBuilder jump;
    jump.Jump(back);
    code.insert(code.end(), jump.Body().begin(), jump.Body().end());
    code.push_back(0);
    w.Timeline().DoAction(code);
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

void LoopFrame(benchmark::State& state)
{
    auto lib = SwfCharacterLibrary::Load(LoopMovie(static_cast<int>(state.range(0))));
    uint64_t actions = 0;
    for (auto _ : state) {
        SwfPlayer player(lib);
        actions = player.Vm().InstructionsRun();
        if (!player.Vm().LastAbort().empty())
            state.SkipWithError(player.Vm().LastAbort().c_str());
    }
    state.counters["actions_per_frame"] = static_cast<double>(actions);
    state.counters["ns_per_action"] = benchmark::Counter(
        static_cast<double>(actions) * static_cast<double>(state.iterations()) * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(LoopFrame)->Arg(30000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
