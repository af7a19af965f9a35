/*
 * Draws the Fennock body and face, each into a single front layer at the depth of its own slot,
 * kinds 100 and 110. Both build one Sketch in painting order, so later shapes cover earlier ones.
 * Fur colours and face names come from small fixed tables, and an index past the end wraps around
 * instead of failing.
 */
#include "FigurePainter.h"

#include "Anatomy.h"

#include <array>

namespace content {

namespace {

using namespace anatomy;

struct Fur {
    Rgba coat;
    const char* name;
};

// Lookups wrap around: Fur(7) reads 7 % 5 = 2, the third entry.
constexpr std::array<Fur, 5> kFurs{{
    {{238, 198, 140, 255}, "sand"},
    {{250, 238, 214, 255}, "cream"},
    {{190, 138, 100, 255}, "cocoa"},
    {{206, 208, 220, 255}, "silver"},
    {{252, 200, 180, 255}, "peach"},
}};

constexpr std::array<const char*, 6> kFaceNames{{"smile", "happy", "wink", "sparkle", "sleepy", "surprised"}};

constexpr Rgba kInnerEar{255, 186, 190, 255};
constexpr Rgba kWater{150, 205, 240, 200};
constexpr Rgba kTabi{255, 255, 255, 255};

std::vector<Pt> HeadOutline()
{
    return {{93, 44}, {122, 46}, {137, 64}, {140, 88}, {137, 104}, {143, 114, true}, {126, 118}, {93, 125},
            {60, 118},  {43, 114, true},  {49, 104}, {46, 88},  {49, 64},  {64, 46}};
}

std::vector<Pt> TailOutline()
{
    return {{114, 232}, {142, 228}, {166, 206}, {176, 176}, {170, 158}, {160, 166}, {150, 196}, {124, 214}};
}

void Eye(Sketch& s, double x, int style, Rgba shine)
{
    const double y = kEyeY;
    switch (style) {
    case 1:  // happy arcs
        s.Stroke({{x - 7, y + 2}, {x, y - 7}, {x + 7, y + 2}}, kInk, 2.6);
        break;
    case 4:  // sleepy lids
        s.Stroke({{x - 7, y}, {x, y + 5}, {x + 7, y}}, kInk, 2.4);
        break;
    default: {
        const double r = style == 3 ? 8 : style == 5 ? 5.5 : 6.5;
        s.Oval(x, y, r * 0.85, r, kInk, kInk, 0);
        s.Oval(x + r * 0.3, y - r * 0.4, r * 0.35, r * 0.35, kWhite, kWhite, 0);
        if (style == 3) {
            s.Oval(x - r * 0.35, y + r * 0.45, r * 0.2, r * 0.2, Lighter(shine, 0.2), kWhite, 0);
            s.Oval(x, y + r * 0.55, r * 0.55, r * 0.25, Mix(kInk, shine, 0.6), kInk, 0);
        }
        break;
    }
    }
}

} // namespace

int FigurePainter::BodyCount() { return static_cast<int>(kFurs.size()); }

Rgba FigurePainter::Fur(int n) { return kFurs[static_cast<size_t>(n) % kFurs.size()].coat; }

const char* FigurePainter::FurName(int n) { return kFurs[static_cast<size_t>(n) % kFurs.size()].name; }

// Part 2 swaps the ground shadow for two ripple ovals and adds two small shines. Part 3 paints
// both feet white with a toe line. Any other part value draws the plain body.
PartDrawing FigurePainter::Body(int n, int part)
{
    const Rgba fur = Fur(n);
    const Rgba light = Lighter(fur, 0.55);
    PartDrawing out;
    out.front.depth = SlotDepth(100);
    Sketch& s = out.front.sketch;

    if (part == 2) {
        // Standing in shallow water: ripples instead of a shadow.
        s.Oval(93, kGroundY, 58, 10, kWater, Lighter(kWater, 0.3), 1);
        s.Oval(93, kGroundY, 38, 6, Lighter(kWater, 0.35), Lighter(kWater, 0.5), 1);
    } else {
        s.Oval(93, kGroundY, 44, 7, kShadow, kShadow, 0);
    }
    // The pieces go tail, legs, feet, torso, belly, arms, hands, ears, head, muzzle. Each covers
    // what came before, so the head lies over the ears and the muzzle over the head.
    s.Blob(TailOutline(), fur);
    s.Patch({{166, 190}, {176, 176}, {170, 158}, {162, 166}}, light);
    for (const auto& leg : {kLegLeft, Flip(kLegLeft)})
        s.Blob(leg, fur);
    const Rgba foot = part == 3 ? kTabi : fur;
    s.Oval(kFootLeftX, kFootY, 13, 7.5, foot);
    s.Oval(kFootRightX, kFootY, 13, 7.5, foot);
    if (part == 3) {
        s.Stroke({{kFootLeftX + 4, kFootY - 6}, {kFootLeftX + 4, kFootY}}, Outline(kTabi), 1);
        s.Stroke({{kFootRightX - 4, kFootY - 6}, {kFootRightX - 4, kFootY}}, Outline(kTabi), 1);
    }
    s.Blob(Mirrored(kTorsoLeft), fur);
    s.Oval(93, 178, 19, 30, light, light, 0);
    for (const auto& arm : {kArmLeft, Flip(kArmLeft)})
        s.Blob(arm, fur);
    s.Oval(kHandLeftX, kHandY, kHandR, kHandR, fur);
    s.Oval(kHandRightX, kHandY, kHandR, kHandR, fur);
    for (const auto& ear : {kEarLeft, Flip(kEarLeft)})
        s.Blob(ear, fur);
    for (const auto& inner : {kEarInnerLeft, Flip(kEarInnerLeft)})
        s.Patch(inner, kInnerEar);
    s.Blob(HeadOutline(), fur);
    // Light muzzle and a touch of shine on the brow.
    s.Oval(93, 104, 22, 14, light, light, 0);
    if (part == 2) {
        s.Oval(70, 58, 6, 3, Lighter(fur, 0.8), Lighter(fur, 0.8), 0);
        s.Oval(150, 190, 3, 3, Lighter(kWater, 0.5), Lighter(kWater, 0.5), 0);
    }
    return out;
}

int FigurePainter::FaceCount() { return static_cast<int>(kFaceNames.size()); }

const char* FigurePainter::FaceName(int n) { return kFaceNames[static_cast<size_t>(n) % kFaceNames.size()]; }

// The part is never read, so every part gets the same face. The style is variant % FaceCount():
// variant 8 gives 8 % 6 = 2, the wink.
PartDrawing FigurePainter::Face(const Design& d, int /*part*/)
{
    // A face is the same under a whole costume (the hood leaves it open).
    PartDrawing out;
    out.front.depth = SlotDepth(110);
    Sketch& s = out.front.sketch;
    const int style = d.variant % FaceCount();
    s.Oval(63, 104, 8, 5, kBlush, kBlush, 0);
    s.Oval(123, 104, 8, 5, kBlush, kBlush, 0);
    // The wink draws the left eye in the plain style and the right eye as a closed arc, so Eye is
    // never called with style 2.
    if (style == 2) {  // wink: one open eye, one closed
        Eye(s, kEyeLeftX, 0, d.accent);
        s.Stroke({{kEyeRightX - 7, kEyeY}, {kEyeRightX, kEyeY - 6}, {kEyeRightX + 7, kEyeY}}, kInk, 2.6);
    } else {
        Eye(s, kEyeLeftX, style, d.accent);
        Eye(s, kEyeRightX, style, d.accent);
    }
    s.Oval(93, 99, 4, 3, kInk, kInk, 0);
    // Styles 1 and 3 share the open smile, style 5 gets the small "o", and styles 0, 2 and 4 get
    // the cat mouth.
    switch (style) {
    case 1:
    case 3:  // open smile
        s.Blob({{86, 104, true}, {100, 104, true}, {98, 112}, {93, 114}, {88, 112}}, Rgba{222, 96, 110, 255},
               kInk, 1.5);
        break;
    case 5:  // little "o"
        s.Oval(93, 109, 3.5, 4.5, Rgba{222, 96, 110, 255}, kInk, 1.4);
        break;
    default:  // the cat mouth
        s.Stroke({{85, 104}, {88, 108}, {93, 103}}, kInk, 1.6);
        s.Stroke({{93, 103}, {98, 108}, {101, 104}}, kInk, 1.6);
        break;
    }
    return out;
}

} // namespace content
