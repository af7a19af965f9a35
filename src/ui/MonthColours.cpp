/*
 * Maps a month number to a QColor taken from a fixed twelve-entry RGB table.
 */
#include "MonthColours.h"

#include <algorithm>
#include <array>

namespace fnk::ui {

QColor MonthColour(int month)
{
    static constexpr std::array<QRgb, 12> kColours{0xFFCC00, 0x3A3C93, 0xE786A6, 0xB9D20E, 0x5E349F, 0xCCCCA3,
                                                   0xFF8C00, 0x7FA6CE, 0x50AC21, 0xAF8254, 0x8F8F8F, 0xED1515};
    // The clamp sends 0 or less to the first entry and 13 or more to the last, so month 15 reads
    // index 11.
    return QColor::fromRgb(kColours[static_cast<size_t>(std::clamp(month, 1, 12) - 1)]);
}

} // namespace fnk::ui
