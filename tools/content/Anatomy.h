#pragma once
// Where the parts of every Fennock lie in the 186 x 330 figure frame (in
// pixels). All bodies share this anatomy, so every clothing item fits every
// body. The head lies inside the day picture's close-up (x 50..136,
// y 25..123) and the ear tips below y 16, so the bottom-aligned 280 x 318
// day canvas keeps them.

#include "Sketch.h"

namespace content::anatomy {

inline constexpr double kHeadX = 93, kHeadY = 84, kHeadRx = 46, kHeadRy = 40;
inline constexpr double kEyeLeftX = 76, kEyeRightX = 110, kEyeY = 88;
inline constexpr double kNeckY = 121;
inline constexpr double kShoulderY = 127;
inline constexpr double kWaistY = 200;
inline constexpr double kHipY = 214;
inline constexpr double kKneeY = 255;
inline constexpr double kAnkleY = 290;
inline constexpr double kFootY = 298;
inline constexpr double kGroundY = 306;
inline constexpr double kHandLeftX = 46, kHandRightX = 140, kHandY = 198, kHandR = 8.5;
inline constexpr double kLegLeftX = 80, kLegRightX = 106;
inline constexpr double kFootLeftX = 79, kFootRightX = 107;

/// The torso's left half, top centre to bottom centre.
inline const std::vector<Pt> kTorsoLeft{{93, 117}, {77, 120}, {66, 128}, {62, 150}, {60, 184},
                                        {62, 208}, {72, 220}, {93, 223}};
/// The viewer's left arm from the shoulder round to the armpit.
inline const std::vector<Pt> kArmLeft{{69, 126}, {58, 139}, {49, 166}, {42, 192}, {52, 197}, {59, 171}, {66, 152}};
/// The viewer's left leg.
inline const std::vector<Pt> kLegLeft{{69, 208}, {68, 250}, {70, 292}, {89, 292}, {91, 250}, {92, 212}};
/// The viewer's left ear, outer and inner.
inline const std::vector<Pt> kEarLeft{{62, 58}, {40, 30}, {30, 16}, {34, 15}, {58, 26}, {80, 46}};
inline const std::vector<Pt> kEarInnerLeft{{63, 53}, {46, 32}, {38, 22}, {56, 30}, {74, 46}};

} // namespace content::anatomy
