#pragma once
// What one generated item is: its kind, shape variant and colours, and the
// drawing of each of its parts as front and back layers.

#include "ItemMovie.h"
#include "Palette.h"

#include <cstdint>
#include <string>
#include <vector>

namespace content {

/// One item design: kind (also its slot), shape variant and colours.
struct Design {
    int kind = 0;
    int variant = 0;
    int month = 1;      ///< the month whose colour is the accent
    Rgba main;          ///< the large areas
    Rgba accent;        ///< trims, patterns
};

/// The layers of one part of an item: the front on the item's slot, and a
/// back half on a -B slot behind the body where the item shows behind it.
struct PartDrawing {
    Layer front;
    Layer back;
    bool blank = false;  ///< the part shows nothing
};

} // namespace content
