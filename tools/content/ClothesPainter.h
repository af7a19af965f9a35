#pragma once
// Draws every clothing kind of the dressing table. One function per kind
// takes the design (shape variant and colours) and the part key, so a
// kind's many items and parts share one drawing path: the part key only
// changes what shows (a hem tucked into trousers, a shirt under a coat,
// nothing under a whole costume).

#include "Design.h"

namespace content {

class ClothesPainter {
public:
    /// The shape variants a kind offers.
    static int VariantCount(int kind);
    /// A short name of a kind's variant ("beret", "trench coat").
    static const char* VariantName(int kind, int variant);
    /// The -B slot a kind's back half goes to, or 0 when it has none.
    static int BackSlot(int kind);
    /// Draws one part of a clothing item.
    static PartDrawing Paint(const Design& design, int partKey);
    /// The picture a clothing item's thumbnail is made from: part 1, or a
    /// closer arrangement where part 1 spreads over the whole figure.
    static PartDrawing Showcase(const Design& design);
};

} // namespace content
