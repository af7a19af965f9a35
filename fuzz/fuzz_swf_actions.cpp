// Fuzzes the ActionScript machine: the input is one action block (its first
// byte picks the SWF version) run as frame actions of a small movie with a
// sprite to aim at, for a few frames. Every bound must hold: no hang, no
// crash, no unbounded memory.
#include "Avm1Vm.h"
#include "MovieGuiApp.h"
#include "SwfActionBuilder.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fnk::swf::MovieGuiApp::EnsureInstance();
    // An endless loop runs to the bound in every frame and event: a lower
    // bound than the player's keeps such an input well inside the time limit
    // under the sanitizers, and reaches the same code.
    fnk::swf::Avm1Vm::LimitInstructionsPerFrame(250000);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fnk::swf;
    if (size < 1 || size > 60000)
        return 0;
    const uint8_t version = static_cast<uint8_t>(4 + data[0] % 5);
    std::vector<uint8_t> actions(data + 1, data + size);
    SwfWriter w(version, {0, 2000, 0, 2000}, 12);
    SwfShapeBuilder b;
    b.Rectangle({0, 400, 0, 400}, b.AddSolidFill({255, 0, 0, 255}), 0);
    const uint16_t shape = w.DefineShape(b.Build());
    SwfTimelineWriter kid;
    kid.Place(1, shape);
    kid.ShowFrame();
    kid.DoAction(actions);
    kid.ShowFrame();
    const uint16_t sprite = w.DefineSprite(kid);
    Placement p;
    p.depth = 1;
    p.characterId = sprite;
    p.name = "kid";
    w.Timeline().Place(p);
    // A text field bound to a variable, for the text-field rules.
    EditTextPlan field;
    field.bounds = {0, 2000, 0, 400};
    field.text = "<p>field</p>";
    field.html = true;
    field.variable = "v";
    Placement fp;
    fp.depth = 2;
    fp.characterId = w.DefineEditText(field);
    fp.name = "tf";
    w.Timeline().Place(fp);
    w.Timeline().DoAction(actions);
    w.Timeline().ShowFrame();
    w.Timeline().DoAction(actions);
    w.Timeline().ShowFrame();
    auto lib = SwfCharacterLibrary::Load(w.Finish(false));
    SwfPlayer player(lib, [](const std::string&, const std::string&) {}, [](const std::string&) {});
    for (int i = 0; i < 3; ++i)
        player.Tick();
    player.MouseMove(10, 10);
    player.MouseButton(true);
    player.MouseButton(false);
    player.Key(65, 'a', true);
    return 0;
}
