/*
 * Draws each clothing kind as vector shapes on a Sketch, mostly in a front layer, with parts that
 * sit behind the body going into a back layer of the same PartDrawing. Paint is the entry point.
 * It gives both layers a depth from SlotDepth and returns a blank drawing for kinds hidden under a
 * whole costume (part key 0). Otherwise it sends the design to the kind's drawing function,
 * passing a part key that says what the garment is worn with, so hems, sleeves and prints change
 * to suit. The Kinds table supplies variant counts, names and back slots to VariantCount,
 * VariantName, BackSlot and Paint's back depth. Showcase reuses Paint for thumbnails, except for
 * mittens.
 */
#include "ClothesPainter.h"

#include "Anatomy.h"
#include "collection/CFNKDressRule.h"

#include <array>
#include <cmath>
#include <map>
#include <string>

namespace content {

namespace {

using namespace anatomy;
using namespace dress;

constexpr double kPi = 3.14159265358979323846;

// What the part key asks of a garment: its hem and what covers it.
enum class Cover { None, Coat, Vest };
enum class Hem { Loose, TuckedTrousers, TuckedSkirt };

struct Look {
    Cover cover = Cover::None;
    Hem hem = Hem::Loose;
};

// Returns n points around an ellipse centred at (cx, cy), starting at angle 0 and stepping by
// 2π/n. For n = 12, cos(π/12) ≈ 0.966 and k ≈ 1.035, so rx = 35 puts the control points at about
// 36.2. The midpoint of two neighbours then lies at 36.2 × 0.966 ≈ 35, the intended radius.
std::vector<Pt> Circle(double cx, double cy, double rx, double ry, int n = 12)
{
    // Control points on a slightly larger circle, so the smoothed curve
    // through their midpoints keeps the radius.
    const double k = 1.0 / std::cos(kPi / n);
    std::vector<Pt> out;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * kPi * i / n;
        out.push_back({cx + rx * k * std::cos(a), cy + ry * k * std::sin(a)});
    }
    return out;
}

// Every corner is flagged true, in contrast with RoundBox, which leaves its true corners unflagged
// so the outline rounds them. So this box keeps square corners.
std::vector<Pt> Box(double x0, double y0, double x1, double y1)
{
    return {{x0, y0, true}, {x1, y0, true}, {x1, y1, true}, {x0, y1, true}};
}

// Goes clockwise from the top-left. On each side it flags the two points r in from the corners and
// leaves the corner point itself unflagged, so only the span within r of each corner is curved. r
// should not exceed half the smaller side, or the flagged points cross over.
std::vector<Pt> RoundBox(double x0, double y0, double x1, double y1, double r)
{
    return {{x0 + r, y0, true}, {x1 - r, y0, true}, {x1, y0},         {x1, y0 + r, true}, {x1, y1 - r, true},
            {x1, y1},           {x1 - r, y1, true}, {x0 + r, y1, true}, {x0, y1},         {x0, y1 - r, true},
            {x0, y0 + r, true}, {x0, y0}};
}

// --- garment pieces shared by several kinds ---------------------------------

std::vector<Pt> TopLeft(double hemY, double flare)
{
    // Left half of a top, running from the neck at (93, 121) over the shoulder and down to the
    // hem. Both ends lie on x 93, the centre column this file uses. A positive flare moves the hem
    // corner outward, toward smaller x. The hemY + 1 at the centre makes the hem dip one unit at
    // the middle.
    return {{93, 121}, {79, 118}, {66, 125}, {60, 140}, {59, 176}, {60 - flare, hemY - 8}, {66 - flare, hemY},
            {93, hemY + 1}};
}

// Both sleeve outlines start at the same shoulder point (71, 123). The long one reaches down to
// about y 196, where Sleeves lays its cuff band.
std::vector<Pt> LongSleeveLeft()
{
    return {{71, 123}, {57, 135}, {47, 165}, {39, 190}, {55, 196}, {61, 172}, {67, 150}};
}

std::vector<Pt> ShortSleeveLeft()
{
    return {{71, 123}, {57, 134}, {50, 157}, {63, 162}, {67, 147}};
}

// Draws the left sleeve and then its Flip, using the same fill for both. The cuff colour is only
// used for long sleeves, so for short sleeves it is ignored.
void Sleeves(Sketch& s, Rgba fill, bool longSleeves, Rgba cuff)
{
    for (bool mirror : {false, true}) {
        auto sleeve = longSleeves ? LongSleeveLeft() : ShortSleeveLeft();
        s.Blob(mirror ? Flip(sleeve) : sleeve, fill);
        if (longSleeves) {
            std::vector<Pt> band{{40, 186}, {56, 192}, {55, 197}, {39, 191}};
            s.Blob(mirror ? Flip(band) : band, cuff);
        }
    }
}

// Spaces n buttons evenly from y0 to y1, both ends included. For n = 5, y0 = 136 and y1 = 190,
// they land at 136, 149.5, 163, 176.5 and 190. The n == 1 case avoids dividing by zero, and n ≤ 0
// draws nothing.
void Buttons(Sketch& s, double y0, double y1, int n, Rgba colour, double x = kCentreX)
{
    for (int i = 0; i < n; ++i) {
        const double y = n == 1 ? y0 : y0 + (y1 - y0) * i / (n - 1);
        s.Oval(x, y, 2.2, 2.2, colour);
    }
}

// Two collar flaps that meet at the flagged centre point (93, 126). The second flap is the Flip of
// the first.
void Collar(Sketch& s, Rgba fill)
{
    for (bool mirror : {false, true}) {
        std::vector<Pt> c{{93, 126, true}, {80, 117}, {74, 122}, {82, 134}};
        s.Blob(mirror ? Flip(c) : c, fill);
    }
}

// A staggered grid with rows 13 apart, dots 18 apart, and every odd row shifted by 9. With the
// defaults and y0 = 140, row 0 has dots at x 66, 84, 102 and 120, and row 1 at 75, 93 and 111. The
// dots are filled and outlined in one colour with a zero-width outline.
void Dots(Sketch& s, Rgba colour, double y0, double y1, double x0 = 66, double x1 = 120)
{
    int row = 0;
    for (double y = y0; y <= y1; y += 13, ++row)
        for (double x = x0 + (row % 2) * 9; x <= x1; x += 18)
            s.Oval(x, y, 2.6, 2.6, colour, colour, 0);
}

// Bars 4 high with 11 between their tops. A bar is drawn while y + 3 ≤ y1, so the last one may run
// one unit past y1. For 140 to 214 this gives 7 bars, the last starting at 206.
void Stripes(Sketch& s, Rgba colour, double y0, double y1, double x0 = 62.5, double x1 = 123.5)
{
    for (double y = y0; y + 3 <= y1; y += 11)
        s.Patch(Box(x0, y, x1, y + 4), colour);
}

// --- kinds ----------------------------------------------------------------

// T-shirt: part 1 alone, 2 under an outer shirt or coat, 3 under a tucked
// shirt, 4 with a vest.
void TShirt(Sketch& s, const Design& d, int part)
{
    // Hem height by part key: alone 220, with a vest 214, under a tucked shirt 204, and under an
    // outer shirt or coat (or any other key) 208. Only the alone version gets the slight flare.
    const double hem = part == 1 ? 220 : part == 4 ? 214 : part == 3 ? 204 : 208;
    s.Blob(Mirrored(TopLeft(hem, part == 1 ? 2 : 0)), d.main);
    // The print is drawn only where the tee's front shows: worn alone, or with a vest.
    if (part == 1 || part == 4) {
        if (d.variant == 0) {  // a heart print
            s.Blob({{93, 170, true}, {80, 158}, {82, 148}, {93, 152, true}, {104, 148}, {106, 158}}, d.accent);
        } else if (d.variant == 1) {
            Stripes(s, d.accent, 140, hem - 6);
        } else {
            s.Oval(93, 162, 12, 12, d.accent);
            s.Oval(93, 162, 6, 6, Lighter(d.accent, 0.6));
        }
    }
    s.Stroke({{83, 120}, {93, 128}, {103, 120}}, Outline(d.main), 1.5);
    // Variant 2 draws the short sleeves in the accent colour, and the cuff argument goes unused
    // because the sleeves are short.
    Sleeves(s, d.variant == 2 ? d.accent : d.main, false, d.accent);
}

// Tucked shirts (shirt-in, shirt-in-wt): parts 6..14 combine the cover (none,
// coat, vest) with the bottom the hem goes into (trousers, skirt, none).
Look TuckedLook(int part)
{
    Look l;
    // Part keys 6 to 14 split into three groups of three for the cover, and k % 3 picks the hem
    // within a group. For example, part 10 gives k = 4, which is Coat with TuckedSkirt. Keys
    // outside 6 to 14 keep the defaults: no cover and a loose hem.
    const int k = part - 6;
    if (k >= 0 && k < 9) {
        l.cover = k < 3 ? Cover::None : k < 6 ? Cover::Coat : Cover::Vest;
        l.hem = k % 3 == 0 ? Hem::TuckedTrousers : k % 3 == 1 ? Hem::TuckedSkirt : Hem::Loose;
    }
    return l;
}

void TuckedShirt(Sketch& s, const Design& d, int part, bool forTie)
{
    const Look l = TuckedLook(part);
    // Tucked hems stop at the waistband, at 201 for trousers and 200 for a skirt. Loose hems drop
    // to 226. A tucked shirt gets flare -1, pulling the hem in, while a loose one flares by 2.
    const double hem = l.hem == Hem::TuckedTrousers ? 201 : l.hem == Hem::TuckedSkirt ? 200 : 226;
    s.Blob(Mirrored(TopLeft(hem, l.hem == Hem::Loose ? 2 : -1)), d.main);
    if (d.variant == 1)
        Stripes(s, Lighter(d.accent, 0.3), 138, hem - 4);
    if (l.hem != Hem::Loose)  // the blousing over the waistband
        s.Stroke({{64, hem - 3}, {93, hem + 1}, {122, hem - 3}}, Outline(d.main), 1.2);
    // A tucked shirt has 5 buttons and a loose one 6, spread from y 136 to 10 above the hem. A
    // shirt meant for a tie uses pale main-colour buttons and a white collar.
    Buttons(s, 136, hem - 10, l.hem == Hem::Loose ? 6 : 5, forTie ? Lighter(d.main, 0.5) : d.accent);
    Collar(s, forTie ? kWhite : Lighter(d.main, 0.4));
    // Under a coat the sleeves lie inside the coat's own sleeves.
    if (l.cover != Cover::Coat)
        Sleeves(s, d.main, d.variant != 2, d.variant == 2 ? d.accent : Lighter(d.main, 0.4));
}

// Untucked shirts: part 1 alone, 2 under a coat, 3 with a vest.
void LooseShirt(Sketch& s, const Design& d, int part, int kind)
{
    // kShirtOutNt is drawn as a sweater: shorter, with a ribbed hem and neck and no buttons or
    // collar. The other two loose kinds share the shirt branch.
    const bool sweater = kind == kShirtOutNt;
    const double hem = sweater ? 222 : 228;
    s.Blob(Mirrored(TopLeft(hem, 3)), d.main);
    if (sweater) {
        // A darker rib band in the bottom 6 units of the sweater hem.
        s.Patch(Box(60.5, hem - 7, 125.5, hem - 1), Darker(d.main, 0.12));
        if (d.variant == 1)
            Stripes(s, d.accent, 146, 196);
        else if (d.variant == 0)
            s.Blob({{93, 150}, {99, 162}, {93, 174}, {87, 162}}, d.accent);
        s.Blob({{80, 119}, {93, 126}, {106, 119}, {104, 126}, {93, 132}, {82, 126}}, Darker(d.main, 0.12));
    } else {
        if (d.variant == 1)
            Dots(s, d.accent, 140, hem - 8);
        // kShirtOutWt gets pale buttons and a white collar. The others use accent buttons, and
        // variant 2 also gets an accent collar.
        Buttons(s, 136, hem - 10, 6, kind == kShirtOutWt ? Lighter(d.main, 0.5) : d.accent);
        Collar(s, kind == kShirtOutWt ? kWhite : (d.variant == 2 ? d.accent : Lighter(d.main, 0.4)));
        s.Blob({{70, 146}, {80, 146}, {80, 156}, {70, 156}}, Darker(d.main, 0.08));  // a pocket
    }
    // Under a coat (part 2) the sleeves are left out, because OuterLayer draws the coat's own
    // sleeves for kCoatF.
    if (part != 2)
        Sleeves(s, d.main, true, sweater ? Darker(d.main, 0.12) : Lighter(d.main, 0.4));
}

// One-piece dress: 1 alone, 2 under a jacket, 3 with a vest, 4 under a coat.
void OnePiece(Sketch& s, const Design& d, int part)
{
    // Under a coat the hem drops from 264 to 274, 12 below the 262 hem kCoatF uses in OuterLayer.
    // Variant 1 uses flare 48, which puts the hem corner further out than 52 and so gives a fuller
    // skirt.
    const double hem = part == 4 ? 274 : 264;
    const double flare = d.variant == 1 ? 48 : 52;
    s.Blob(Mirrored({{93, 121}, {79, 118}, {66, 125}, {61, 140}, {60, 176}, {63, 200}, {56, 230},
                     {flare, hem - 6}, {flare + 4, hem}, {93, hem + 2}}),
           d.main);
    if (d.variant == 0)
        Dots(s, d.accent, 212, hem - 8, 58, 128);
    if (d.variant == 2) {
        s.Patch(Box(56, hem - 14, 130, hem - 8), d.accent);
    }
    // The sash is drawn after the body and any prints, so it covers them at the waist. The next
    // blob adds the hanging bow ends below it.
    s.Blob({{62, 196}, {93, 199}, {124, 196}, {125, 205}, {93, 208}, {61, 205}}, d.accent);  // sash
    s.Blob({{93, 205}, {86, 216}, {90, 218}, {93, 208}, {96, 218}, {100, 216}}, d.accent);
    Collar(s, kWhite);
    // No sleeves under a jacket (2) or a coat (4). Otherwise only variant 2 gets long sleeves,
    // with white cuffs.
    if (part != 2 && part != 4)
        Sleeves(s, d.main, d.variant == 2, kWhite);
}

// Sweater vest worn inside: 1 alone, 2 under a coat (only the neck shows).
void VestInn(Sketch& s, const Design& d, int part)
{
    // Under a coat the vest stops at 176, leaving little more than the V-neck. On its own it
    // reaches 214.
    const double hem = part == 2 ? 176 : 214;
    s.Blob(Mirrored({{93, 154, true}, {81, 122}, {68, 126}, {63, 140}, {61, 176}, {62, hem - 6}, {70, hem},
                     {93, hem + 1}}),
           d.main);
    // The rib band and the patterns are drawn only for part 1. Any other part key gets a plain
    // body.
    if (part == 1) {
        s.Patch(Box(62, hem - 7, 124, hem - 1), Darker(d.main, 0.1));
        if (d.variant == 1) {  // argyle diamonds
            for (double x : {76.0, 110.0})
                s.Blob({{x, 168, true}, {x + 8, 180, true}, {x, 192, true}, {x - 8, 180, true}}, d.accent);
        } else if (d.variant == 2) {
            Stripes(s, d.accent, 182, 202);
        }
    }
    // The V-neck stroke follows the same points as the body's flagged neck point at (93, 154).
    s.Stroke({{81, 123}, {93, 154}, {105, 123}}, Darker(d.main, 0.2), 2.5);
}

void Tie(Sketch& s, const Design& d)
{
    // The bow tie returns early so the long blade and its patterns are skipped.
    if (d.variant == 1) {  // bow tie
        s.Blob({{93, 130, true}, {80, 123}, {78, 137}}, d.main);
        s.Blob({{93, 130, true}, {106, 123}, {108, 137}}, d.main);
        s.Oval(93, 130, 3.5, 4, d.accent);
        return;
    }
    s.Blob({{89, 124, true}, {97, 124, true}, {96, 132, true}, {90, 132, true}}, d.main);
    s.Blob({{90, 132, true}, {96, 132, true}, {99, 170, true}, {93, 180, true}, {87, 170, true}}, d.main);
    // Diagonal stripes at y 140, 149, 158 and 167. Any variant other than 0 or 1 gets the single
    // pin dot instead.
    if (d.variant == 0)
        for (double y = 140; y < 170; y += 9)
            s.Stroke({{90, y}, {97, y - 4}}, d.accent, 2);
    else
        s.Oval(93, 156, 3, 3, d.accent);
}

void Bottom(Sketch& s, const Design& d, int kind, int part)
{
    // Two independent flags. kBottomA is long trousers, kBottomAS short trousers, kBottomCS a
    // short skirt and kBottomC a long skirt.
    const bool trousers = kind == kBottomA || kind == kBottomAS;
    const bool shorts = kind == kBottomAS || kind == kBottomCS;
    // Under a coat only what hangs below its hem (y 262) shows.
    if (part == 2 && shorts)
        return;
    // Under a coat, drawing starts at 250, just above the coat hem, instead of the waist at 199.
    // Shorts under a coat return above with nothing drawn, so Paint marks them blank.
    const double top = part == 2 ? 250 : 199;
    if (trousers) {
        const double hem = shorts ? 240 : 292;
        std::vector<Pt> left{{93, top, true}, {61, top, true}, {59, 232}, {62, hem, true}, {90, hem + 1, true},
                             {93, 228, true}};
        // Under a coat each leg is a separate four-point strip, drawn as-is and again flipped.
        // Otherwise a single left-half outline with the crotch at (93, 228) goes through Mirrored.
        if (part == 2)
            left = {{68, top, true}, {91, top, true}, {90, hem + 1, true}, {65, hem, true}};
        s.Blob(part == 2 ? left : Mirrored(left), d.main);
        if (part == 2) {
            s.Blob(Flip(left), d.main);
        } else {
            // The waistband, fly and pocket details are drawn only when the waist shows, which is
            // when not under a coat.
            s.Patch(Box(61, 199, 125, 207), Darker(d.main, 0.12));
            s.Stroke({{93, 208}, {93, 226}}, Outline(d.main), 1.2);
            if (d.variant == 0) {  // jeans: stitched pockets
                s.Stroke({{66, 210}, {74, 220}}, d.accent, 1.4);
                s.Stroke({{120, 210}, {112, 220}}, d.accent, 1.4);
            } else if (d.variant == 2) {  // turn-ups or cargo pockets
                s.Blob(RoundBox(60, 232, 72, 246, 2), Darker(d.main, 0.08));
                s.Blob(RoundBox(114, 232, 126, 246, 2), Darker(d.main, 0.08));
            }
        }
        // The comma operator keeps both cuff patches under this one if. The patch edges shift with
        // shorts to match their wider leg.
        if (d.variant == 1)
            s.Patch(Box(shorts ? 60 : 62, hem - 6, 91, hem), d.accent),
                s.Patch(Box(95, hem - 6, shorts ? 126 : 124, hem), d.accent);
        return;
    }
    // Skirts use hem 244 and flare 50 when short, and 284 and 46 when long.
    const double hem = shorts ? 244 : 284;
    const double flare = shorts ? 50 : 46;
    if (part == 2) {
        s.Blob(Mirrored({{93, top}, {56, top}, {flare, hem - 4}, {flare + 4, hem}, {93, hem + 2}}), d.main);
    } else {
        s.Blob(Mirrored({{93, 199, true}, {61, 199, true}, {56, 226}, {flare, hem - 4}, {flare + 4, hem},
                         {93, hem + 2}}),
               d.main);
        s.Patch(Box(61, 199, 125, 207), Darker(d.main, 0.12));
        // Each pleat starts at x and fans away from x 93 by a quarter of its distance at the hem.
        // For x = 72 the pleat runs from 72 at the top to 66.75 at the bottom.
        for (double x : {72.0, 82.0, 104.0, 114.0})  // pleats
            s.Stroke({{x + (x - 93) * 0.0, 212}, {x + (x - 93) * 0.25, hem - 6}}, Outline(d.main), 1);
    }
    // The variant 0 hem band runs from flare + 3 to its mirror image across kCentreX. The variant
    // 2 dots start 4 below the higher of top and 214: at 218 normally, and at 254 under a coat, so
    // they stay on the visible part.
    if (d.variant == 0)
        s.Patch(Box(flare + 3, hem - 9, 2 * kCentreX - flare - 3, hem - 4), d.accent);
    else if (d.variant == 2)
        Dots(s, d.accent, std::max(top, 214.0) + 4, hem - 8, 64, 122);
}

// Both feet get the same drawing at kFootLeftX and kFootRightX, so nothing is mirrored. Any
// variant above 1 falls through to the loafers.
void Shoes(Sketch& s, const Design& d)
{
    for (double x : {kFootLeftX, kFootRightX}) {
        if (d.variant == 0) {  // sneakers
            s.Oval(x, kFootY + 2, 15, 8, kWhite);
            s.Oval(x, kFootY - 1, 13, 7, d.main);
            s.Stroke({{x - 5, kFootY - 6}, {x + 5, kFootY - 6}}, kWhite, 1.5);
        } else if (d.variant == 1) {  // strap shoes
            s.Oval(x, kFootY + 1, 14.5, 8, d.main);
            s.Stroke({{x - 9, kFootY - 4}, {x + 9, kFootY - 4}}, Darker(d.main, 0.3), 2.4);
            s.Oval(x + 6, kFootY - 4, 1.8, 1.8, d.accent);
        } else {  // round loafers with a little bow
            s.Oval(x, kFootY + 1, 15, 8.5, d.main);
            s.Oval(x, kFootY - 3, 4, 2.5, d.accent);
        }
    }
}

void Boots(Sketch& s, const Design& d)
{
    for (bool mirror : {false, true}) {
        std::vector<Pt> boot{{67, 254, true}, {92, 254, true}, {92, 290}, {95, 302}, {80, 306}, {63, 302},
                             {67, 288}};
        s.Blob(mirror ? Flip(boot) : boot, d.main);
        // Variant 1 gets a wider cream cuff that sticks out past the shaft. The other variants get
        // a narrow band in the accent colour.
        std::vector<Pt> top = d.variant == 1 ? std::vector<Pt>{{64, 250}, {95, 250}, {96, 262}, {63, 262}}
                                             : std::vector<Pt>{{66, 253, true}, {93, 253, true}, {93, 259, true},
                                                               {66, 259, true}};
        s.Blob(mirror ? Flip(top) : top, d.variant == 1 ? kCream : d.accent);
        // Variant 2 adds three lace strokes at y 266, 274 and 282 on each boot.
        if (d.variant == 2)
            for (double y = 266; y < 290; y += 8)
                s.Stroke(mirror ? Flip({{74, y}, {86, y}}) : std::vector<Pt>{{74, y}, {86, y}}, d.accent, 1.5);
    }
}

void Socks(Sketch& s, const Design& d)
{
    // Variant 0 starts at 282 for an ankle sock. Every other variant starts at 258, knee height.
    const double top = d.variant == 0 ? 282 : 258;
    for (bool mirror : {false, true}) {
        std::vector<Pt> sock{{69, top, true}, {91, top, true}, {91, 292}, {92, 298}, {79, 306}, {66, 300},
                             {69, 290}};
        s.Blob(mirror ? Flip(sock) : sock, d.main);
        std::vector<Pt> band{{69, top, true}, {91, top, true}, {91, top + 5, true}, {69, top + 5, true}};
        s.Patch(mirror ? Flip(band) : band, d.accent);
        // Stripes start 10 below the band and stop before 288. With top 258 they land at 268, 276
        // and 284.
        if (d.variant == 2)
            for (double y = top + 10; y < 288; y += 8)
                s.Patch(mirror ? Flip(Box(69.5, y, 90.5, y + 3)) : Box(69.5, y, 90.5, y + 3), d.accent);
    }
}

void Zori(Sketch& s, const Design& d)
{
    for (double x : {kFootLeftX, kFootRightX}) {
        // The sole sits 5 below kFootY, and variant 1 gets its own sole colour instead of kCream.
        // The thong stroke and its dot are the same for every variant.
        s.Oval(x, kFootY + 5, 15, 5, d.variant == 1 ? Rgba{214, 170, 110, 255} : kCream);
        s.Stroke({{x - 7, kFootY - 1}, {x, kFootY - 4}, {x + 7, kFootY - 1}}, d.main, 3);
        s.Oval(x, kFootY - 4, 2, 2, d.accent);
    }
}

void Kimono(Sketch& s, const Design& d, bool mens)
{
    // The men's kimono gets a darker collar of its own colour, and the women's a white one.
    const Rgba collar = mens ? Darker(d.main, 0.3) : kWhite;
    s.Blob(Mirrored({{93, 121}, {79, 118}, {66, 125}, {60, 140}, {58, 200}, {59, 268}, {62, 293, true},
                     {93, 294, true}}),
           d.main);
    if (mens) {
        // Vertical pinstripes at x 66, 75 and so on up to 120, seven in all, from 130 down to 290.
        for (double x = 66; x < 122; x += 9)
            s.Stroke({{x, 130}, {x, 290}}, Lighter(d.accent, 0.2), 1.2);
    } else {
        // Little blossoms of the accent colour.
        for (auto [x, y] : std::array<std::pair<double, double>, 6>{
                 {{70, 150}, {112, 170}, {76, 222}, {108, 240}, {70, 272}, {100, 280}}}) {
            // Five petals at radius 3.6 around each of the six centres, starting straight up
            // (angle -π/2) and stepping 72°. The white centre is drawn last so it sits on the
            // petals.
            for (int p = 0; p < 5; ++p) {
                const double a = 2 * kPi * p / 5 - kPi / 2;
                s.Oval(x + 3.6 * std::cos(a), y + 3.6 * std::sin(a), 2.8, 2.8, Lighter(d.accent, 0.3),
                       Lighter(d.accent, 0.3), 0);
            }
            s.Oval(x, y, 1.6, 1.6, kWhite, kWhite, 0);
        }
    }
    // The overlapping front, left over right, with its collar band.
    s.Stroke({{81, 119}, {93, 160}, {106, 200}, {108, 293}}, Outline(d.main), 1.2);
    // The two collar bands meet at the flagged point (93, 160), where the overlap stroke above
    // also passes.
    s.Blob({{80, 118}, {86, 118}, {94, 150}, {93, 160, true}}, collar);
    s.Blob({{106, 118}, {100, 118}, {93, 156}, {93, 160, true}}, collar);
    for (bool mirror : {false, true}) {
        // The women's sleeve hangs in a long drop down to y 232. The men's stays close to the arm
        // like LongSleeveLeft.
        std::vector<Pt> sleeve = mens ? std::vector<Pt>{{71, 123}, {56, 134}, {44, 164}, {38, 196}, {42, 206},
                                                        {56, 200}, {61, 172}, {67, 150}}
                                      : std::vector<Pt>{{71, 123}, {56, 134}, {44, 162}, {30, 178}, {28, 224},
                                                        {40, 232}, {50, 214}, {60, 176}, {67, 150}};
        s.Blob(mirror ? Flip(sleeve) : sleeve, d.main);
    }
}

void Obi(Sketch& s, const Design& d, bool mens)
{
    // The men's obi is a narrow band at hip height with a darker knot on the right, and it ignores
    // the variant and accent.
    if (mens) {
        s.Blob({{59, 194}, {93, 197}, {127, 194}, {127, 206}, {93, 209}, {59, 206}}, d.main);
        s.Blob({{108, 198}, {118, 194}, {120, 210}, {112, 214}}, Darker(d.main, 0.15));
        return;
    }
    // The women's obi is a wide flagged box from 176 to 206. The cord and its round clasp always
    // use the accent. Variant 1 adds five dots at x 64, 76, 88, 100 and 112.
    s.Blob({{58, 176, true}, {128, 176, true}, {128, 206, true}, {58, 206, true}}, d.main);
    s.Patch(Box(58.5, 189, 127.5, 193), d.accent);  // the cord
    s.Oval(93, 191, 3.5, 3.5, Lighter(d.accent, 0.4));
    if (d.variant == 1)
        for (double x = 64; x < 124; x += 12)
            s.Oval(x, 182, 2, 2, Lighter(d.main, 0.5), Lighter(d.main, 0.5), 0);
}

void Swim(Sketch& s, const Design& d)
{
    // The body runs from the chest (144) to the crotch (about 228), and the two strokes above it
    // are the shoulder straps.
    s.Blob(Mirrored({{93, 144}, {74, 140}, {63, 150}, {60, 184}, {62, 208}, {70, 222}, {82, 228}, {93, 226}}),
           d.main);
    s.Stroke({{74, 141}, {73, 124}}, d.main, 3);
    s.Stroke({{112, 141}, {113, 124}}, d.main, 3);
    if (d.variant == 0) {  // a ruffled skirt
        s.Blob(Mirrored({{93, 206}, {62, 204}, {56, 222}, {64, 230}, {76, 226}, {93, 232}}), d.accent);
    } else if (d.variant == 1) {
        Stripes(s, kWhite, 152, 214, 63, 123);
    } else {
        Dots(s, d.accent, 154, 214, 68, 118);
        s.Blob({{93, 146}, {84, 138}, {80, 146}, {93, 152, true}, {106, 146}, {102, 138}}, d.accent);
    }
}

// A full costume: suit, paws and a hood that leaves the face open.
void Whole(Sketch& s, const Design& d)
{
    // The costume's legs, feet, body and arms are drawn over the figure's limbs from the kLegLeft
    // and kArmLeft outlines, with the right side taken by Flip.
    for (const auto& leg : {kLegLeft, Flip(kLegLeft)})
        s.Blob(Shift(leg, 0, 0), d.main);
    s.Oval(kFootLeftX, kFootY, 14, 8.5, Darker(d.main, 0.12));
    s.Oval(kFootRightX, kFootY, 14, 8.5, Darker(d.main, 0.12));
    s.Blob(Mirrored({{93, 118}, {74, 120}, {62, 130}, {57, 160}, {56, 200}, {62, 224}, {93, 232}}), d.main);
    // A pale belly patch with a zero-width outline.
    s.Oval(93, 184, 22, 32, Lighter(d.main, 0.5), Lighter(d.main, 0.5), 0);
    for (const auto& arm : {kArmLeft, Flip(kArmLeft)})
        s.Blob(arm, d.main);
    s.Oval(kHandLeftX, kHandY, 10, 10, Darker(d.main, 0.12));
    s.Oval(kHandRightX, kHandY, 10, 10, Darker(d.main, 0.12));
    // Costume ears under the hood's outline.
    if (d.variant == 0) {  // bear
        s.Oval(48, 30, 14, 14, d.main);
        s.Oval(138, 30, 14, 14, d.main);
        s.Oval(48, 30, 7, 7, d.accent, d.accent, 0);
        s.Oval(138, 30, 7, 7, d.accent, d.accent, 0);
    } else if (d.variant == 1) {  // rabbit
        s.Blob({{62, 34}, {52, 8}, {64, 4}, {76, 30}}, d.main);
        s.Blob({{124, 34}, {134, 8}, {122, 4}, {110, 30}}, d.main);
    } else {  // little dragon: spikes on top
        for (double x : {66.0, 93.0, 120.0})
            s.Blob({{x - 9, 28, true}, {x, 6, true}, {x + 9, 28, true}}, d.accent);
    }
    // The ears are drawn first so the hood ring covers their bases. The ring's outer outline is
    // the hood, and the inner Circle (35 × 27 around (93, 95)) leaves the face open.
    s.Ring({{93, 18}, {142, 24}, {160, 62}, {152, 110}, {130, 128}, {93, 134}, {56, 128}, {34, 110}, {26, 62},
            {44, 24}},
           Circle(93, 95, 35, 27), d.main, Outline(d.main));
    // Variant 2 adds a dragon tail on the back.
    if (d.variant == 2)
        s.Blob({{126, 228}, {160, 236}, {176, 262}, {150, 252}, {124, 244}}, d.accent);
}

void BackPiece(Sketch& s, const Design& d)
{
    // The cape returns early, so the per-side wing loop below only handles variants 0 to 2. Any
    // variant above 3 is drawn as the bow.
    if (d.variant == 3) {  // a cape
        s.Blob(Mirrored({{93, 116}, {64, 122}, {50, 160}, {40, 250}, {52, 262}, {93, 258}}), d.main);
        return;
    }
    for (bool mirror : {false, true}) {
        std::vector<Pt> wing;
        if (d.variant == 0)  // feathered wings
            wing = {{76, 150}, {40, 110}, {12, 112}, {8, 132}, {20, 150}, {10, 162}, {28, 178}, {22, 192},
                    {50, 190}, {74, 176}};
        else if (d.variant == 1)  // butterfly
            wing = {{80, 160}, {40, 104}, {14, 118}, {28, 160}, {16, 196}, {38, 214}, {78, 178}};
        else  // a big ribbon bow
            wing = {{93, 160, true}, {56, 130}, {40, 150}, {46, 182}};
        s.Blob(mirror ? Flip(wing) : wing, d.main);
        // The butterfly spot uses 2 × kCentreX - 34 as the mirrored x. This places it over the
        // flipped wing without calling Flip on a single point.
        if (d.variant == 1)
            s.Oval(mirror ? 2 * kCentreX - 34 : 34, 140, 8, 10, d.accent);
        if (d.variant == 0)
            s.Stroke(mirror ? Flip({{70, 160}, {40, 130}, {20, 130}}) : std::vector<Pt>{{70, 160}, {40, 130}, {20, 130}},
                     d.accent, 1.2);
        if (d.variant == 2) {
            std::vector<Pt> tail{{88, 164}, {70, 206}, {80, 214}, {93, 168}};
            s.Blob(mirror ? Flip(tail) : tail, d.main);
        }
    }
}

// Takes the whole PartDrawing because two variants need the back layer: the ribbon's tails and the
// straw hat's rear brim. Variant 4 and any higher value take the straw hat.
void Headwear(PartDrawing& out, const Design& d)
{
    Sketch& s = out.front.sketch;
    Sketch& back = out.back.sketch;
    switch (d.variant) {
    case 0:  // beret
        s.Blob({{58, 58}, {70, 36}, {100, 30}, {126, 42}, {132, 56}, {110, 58}, {80, 60}}, d.main);
        s.Stroke({{96, 32}, {98, 24}}, Darker(d.main, 0.2), 3);
        s.Patch({{62, 56}, {128, 54}, {128, 58}, {62, 60}}, Darker(d.main, 0.12));
        break;
    case 1:  // a ribbon on the ear, its tails behind the head
        s.Blob({{58, 44, true}, {42, 32}, {40, 52}}, d.main);
        s.Blob({{58, 44, true}, {72, 32}, {76, 52}}, d.main);
        s.Oval(58, 44, 4.5, 5, d.accent);
        // The tails hang down beside the cheek, outside the head's outline.
        back.Blob({{54, 46}, {34, 64}, {27, 80}, {35, 85}, {42, 70}, {58, 50}}, d.main);
        back.Blob({{56, 48}, {42, 76}, {38, 94}, {47, 95}, {50, 78}, {60, 50}}, d.main);
        break;
    case 2:  // flower crown
        s.Stroke({{52, 60}, {93, 46}, {134, 60}}, Rgba{110, 170, 90, 255}, 3);
        for (int i = 0; i < 5; ++i) {
            // Five flowers with t = 0, 0.25, …, 1 run from x 56 to 130 along a sine arch 12 high.
            // For i = 2, t = 0.5, giving x = 93 and y = 46. Colours alternate starting with the
            // accent.
            const double t = i / 4.0;
            const double x = 56 + 74 * t;
            const double y = 58 - 12 * std::sin(kPi * t);
            s.Oval(x, y, 6, 6, i % 2 ? d.main : d.accent);
            s.Oval(x, y, 2.2, 2.2, Rgba{255, 230, 120, 255}, Rgba{255, 230, 120, 255}, 0);
        }
        break;
    case 3:  // knitted cap between the ears, pompom on top
        s.Blob({{60, 62, true}, {64, 40}, {93, 28}, {122, 40}, {126, 62, true}}, d.main);
        s.Patch(Box(60, 56, 126, 64), d.accent);
        s.Oval(93, 26, 8, 8, d.accent);
        break;
    default:  // straw hat: the brim runs behind the head
        // The back oval is the far half of the brim, showing behind the head. The front blob is
        // the near brim, drawn before the crown.
        back.Oval(93, 56, 64, 14, d.main);
        s.Blob({{46, 58}, {93, 70}, {140, 58}, {157, 56}, {93, 78}, {29, 56}}, d.main);
        s.Blob({{64, 56, true}, {68, 30}, {93, 24}, {118, 30}, {122, 56, true}}, d.main);
        s.Patch(Box(64, 48, 122, 55), d.accent);
        break;
    }
}

void Glasses(Sketch& s, const Design& d)
{
    // Translucent lenses (alpha below 255) tinted over the eyes, joined by a bridge. Returns
    // before the framed styles.
    if (d.variant == 1) {  // sunglasses
        for (double x : {kEyeLeftX, kEyeRightX})
            s.Blob({{x - 12, kEyeY - 7}, {x + 12, kEyeY - 7}, {x + 10, kEyeY + 8}, {x - 10, kEyeY + 8}},
                   Rgba{40, 44, 70, 215}, Darker(d.main, 0.3));
        s.Stroke({{88, kEyeY - 4}, {93, kEyeY - 6}, {98, kEyeY - 4}}, Darker(d.main, 0.3), 2);
        return;
    }
    for (double x : {kEyeLeftX, kEyeRightX}) {
        if (d.variant == 2) {  // star frames
            std::vector<Pt> outer, inner;
            // Ten star points start straight up and step 36°, with radius alternating 14 and 7.
            // The inner outline is the same star scaled by 0.6, so Ring leaves the lens open.
            for (int i = 0; i < 10; ++i) {
                const double a = -kPi / 2 + kPi * i / 5;
                const double r = i % 2 ? 7.0 : 14.0;
                outer.push_back({x + r * std::cos(a), kEyeY + r * std::sin(a), true});
                inner.push_back({x + r * 0.6 * std::cos(a), kEyeY + r * 0.6 * std::sin(a), true});
            }
            s.Ring(outer, inner, d.main, Outline(d.main), 1);
        } else {
            // Round frames: an oval of 12 × 11 minus one of 9.5 × 8.5 gives a rim about 2.5 thick.
            s.Ring(Circle(x, kEyeY, 12, 11), Circle(x, kEyeY, 9.5, 8.5), d.main, Outline(d.main), 0.8);
        }
    }
    // The bridge for the framed styles. It sits slightly below the sunglasses' bridge and uses the
    // main colour.
    s.Stroke({{87, kEyeY - 3}, {93, kEyeY - 6}, {99, kEyeY - 3}}, d.main, 2);
}

void Muffler(Sketch& s, const Design& d)
{
    // The wrap around the neck, then one end hanging on the left side down to y 178.
    s.Blob({{60, 116}, {93, 124}, {126, 116}, {130, 128}, {93, 140}, {56, 128}}, d.main);
    s.Blob({{66, 128, true}, {80, 130, true}, {82, 178, true}, {64, 176, true}}, d.main);
    // Variant 1 stripes the hanging end at y 138, 148, 158 and 168. Any other variant only colours
    // its tip.
    if (d.variant == 1) {
        for (double y = 138; y < 176; y += 10)
            s.Patch(Box(65, y, 81, y + 4), d.accent);
    } else {
        s.Patch(Box(64.5, 168, 81.5, 175.5), d.accent);
    }
    // Fringe strands at x 66, 69.5, 73, 76.5 and 80 below the end.
    for (double x = 66; x <= 80; x += 3.5)
        s.Stroke({{x, 176}, {x, 183}}, d.main, 1.6);
}

// The strap runs diagonally from the right shoulder to a bag at the left hip. The back layer
// carries its continuation over the shoulder.
void Shoulder(PartDrawing& out, const Design& d)
{
    Sketch& s = out.front.sketch;
    s.Stroke({{116, 122}, {90, 160}, {66, 196}}, Darker(d.main, 0.25), 3);
    if (d.variant == 1) {  // round pochette
        s.Oval(62, 208, 13, 13, d.main);
        s.Oval(62, 208, 5, 5, d.accent);
    } else {
        s.Blob(RoundBox(48, 196, 78, 220, 4), d.main);
        s.Blob({{48, 197, true}, {78, 197, true}, {78, 207}, {63, 212, true}, {48, 207}}, Darker(d.main, 0.1));
        s.Oval(63, 210, 2.5, 2.5, d.accent);
    }
    // The strap runs on over the shoulder and down the back.
    out.back.sketch.Stroke({{108, 126}, {118, 118}, {124, 126}}, Darker(d.main, 0.35), 3);
}

// On the front only the two shoulder straps and a chest strap show. The bag itself and its flap
// are on the back layer, behind the body.
void Rucksack(PartDrawing& out, const Design& d)
{
    Sketch& s = out.front.sketch;
    for (bool mirror : {false, true}) {
        std::vector<Pt> strap{{70, 124, true}, {78, 122, true}, {76, 178, true}, {69, 178, true}};
        s.Blob(mirror ? Flip(strap) : strap, Darker(d.main, 0.15));
    }
    s.Patch(Box(74, 158, 112, 162), d.accent);
    Sketch& b = out.back.sketch;
    b.Blob(RoundBox(48, 116, 138, 212, 18), d.main);
    b.Blob({{52, 118}, {93, 108}, {134, 118}, {134, 140}, {93, 146}, {52, 140}}, d.variant == 1 ? d.accent
                                                                                            : Darker(d.main, 0.1));
}

// Each mitten's thumb goes on the side toward kCentreX: x + 9 for a hand left of centre and x - 9
// otherwise. Showcase passes closer positions to pair them up.
void Gloves(Sketch& s, const Design& d, double leftX = kHandLeftX, double rightX = kHandRightX)
{
    for (double x : {leftX, rightX}) {
        s.Oval(x, kHandY + 1, 10.5, 10.5, d.main);
        const double thumb = x < kCentreX ? x + 9 : x - 9;
        s.Oval(thumb, kHandY - 3, 4, 5, d.main);
        s.Blob(RoundBox(x - 9, kHandY - 12, x + 9, kHandY - 7, 2), d.variant == 1 ? kCream : d.accent);
    }
}

// Things held in a hand. The right hand (the viewer's left) holds
// balloons, flowers and parasols; the left one teddies, lollipops and
// baskets. Large parts behind the body go on the back layer.
void HandThing(PartDrawing& out, const Design& d, bool rightHand)
{
    Sketch& s = out.front.sketch;
    Sketch& b = out.back.sketch;
    // The right hand uses kHandLeftX. side flips X so a positive dx moves toward smaller x for the
    // right hand and toward larger x for the left. The left hand adds 3 to the variant, so cases 0
    // to 2 are right-hand items and 3 onward are left-hand ones. For example, left-hand variant 1
    // gives 4, the lollipop.
    const double hx = rightHand ? kHandLeftX : kHandRightX;
    const double side = rightHand ? -1 : 1;
    auto X = [&](double dx) { return hx + side * dx; };
    const int v = d.variant + (rightHand ? 0 : 3);
    switch (v) {
    case 0:  // balloon
        // The balloon body, its knot and highlight go on the back layer. Only the string is on the
        // front, running from the paw up to the knot at y 117.
        b.Oval(X(14), 92, 17, 20, d.main);
        b.Blob({{X(14), 112}, {X(11), 117, true}, {X(17), 117, true}}, d.main);
        b.Oval(X(8), 84, 4, 6, Lighter(d.main, 0.6), Lighter(d.main, 0.6), 0);
        s.Stroke({{hx, kHandY - 4}, {X(4), 150}, {X(14), 117}}, kInk, 1);
        break;
    case 1:  // flower
        s.Stroke({{hx, kHandY}, {X(4), 176}, {X(6), 158}}, Rgba{96, 160, 80, 255}, 2.4);
        for (int p = 0; p < 6; ++p) {
            const double a = kPi * p / 3;
            s.Oval(X(6) + 6 * std::cos(a), 154 + 6 * std::sin(a), 4.5, 4.5, d.main);
        }
        s.Oval(X(6), 154, 3.5, 3.5, Rgba{255, 220, 90, 255});
        break;
    case 2:  // parasol: canopy behind, handle in front
        // The canopy's outer points are flagged so its rim ends sharp, and the unflagged points
        // between them give the scalloped lower edge.
        b.Blob({{X(-10), 84, true}, {X(14), 40}, {X(60), 36}, {X(78), 84, true}, {X(56), 76}, {X(34), 84},
                {X(12), 76}},
               d.main);
        b.Stroke({{X(34), 84}, {X(30), 40}}, Darker(d.main, 0.2), 1.2);
        s.Stroke({{hx, kHandY + 6}, {X(10), 140}, {X(30), 84}}, Darker(d.accent, 0.2), 2.2);
        break;
    case 3:  // teddy
        // The teddy's body sits just below the paw and its head above, with two ears, two eyes and
        // an accent muzzle.
        s.Oval(X(2), kHandY + 10, 11, 13, d.main);
        s.Oval(X(2), kHandY - 8, 10, 9, d.main);
        s.Oval(X(-6), kHandY - 16, 4, 4, d.main);
        s.Oval(X(10), kHandY - 16, 4, 4, d.main);
        s.Oval(X(-1), kHandY - 8, 1.4, 1.4, kInk, kInk, 0);
        s.Oval(X(5), kHandY - 8, 1.4, 1.4, kInk, kInk, 0);
        s.Oval(X(2), kHandY + 6, 4, 3, d.accent);
        break;
    case 4:  // lollipop: a paper stick and a candy of coloured rings
        // The stick rises from the paw to y 160, where the candy's rings begin.
        s.Blob({{X(-1), kHandY + 2, true}, {X(4), 160, true}, {X(8), 160, true}, {X(3), kHandY + 2, true}}, kCream);
        s.Oval(X(6), 150, 12, 12, d.main);
        s.Oval(X(6), 150, 8, 8, Lighter(d.main, 0.65), Lighter(d.main, 0.65), 0);
        s.Oval(X(6), 150, 4.5, 4.5, d.main, d.main, 0);
        s.Oval(X(2), 145, 2.2, 2.2, kWhite, kWhite, 0);
        break;
    default:  // basket, its handle over the hand
        s.Blob({{X(-12), kHandY + 2, true}, {X(16), kHandY + 2, true}, {X(12), kHandY + 22}, {X(-8), kHandY + 22}},
               d.main);
        s.Stroke({{X(-12), kHandY + 8}, {X(16), kHandY + 8}}, Darker(d.main, 0.2), 1.2);
        s.Oval(X(-2), kHandY, 5, 4, d.accent);
        s.Oval(X(6), kHandY - 1, 5, 4, Lighter(d.accent, 0.4));
        // The handle rises above the paw that holds it.
        b.Stroke({{X(-10), kHandY + 2}, {X(2), kHandY - 34}, {X(14), kHandY + 2}}, Darker(d.main, 0.2), 2.4);
        break;
    }
}

// Draws the four outer kinds. Each case also puts a darker shape on the back layer: for coat,
// jacket and vest a collar or yoke seen behind the neck, and for the pinafore its skirt back. Any
// kind that is not matched takes the pinafore branch.
void OuterLayer(PartDrawing& out, const Design& d, int kind)
{
    Sketch& s = out.front.sketch;
    Sketch& b = out.back.sketch;
    switch (kind) {
    case kCoatF: {
        // The coat hem is at 262. Bottom and OnePiece size their under-a-coat versions against
        // this height.
        const double hem = 262;
        s.Blob(Mirrored({{93, 122}, {78, 118}, {64, 124}, {57, 140}, {56, 200}, {52, hem - 4}, {58, hem},
                         {93, hem + 1}}),
               d.main);
        s.Stroke({{93, 130}, {93, hem}}, Outline(d.main), 1.2);
        if (d.variant == 0) {  // duffle toggles
            for (double y : {150.0, 176.0, 202.0})
                s.Blob(RoundBox(87, y - 2, 99, y + 2, 2), d.accent);
        } else if (d.variant == 1) {  // belted trench
            s.Patch(Box(57, 196, 129, 204), Darker(d.main, 0.15));
            s.Blob(RoundBox(88, 194, 98, 206, 1), d.accent);
            // The trench coat gets a double-breasted pair of three-button rows at x 84 and 102,
            // from 140 to 180.
            Buttons(s, 140, 180, 3, d.accent, 84);
            Buttons(s, 140, 180, 3, d.accent, 102);
        } else {
            Buttons(s, 140, 240, 5, d.accent);
            s.Patch(Box(56.5, hem - 10, 129.5, hem - 4), d.accent);
        }
        // The lapels are drawn over the buttons' top ends, followed by long sleeves that cover any
        // shirt sleeve left out underneath.
        s.Blob(Mirrored({{93, 138, true}, {78, 116}, {70, 120}, {80, 140}}), Lighter(d.main, 0.25));
        Sleeves(s, d.main, true, d.variant == 2 ? d.accent : Darker(d.main, 0.12));
        b.Blob({{48, 134}, {46, 102}, {62, 88}, {93, 84}, {124, 88}, {140, 102}, {138, 134}}, Darker(d.main, 0.1));
        break;
    }
    case kOuterF: {  // an open jacket or cardigan
        for (bool mirror : {false, true}) {
            // Each front panel stops short of the centre at x about 85, leaving the open gap where
            // the shirt shows.
            std::vector<Pt> panel{{86, 121}, {66, 125}, {60, 140}, {59, 200}, {61, 224, true}, {85, 226, true},
                                  {84, 170}, {86, 140}};
            s.Blob(mirror ? Flip(panel) : panel, d.main);
            std::vector<Pt> lapel{{86, 121}, {78, 120}, {76, 132}, {84, 158}};
            s.Blob(mirror ? Flip(lapel) : lapel, d.variant == 1 ? d.accent : Lighter(d.main, 0.2));
        }
        // The comma operator keeps both panels' hem stripes under this if, one stripe set per
        // panel.
        if (d.variant == 2)
            Stripes(s, d.accent, 214, 224, 61, 85), Stripes(s, d.accent, 214, 224, 101, 125);
        // The three buttons sit on the left panel only, at x 83.
        Buttons(s, 170, 210, 3, d.accent, 83);
        Sleeves(s, d.main, true, d.variant == 0 ? d.accent : Darker(d.main, 0.1));
        b.Blob({{62, 126}, {68, 112}, {93, 108}, {118, 112}, {124, 126}}, Darker(d.main, 0.12));
        break;
    }
    case kVestOutF: {  // a puffy vest, open at the front
        for (bool mirror : {false, true}) {
            std::vector<Pt> panel{{85, 121}, {68, 126}, {62, 140}, {60, 200}, {62, 218, true}, {88, 220, true},
                                  {88, 150}};
            s.Blob(mirror ? Flip(panel) : panel, d.main);
            // Quilting seams at y 150, 166, 182 and 198 on each panel, each sloping 2 down toward
            // the centre.
            for (double y = 150; y < 212; y += 16) {
                std::vector<Pt> seam{{62, y}, {87, y + 2}};
                s.Stroke(mirror ? Flip(seam) : seam, Darker(d.main, 0.15), 1);
            }
        }
        // A narrow accent strip between x 86 and 89 along the left panel's front edge.
        s.Blob(RoundBox(86, 150, 89, 218, 1), d.accent);
        b.Blob({{54, 130}, {58, 110}, {93, 104}, {128, 110}, {132, 130}}, d.variant == 1 ? kCream : d.main);
        break;
    }
    default: {  // one-piece-out-F: a pinafore over a shirt
        // The bib starts at 142, and the strokes above it are the shoulder straps, with accent
        // buttons where they join.
        s.Blob(Mirrored({{93, 142}, {76, 142}, {74, 196}, {62, 198}, {54, 254}, {58, 262}, {93, 264}}), d.main);
        s.Stroke({{76, 143}, {72, 122}}, d.main, 4);
        s.Stroke({{110, 143}, {114, 122}}, d.main, 4);
        s.Oval(77, 146, 2.5, 2.5, d.accent);
        s.Oval(109, 146, 2.5, 2.5, d.accent);
        if (d.variant == 1)
            s.Blob(RoundBox(84, 156, 102, 176, 3), d.accent);
        else if (d.variant == 2)
            Dots(s, d.accent, 212, 252, 62, 124);
        else
            s.Patch(Box(56, 250, 130, 256), d.accent);
        // The back of the skirt shows between the legs.
        b.Blob(Mirrored({{93, 220}, {62, 222}, {56, 262}, {93, 268}}), Darker(d.main, 0.2));
        break;
    }
    }
}

// variants is how many designs the kind has. backSlot is the slot for its back layer, with 0
// meaning none. names holds one display name per variant.
struct KindInfo {
    int variants;
    int backSlot;
    std::vector<const char*> names;
};

const std::map<int, KindInfo>& Kinds()
{
    // Built once on first call as a function-local static. In every entry the variant count equals
    // the number of names. Kinds missing here get 0 variants, no back slot and the name "item".
    static const std::map<int, KindInfo> kinds{
        {kGlasses, {3, 0, {"round glasses", "sunglasses", "star glasses"}}},
        {kMuffler, {2, 0, {"muffler", "striped muffler"}}},
        {kHairF, {5, kHairB, {"beret", "ear ribbon", "flower crown", "knit cap", "straw hat"}}},
        {kShoulderF, {2, kShoulderB, {"shoulder bag", "round pochette"}}},
        {kRuckF, {2, kRuckB, {"rucksack", "two-tone rucksack"}}},
        {kGlovesF, {2, 0, {"mittens", "cream-cuff mittens"}}},
        {kRHandF, {3, kRHandB, {"balloon", "flower", "parasol"}}},
        {kLHandF, {3, kLHandB, {"teddy", "lollipop", "basket"}}},
        {kObi, {2, 0, {"obi", "dotted obi"}}},
        {kObiM, {1, 0, {"men's obi"}}},
        {kKimono, {1, 0, {"blossom kimono"}}},
        {kKimonoM, {1, 0, {"striped kimono"}}},
        {kWhole, {3, 0, {"bear suit", "rabbit suit", "dragon suit"}}},
        {kCoatF, {3, kCoatB, {"duffle coat", "trench coat", "button coat"}}},
        {kOuterF, {3, kOuterB, {"jacket", "cardigan", "blazer"}}},
        {kVestOutF, {2, kVestOutB, {"puffy vest", "fleece vest"}}},
        {kOnePieceOutF, {3, kOnePieceOutB, {"pinafore", "bib pinafore", "dotted pinafore"}}},
        {kVestInn, {3, 0, {"knit vest", "argyle vest", "striped vest"}}},
        {kTie, {3, 0, {"striped tie", "bow tie", "pin tie"}}},
        {kOnePiece, {3, 0, {"dotted dress", "party dress", "long-sleeve dress"}}},
        {kShirtOutNt, {3, 0, {"sweater", "striped sweater", "plain sweater"}}},
        {kShirtOut, {3, 0, {"shirt", "dotted shirt", "two-tone shirt"}}},
        {kShirtOutWt, {3, 0, {"dress shirt", "dotted dress shirt", "long dress shirt"}}},
        {kShirtIn, {3, 0, {"blouse", "striped blouse", "short-sleeve blouse"}}},
        {kShirtInWt, {3, 0, {"school shirt", "striped school shirt", "short-sleeve school shirt"}}},
        {kTShirt, {3, 0, {"heart tee", "striped tee", "raglan tee"}}},
        {kBottomC, {3, 0, {"long skirt", "plain long skirt", "dotted long skirt"}}},
        {kBottomA, {3, 0, {"jeans", "trousers", "cargo trousers"}}},
        {kBottomCS, {3, 0, {"mini skirt", "plain mini skirt", "dotted mini skirt"}}},
        {kBottomAS, {3, 0, {"shorts", "cuffed shorts", "cargo shorts"}}},
        {kZori, {2, 0, {"zori", "geta"}}},
        {kShoes, {3, 0, {"sneakers", "strap shoes", "loafers"}}},
        {kShoesL, {3, 0, {"rain boots", "snow boots", "laced boots"}}},
        {kSocks, {3, 0, {"ankle socks", "knee socks", "striped socks"}}},
        {kSwim, {3, 0, {"frill swimsuit", "striped swimsuit", "dotted swimsuit"}}},
        {kBack, {4, 0, {"wings", "butterfly wings", "big bow", "cape"}}},
    };
    return kinds;
}

// Kinds whose item disappears under a whole costume (part 0 blank); the
// others (accessories over the costume) keep their look.
bool HiddenUnderWhole(int kind)
{
    // Accessories worn over a costume keep their look and return false. Every other kind returns
    // true and so blanks when drawn with part key 0, including kinds missing from this switch.
    switch (kind) {
    case kGlasses:
    case kMuffler:
    case kShoulderF:
    case kRuckF:
    case kGlovesF:
    case kRHandF:
    case kLHandF:
    case kZori:
        return false;
    default:
        return true;
    }
}

} // namespace

// 0 for any kind not in the table.
int ClothesPainter::VariantCount(int kind)
{
    auto it = Kinds().find(kind);
    return it == Kinds().end() ? 0 : it->second.variants;
}

// Returns "item" for unknown kinds. The modulo wraps out-of-range variants, so kBack variant 5
// gives 5 % 4 = 1, "butterfly wings". A negative variant becomes a large size_t first and also
// stays in range.
const char* ClothesPainter::VariantName(int kind, int variant)
{
    auto it = Kinds().find(kind);
    if (it == Kinds().end() || it->second.names.empty())
        return "item";
    return it->second.names[static_cast<size_t>(variant) % it->second.names.size()];
}

// 0 both for kinds without a separate back slot and for unknown kinds.
int ClothesPainter::BackSlot(int kind)
{
    auto it = Kinds().find(kind);
    return it == Kinds().end() ? 0 : it->second.backSlot;
}

// Every kind except mittens is its part-1 drawing.
PartDrawing ClothesPainter::Showcase(const Design& d)
{
    if (d.kind != kGlovesF)
        return Paint(d, 1);
    // A pair of mittens side by side: on the hands they lie too far apart
    // to fill a thumbnail.
    PartDrawing out;
    out.front.depth = SlotDepth(d.kind);
    // Centres the pair 28 apart on kCentreX, so both mittens fit in the thumbnail.
    Gloves(out.front.sketch, d, kCentreX - 14, kCentreX + 14);
    return out;
}

// Returns a drawing with both depths set. A kind hidden under a costume at part key 0 comes back
// blank with no shapes. Otherwise the blank flag is worked out from what was drawn.
PartDrawing ClothesPainter::Paint(const Design& d, int partKey)
{
    PartDrawing out;
    out.front.depth = SlotDepth(d.kind);
    // The back layer takes the kind's back slot depth when it has one, and the kind's own depth
    // otherwise, with the extra argument 1.
    out.back.depth = SlotDepth(BackSlot(d.kind) ? BackSlot(d.kind) : d.kind, 1);
    if (partKey == 0 && HiddenUnderWhole(d.kind)) {
        out.blank = true;
        return out;
    }
    // Accessories look the same over a costume or without their partner.
    const int part = partKey == 0 ? 1 : partKey;
    // Drawing functions that may touch the back layer receive out. The rest only receive the front
    // sketch.
    Sketch& s = out.front.sketch;
    switch (d.kind) {
    case kGlasses: Glasses(s, d); break;
    case kMuffler: Muffler(s, d); break;
    case kHairF: Headwear(out, d); break;
    case kShoulderF: Shoulder(out, d); break;
    case kRuckF: Rucksack(out, d); break;
    case kGlovesF: Gloves(s, d); break;
    case kRHandF: HandThing(out, d, true); break;
    case kLHandF: HandThing(out, d, false); break;
    case kObi: Obi(s, d, false); break;
    case kObiM: Obi(s, d, true); break;
    case kKimono: Kimono(s, d, false); break;
    case kKimonoM: Kimono(s, d, true); break;
    case kWhole: Whole(s, d); break;
    case kCoatF:
    case kOuterF:
    case kVestOutF:
    case kOnePieceOutF: OuterLayer(out, d, d.kind); break;
    case kVestInn: VestInn(s, d, part); break;
    case kTie: Tie(s, d); break;
    case kOnePiece: OnePiece(s, d, part); break;
    case kShirtOutNt:
    case kShirtOut:
    case kShirtOutWt: LooseShirt(s, d, part, d.kind); break;
    case kShirtIn: TuckedShirt(s, d, part, false); break;
    case kShirtInWt: TuckedShirt(s, d, part, true); break;
    case kTShirt: TShirt(s, d, part); break;
    case kBottomC:
    case kBottomA:
    case kBottomCS:
    case kBottomAS: Bottom(s, d, d.kind, part); break;
    case kZori: Zori(s, d); break;
    case kShoes: Shoes(s, d); break;
    case kShoesL: Boots(s, d); break;
    case kSocks: Socks(s, d); break;
    case kSwim: Swim(s, d); break;
    case kBack: BackPiece(s, d); break;
    default: break;
    }
    // The blank flag covers kinds that drew nothing: shorts under a coat, unknown kinds, and any
    // part key that yields no shapes.
    out.blank = out.front.sketch.Empty() && out.back.sketch.Empty();
    return out;
}

} // namespace content
