// Fuzzes the SWF reader and character library: any bytes must give either a
// SwfParseError or a library, never a crash, hang or unbounded allocation.
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        auto lib = fnk::swf::SwfCharacterLibrary::Load(std::span<const uint8_t>(data, size));
        (void)lib->Root().FrameCount();
    } catch (const fnk::swf::SwfParseError&) {
    }
    return 0;
}
