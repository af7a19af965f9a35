// Fuzzes the whole movie pipeline: read, play the first frames (actions
// included) and draw them: the first at the calendar's size (372 x 660),
// where the frame budget must hold, the next ones into a small picture,
// each as a frame of a playing movie (large bitmaps decoded in shares).
#include "MovieGuiApp.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <cstddef>
#include <cstdint>
#include <span>

// The system font library keeps its caches for the life of the process;
// they are not leaks of the engine.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fnk::swf::MovieGuiApp::EnsureInstance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto lib = fnk::swf::SwfCharacterLibrary::Load(std::span<const uint8_t>(data, size));
        fnk::swf::SwfPlayer player(lib, [](const std::string&, const std::string&) {});
        for (int i = 0; i < 3; ++i) {
            QImage img = fnk::swf::SwfRenderer::Render(player, i == 0 ? QSize(372, 660) : QSize(48, 40), false,
                                                       fnk::swf::BitmapDecoding::Frame);
            (void)img;
            player.Tick();
        }
    } catch (const fnk::swf::SwfParseError&) {
    }
    return 0;
}
