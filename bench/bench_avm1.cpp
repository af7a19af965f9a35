// A frame of a scripted character movie: 100 clips on the stage and a
// frame script of about 1,000 actions that moves every clip, run frame
// after frame. Target: under 2 ms per frame on this machine.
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

} // namespace

BENCHMARK_MAIN();
