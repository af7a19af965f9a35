#pragma once
// Colours of the default content. The twelve month colours of the calendar
// are the accent palette; fur colours, soft neutrals and helpers that make
// the darker outline and lighter highlight of a fill keep one look.

#include "SwfTypes.h"

#include <array>
#include <cstdint>

namespace content {

using fnk::swf::Rgba;

/// The calendar's month colours, index month - 1.
inline constexpr std::array<Rgba, 12> kMonthColours{{
    {255, 204, 0, 255}, {58, 60, 147, 255},  {231, 134, 166, 255}, {185, 210, 14, 255},
    {94, 52, 159, 255}, {204, 204, 163, 255}, {255, 140, 0, 255},  {127, 166, 206, 255},
    {80, 172, 33, 255}, {175, 130, 84, 255},  {143, 143, 143, 255}, {237, 21, 21, 255},
}};

/// Soft neutrals that pair with every accent.
inline constexpr Rgba kWhite{255, 255, 255, 255};
inline constexpr Rgba kCream{255, 248, 232, 255};
inline constexpr Rgba kInk{74, 52, 46, 255};       ///< eyes, mouths: a warm dark brown
inline constexpr Rgba kBlush{255, 160, 170, 255};
inline constexpr Rgba kShadow{0, 0, 0, 38};        ///< translucent ground shadow

/// Month colour of month 1..12 (clamped).
Rgba MonthColour(int month);
/// The soft outline of a fill: the colour darkened towards a warm brown.
Rgba Outline(Rgba fill);
/// Mixes a towards b by t (0 keeps a, 1 gives b).
Rgba Mix(Rgba a, Rgba b, double t);
Rgba Lighter(Rgba c, double t = 0.45);
Rgba Darker(Rgba c, double t = 0.25);
/// A pastel of an accent, for large areas (big saturated areas look harsh).
Rgba Pastel(Rgba c);

} // namespace content
