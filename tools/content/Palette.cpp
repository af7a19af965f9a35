/*
 * Implements the colour helpers, each of which mixes a colour channel by channel towards white, a
 * warm brown or a dark tone.
 */
#include "Palette.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

uint8_t Channel(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

} // namespace

Rgba MonthColour(int month) { return kMonthColours[static_cast<size_t>(std::clamp(month, 1, 12) - 1)]; }

Rgba Mix(Rgba a, Rgba b, double t)
{
    // Each channel is interpolated and then rounded: 0 mixed with 255 at t = 0.3 gives 76.5, which
    // becomes 77.
    return {Channel(a.r + (b.r - a.r) * t), Channel(a.g + (b.g - a.g) * t), Channel(a.b + (b.b - a.b) * t),
            Channel(a.a + (b.a - a.a) * t)};
}

Rgba Outline(Rgba fill)
{
    Rgba o = Mix(fill, Rgba{90, 50, 40, 255}, 0.55);
    o.a = 255;
    return o;
}

Rgba Lighter(Rgba c, double t) { return Mix(c, kWhite, t); }

Rgba Darker(Rgba c, double t) { return Mix(c, Rgba{40, 25, 30, c.a}, t); }

Rgba Pastel(Rgba c) { return Mix(c, kWhite, 0.3); }

} // namespace content
