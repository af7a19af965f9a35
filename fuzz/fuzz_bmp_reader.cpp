// Fuzz target for the BMP reader (pictures inside mailed packages).
#include "CDibImage.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CDibImage dib;
    if (dib.LoadFromMemory(std::span<const uint8_t>(data, size))) {
        // A successful read must describe exactly the pixels it holds.
        const auto& pixels = dib.Pixels();
        if (pixels.size() != static_cast<size_t>(dib.Width()) * static_cast<size_t>(dib.Height()))
            __builtin_trap();
        volatile uint32_t sum = 0;
        for (uint32_t p : pixels)
            sum = sum + p;
    } else if (!dib.IsEmpty() || dib.Error().empty()) {
        __builtin_trap();
    }
    return 0;
}
