/*
 * Draws every interface picture (dialogs, buttons, calendar, closet, diary pages and desktop
 * icons) with QPainter, keyed by picture ID. Painters builds a map from each ID to a lambda that
 * draws it. Draw builds that map once, runs the entry for the ID it is asked for, and returns the
 * image only if its size matches fnk::pictures::SizeOf. Most pictures come in sets: coloured looks
 * (normal, hover, pressed, disabled), a glyph mask, and a Shape silhouette in pure black on white.
 * The shared helpers shape all of these. Accents come from the month colours, so one drawing
 * function serves all twelve months.
 */
#include "PictureBook.h"

#include "Palette.h"
#include "PictureIds.h"
#include "logic/CalendarMath.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace pictures {

namespace {

namespace pic = fnk::pictures;
using content::Rgba;

// ---- colours -----------------------------------------------------------------

QColor Q(Rgba c) { return QColor(c.r, c.g, c.b, c.a); }
// Converts a month 1..12 to its palette colour.
QColor Month(int m) { return Q(content::MonthColour(m)); }
// The outline tone content::Outline derives from a colour. Alpha is forced to opaque first.
QColor Soft(QColor c) { return Q(content::Outline(Rgba{uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()), 255})); }
// Per-channel linear blend: t = 0 gives a and t = 1 gives b. Alpha is not carried over, so the
// result is always opaque. For example, black mixed with white at 0.45 gives about 115 in each
// channel.
QColor Mix(QColor a, QColor b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}
// Blends toward white. Dark below blends toward a fixed dark tone instead.
QColor Light(QColor c, double t = 0.45) { return Mix(c, Qt::white, t); }
QColor Dark(QColor c, double t = 0.25) { return Mix(c, QColor(40, 25, 30), t); }
/// Dark months need white text on their colour, light months brown ink.
QColor InkOn(QColor c)
{
    // Uses the standard Rec. 601 luma weights. Pure yellow gives about 226, above the 165
    // threshold, so it takes brown ink; pure blue gives about 29, so it takes white.
    const double luma = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    return luma > 165 ? QColor(74, 52, 46) : QColor(255, 255, 255);
}

// The same colour as InkOn's dark ink, so body text and ink on light accents match.
const QColor kInk(74, 52, 46);
const QColor kCream(255, 248, 232);
const QColor kPaper(255, 253, 247);
const QColor kGrey(144, 144, 144);
const QColor kBlush(255, 160, 170);
const QColor kInnerEar(255, 186, 190);
// Shape outputs use exactly this black, and Icon's highlight finds the inside of a shape by
// testing for a red channel of 0.
const QColor kShapeInk(0, 0, 0);

/// Month 1..12 of fiscal month index 0..23 (0 is April 2001).
int MonthOfIndex(int f) { return (f + 3) % 12 + 1; }
int YearOfIndex(int f) { return 2001 + (f + 3) / 12; }

// Indexed by month − 1, so m must be 1..12.
constexpr std::array<const char*, 12> kMonthAbbr{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
// Indexed by closet category 0..7, with 8 for the trash. kCategoryEnglish runs parallel to it,
// entry for entry.
constexpr std::array<const char*, 9> kCategoryNames{"トップス", "ボトムス", "アウター", "和服", "くつ",
                                                    "小物",     "バッグ",   "その他",   "ゴミ箱"};
constexpr std::array<const char*, 9> kCategoryEnglish{"TOPS",  "BOTTOMS", "OUTER",  "KIMONO", "SHOES",
                                                      "ACCESSORIES", "BAGS", "OTHERS", "TRASH"};

// ---- drawing helpers --------------------------------------------------------------

QImage Canvas(int w, int h, QColor fill = Qt::white)
{
    // RGB32 has no alpha, so every picture is filled with the colour it will sit on, and smoothed
    // edges blend into that colour.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QFont Font(int px, bool bold = false)
{
    // The families are tried in the order given, and sizes are in pixels so the layout does not
    // shift with screen DPI.
    QFont f;
    f.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    f.setPixelSize(px);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void Smooth(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
}

void Text(QPainter& p, const QRectF& r, const QString& text, QColor colour, int px, bool bold = false,
          int flags = Qt::AlignCenter)
{
    // Save and restore keep the font and pen from leaking into the caller's later drawing.
    p.save();
    p.setFont(Font(px, bold));
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

void RoundBox(QPainter& p, const QRectF& r, double radius, QColor fill, QColor line, double width = 1.5)
{
    p.save();
    p.setBrush(fill);
    // A width of 0 or less draws the box with no outline, as for the button shadow and the drawn
    // exclamation mark.
    if (width > 0)
        p.setPen(QPen(line, width));
    else
        p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, radius, radius);
    p.restore();
}

/// A solid black shape on white, without smoothing (an exact outline).
QImage Shape(int w, int h, const std::function<void(QPainter&)>& draw)
{
    // Antialiasing is off so every pixel is pure black or pure white. The callback draws with a
    // black brush and no pen.
    QImage image = Canvas(w, h);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(kShapeInk);
    draw(p);
    return image;
}

QPainterPath RoundedPath(const QRectF& r, double radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

/// A tab: rounded top corners, square bottom.
QPainterPath TabPath(double w, double h, bool roundRightMore = false)
{
    // The path begins at the bottom left and closes with a straight bottom edge. With
    // roundRightMore the top-right corner uses radius 12 instead of 6.
    const double r = 6;
    QPainterPath path;
    path.moveTo(0, h);
    path.lineTo(0, r);
    path.quadTo(0, 0, r, 0);
    path.lineTo(w - (roundRightMore ? 2 * r : r), 0);
    path.quadTo(w, 0, w, roundRightMore ? 2 * r : r);
    path.lineTo(w, h);
    path.closeSubpath();
    return path;
}

/// A Fennock's head: big ears, a round face, dot eyes and a blush, in the
/// proportions of the figures of the default content.
void FennockHead(QPainter& p, QPointF c, double s, QColor fur, int face = 0)
{
    // The head is drawn in its own units around c, scaled by s; it reaches from the ear tips at y
    // = −44 to the chin near y = 25.
    p.save();
    Smooth(p);
    p.translate(c);
    p.scale(s, s);
    const QColor line = Soft(fur);
    // The pen is never thinner than 1.5 pixels on screen. At s = 0.42 it is 3.57 units, which is
    // 1.5 px; at s = 1.6 it is 1.35 units, about 2.2 px.
    const QPen pen(line, 1.5 / s * std::max(1.0, s * 0.9));
    // Ears.
    for (int side : {-1, 1}) {
        QPainterPath ear;
        ear.moveTo(side * 12, -14);
        ear.quadTo(side * 34, -40, side * 40, -44);
        ear.quadTo(side * 34, -18, side * 26, -4);
        ear.closeSubpath();
        p.setPen(pen);
        p.setBrush(fur);
        p.drawPath(ear);
        QPainterPath inner;
        inner.moveTo(side * 15, -14);
        inner.quadTo(side * 31, -34, side * 35, -37);
        inner.quadTo(side * 30, -18, side * 24, -8);
        inner.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kInnerEar);
        p.drawPath(inner);
    }
    // Face.
    p.setPen(pen);
    p.setBrush(fur);
    p.drawEllipse(QPointF(0, 2), 27, 23);
    p.setPen(Qt::NoPen);
    p.setBrush(Light(fur, 0.55));
    // A paler muzzle patch below the eyes, with blush dots on either side.
    p.drawEllipse(QPointF(0, 12), 13, 8);
    p.setBrush(kBlush);
    p.drawEllipse(QPointF(-17, 11), 4.5, 3);
    p.drawEllipse(QPointF(17, 11), 4.5, 3);
    // Eyes.
    p.setBrush(kInk);
    // Face 1 draws closed eyes as upward arcs. Any other value draws dot eyes with a white
    // highlight.
    if (face == 1) {
        p.setPen(QPen(kInk, 2.4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        for (int side : {-1, 1}) {
            QPainterPath arc;
            arc.moveTo(side * 10 - 5, 4);
            arc.quadTo(side * 10, -3, side * 10 + 5, 4);
            p.drawPath(arc);
        }
    } else {
        for (int side : {-1, 1}) {
            p.setBrush(kInk);
            p.drawEllipse(QPointF(side * 10, 2), 3.6, 4.3);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(side * 10 + 1.2, 0.4), 1.3, 1.3);
        }
    }
    // Nose and mouth.
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    p.drawEllipse(QPointF(0, 8.5), 2.4, 1.8);
    p.setPen(QPen(kInk, 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath mouth;
    mouth.moveTo(-4.5, 12);
    mouth.quadTo(-2, 14.5, 0, 11);
    mouth.quadTo(2, 14.5, 4.5, 12);
    p.drawPath(mouth);
    p.restore();
}

// Repeats FennockHead's ear curves but makes the face one unit larger, 28 × 24 against 27 × 23, so
// the silhouette covers the face's outline stroke. The transform matches FennockHead's
// translate-then-scale, so the outline lines up with a head drawn at the same c and s.
QPainterPath FennockHeadOutline(QPointF c, double s)
{
    QPainterPath path;
    for (int side : {-1, 1}) {
        QPainterPath ear;
        ear.moveTo(side * 12, -14);
        ear.quadTo(side * 34, -40, side * 40, -44);
        ear.quadTo(side * 34, -18, side * 26, -4);
        ear.closeSubpath();
        // The union merges the ears and face into one outline with no overlapping interior edges.
        path = path.united(ear);
    }
    QPainterPath face;
    face.addEllipse(QPointF(0, 2), 28, 24);
    path = path.united(face);
    QTransform t;
    t.translate(c.x(), c.y());
    t.scale(s, s);
    return t.map(path);
}

/// Polka dots of a lighter tint, the pattern of the month backgrounds.
QImage Pattern(QColor base, QColor dot)
{
    // The pattern is a square tile of kMonthPatternSize, filled with the base colour.
    QImage image = Canvas(pic::kMonthPatternSize, pic::kMonthPatternSize, base);
    QPainter p(&image);
    Smooth(p);
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    // Placed so the tile repeats without a seam.
    p.drawEllipse(QPointF(8, 8), 3.2, 3.2);
    p.drawEllipse(QPointF(24, 24), 3.2, 3.2);
    p.setBrush(Mix(base, dot, 0.5));
    p.drawEllipse(QPointF(24, 8), 1.6, 1.6);
    p.drawEllipse(QPointF(8, 24), 1.6, 1.6);
    return image;
}

// ---- buttons ---------------------------------------------------------------

enum class Look { Normal, Hover, Pressed, Disabled };

/// A pill button with a label, on a background that matches what the
/// button stands on (so its smoothed edge blends in).
QImage PillButton(int w, int h, const QString& label, QColor accent, Look look, QColor ground, int px = 12)
{
    QImage image = Canvas(w, h, ground);
    QPainter p(&image);
    Smooth(p);
    // Inset by 0.75 so a 1.5-pixel pen stays inside the image.
    const QRectF r(0.75, 0.75, w - 1.5, h - 1.5);
    // Capping the radius at half the height turns buttons of 16 px or less into full pills.
    const double radius = std::min(8.0, h / 2.0);
    QColor fill = Qt::white, line = Soft(accent), ink = Dark(accent, 0.35);
    double offset = 0;
    // Pressed fills with the full accent, picks ink with InkOn and moves the label down 1 px.
    // Disabled switches to fixed greys.
    switch (look) {
    case Look::Normal: fill = kPaper; break;
    case Look::Hover: fill = Light(accent, 0.6); break;
    case Look::Pressed:
        fill = accent;
        ink = InkOn(accent);
        offset = 1;
        break;
    case Look::Disabled:
        fill = QColor(236, 234, 230);
        line = QColor(190, 186, 182);
        ink = QColor(170, 166, 162);
        break;
    }
    // The shadow is the box moved down 1 px with no outline, and the face is drawn 1 px shorter on
    // top of it. The pressed box fills the shadow's place instead, so it looks pushed in.
    if (look != Look::Pressed) {
        // A soft lower edge gives the button a little depth.
        RoundBox(p, r.translated(0, 1), radius, Light(line, 0.35), Light(line, 0.35), 0);
        RoundBox(p, r.adjusted(0, 0, 0, -1), radius, fill, line);
    } else {
        RoundBox(p, r.translated(0, 1).adjusted(0, 0, 0, -1), radius, fill, Soft(accent));
    }
    // The label area leaves out the bottom pixel so the text centres on the button face. offset
    // moves it with the pressed face.
    Text(p, QRectF(0, offset, w, h - 1), label, ink, px, true);
    return image;
}

QImage PillShape(int w, int h)
{
    // Uses the same radius rule as PillButton but with no inset, so the silhouette reaches the
    // image edge and encloses the drawn outline.
    return Shape(w, h, [w, h](QPainter& p) {
        p.drawPath(RoundedPath(QRectF(0, 0, w, h), std::min(8.0, h / 2.0)));
    });
}

/// The image and mask pair of a pressed look drawn over a colour: the mask
/// is black where the glyph goes and white where the colour shows; the
/// image is the glyph over black.
QImage GlyphImage(int w, int h, const QString& label, int px, bool mask, QColor glyph = Qt::white)
{
    // With mask set, black text goes on white. Otherwise the text goes on black in the glyph
    // colour. Text smoothing is off and both modes use the same rectangle and font, so the image
    // and its mask cover the same pixels.
    QImage image = Canvas(w, h, mask ? QColor(Qt::white) : QColor(Qt::black));
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    Text(p, QRectF(0, 1, w, h - 1), label, mask ? QColor(Qt::black) : glyph, px, true);
    return image;
}

// ---- message dialog ------------------------------------------------------------

/// The dialog body: a cream panel with a soft outline, a paper field for
/// the text and a round badge at the left that tells the kind.
QImage DialogBack(QColor accent, const QString& badge)
{
    // The body is inset like the buttons so its outline stays inside the image.
    QImage image = Canvas(pic::kMessageWidth, pic::kMessageHeight);
    QPainter p(&image);
    Smooth(p);
    const QRectF body(0.75, 0.75, pic::kMessageWidth - 1.5, pic::kMessageHeight - 1.5);
    RoundBox(p, body, 14, kCream, Soft(accent), 1.5);
    // Accent band along the top.
    p.save();
    // Clipping to the rounded body makes the top band follow the corners.
    p.setClipPath(RoundedPath(body, 14));
    p.fillRect(QRectF(0, 0, pic::kMessageWidth, 7), Light(accent, 0.15));
    p.restore();
    RoundBox(p, QRectF(46, 12, 356, 98), 8, kPaper, Light(Soft(accent), 0.55), 1);
    // Badge.
    RoundBox(p, QRectF(11, 16, 30, 30), 15, accent, Soft(accent), 1.5);
    if (badge == QStringLiteral("!")) {
        // Drawn rather than typeset: the font's "!" is too thin to read.
        const QColor ink = InkOn(accent);
        // The bar and dot are 5 px wide from x = 23.5, so they centre on x = 26, the badge's
        // centre. The bar spans y 21.5–34.5 and the dot starts at 37.
        RoundBox(p, QRectF(23.5, 21.5, 5, 13), 2.5, ink, ink, 0);
        RoundBox(p, QRectF(23.5, 37, 5, 5), 2.5, ink, ink, 0);
    } else {
        Text(p, QRectF(11, 16, 30, 30), badge, InkOn(accent), 18, true);
    }
    // A small Fennock peeking from the lower left corner.
    FennockHead(p, QPointF(27, 118), 0.42, QColor(238, 198, 140));
    return image;
}

QImage AboutPicture(bool primary)
{
    const int w = pic::kAboutWidth, h = pic::kAboutHeight;
    // The primary picture uses month 4 as its accent and the partner picture uses month 8.
    const QColor accent = primary ? Month(4) : Month(8);
    QImage image = Canvas(w, h);
    QPainter p(&image);
    Smooth(p);
    const QRectF body(0.75, 0.75, w - 1.5, h - 1.5);
    RoundBox(p, body, 18, kCream, Soft(accent), 1.5);
    p.save();
    p.setClipPath(RoundedPath(body, 18));
    for (int m = 1; m <= 12; ++m)
        p.fillRect(QRectF((m - 1) * w / 12.0, h - 10, w / 12.0 + 1, 10), Month(m));
    p.restore();
    FennockHead(p, QPointF(70, 92), 1.3, QColor(238, 198, 140), 1);
    Text(p, QRectF(130, 40, 180, 30), QStringLiteral("Vantrelle 2002"), Dark(accent, 0.4), 22, true);
    Text(p, QRectF(130, 72, 180, 20), primary ? QStringLiteral("毎日の Fennock カレンダー")
                                               : QStringLiteral("Fennock カレンダー パートナー版"),
         kInk, 12);
    Text(p, QRectF(130, 100, 180, 18), QStringLiteral("Version 2002.0 for Linux"), kInk, 11);
    Text(p, QRectF(130, 122, 180, 18), QStringLiteral("© Orrindale"), Soft(accent), 11);
    return image;
}

QImage Congratulations()
{
    const int s = pic::kCongratulationsSize;
    QImage image = Canvas(s, s, kCream);
    QPainter p(&image);
    Smooth(p);
    // Rays in the twelve month colours.
    for (int m = 1; m <= 12; ++m) {
        QPainterPath ray;
        // Ray m starts at (m − 1) × 30° and spans 15°, so rays and gaps alternate around a centre
        // 10 px above the middle. Their length of 220 runs past the edges, and the canvas clips
        // them.
        const double a0 = (m - 1) * M_PI / 6, a1 = a0 + M_PI / 12;
        ray.moveTo(s / 2.0, s / 2.0 - 10);
        ray.lineTo(s / 2.0 + 220 * std::cos(a0), s / 2.0 - 10 + 220 * std::sin(a0));
        ray.lineTo(s / 2.0 + 220 * std::cos(a1), s / 2.0 - 10 + 220 * std::sin(a1));
        ray.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(Light(Month(m), 0.6));
        p.drawPath(ray);
    }
    // A radius of 100 on a 220 × 200 box makes the plate almost an ellipse.
    RoundBox(p, QRectF(40, 40, 220, 200), 100, kPaper, Soft(Month(1)), 2);
    FennockHead(p, QPointF(150, 130), 1.6, QColor(238, 198, 140), 1);
    // Confetti.
    for (int i = 0; i < 36; ++i) {
        // The positions are fixed arithmetic, so every run draws the same confetti. Pieces inside
        // the plate's box are skipped: i = 0 lands at (12, 10) and is drawn, while i = 1 lands at
        // (65, 189) and is skipped.
        const double x = 12 + (i * 53) % 276, y = 10 + (i * 97) % 60 + (i % 3) * 82;
        if (x > 40 && x < 260 && y > 40 && y < 240)
            continue;
        // Confetti colours cycle through the twelve months.
        RoundBox(p, QRectF(x, y, 7, 4), 2, Month(i % 12 + 1), Month(i % 12 + 1), 0);
    }
    RoundBox(p, QRectF(40, 226, 220, 40), 14, Month(12), Soft(Month(12)), 1.5);
    Text(p, QRectF(40, 226, 220, 40), QStringLiteral("おめでとう！"), Qt::white, 22, true);
    Text(p, QRectF(0, 270, s, 22), QStringLiteral("この月の Fennock がぜんぶそろいました"), kInk, 12);
    return image;
}

// ---- calendar -------------------------------------------------------------------

QImage CalendarHeader(int m)
{
    // The ground is the pale month colour so the corners of the rounded plate blend into it.
    QImage image = Canvas(pic::kCalendarHeaderWidth, pic::kCalendarHeaderHeight, Light(Month(m), 0.55));
    QPainter p(&image);
    Smooth(p);
    RoundBox(p, QRectF(0.5, 0.5, pic::kCalendarHeaderWidth - 1, pic::kCalendarHeaderHeight - 1), 5, Month(m),
             Soft(Month(m)), 1);
    Text(p, QRectF(0, 0, pic::kCalendarHeaderWidth, pic::kCalendarHeaderHeight), kMonthAbbr[size_t(m - 1)],
         InkOn(Month(m)), 10, true);
    return image;
}

QString CalendarButtonLabel(pic::CalendarButton b)
{
    switch (b) {
    case pic::CalendarButton::Message: return QStringLiteral("MESSAGE");
    case pic::CalendarButton::Diary: return QStringLiteral("DIARY");
    case pic::CalendarButton::Save: return QStringLiteral("SAVE");
    case pic::CalendarButton::Menu: return QStringLiteral("▼");
    }
    // Reached only for a value outside the four buttons, and gives an empty label.
    return {};
}

QImage CalendarButton(pic::CalendarButton b, pic::ButtonLook look, int m)
{
    const bool menu = b == pic::CalendarButton::Menu;
    // The menu button is a square of kMenuButtonSize, and the others use the calendar button size.
    const int w = menu ? pic::kMenuButtonSize : pic::kCalendarButtonWidth;
    const int h = menu ? pic::kMenuButtonSize : pic::kCalendarButtonHeight;
    const QString label = CalendarButtonLabel(b);
    const int px = menu ? 8 : 10;
    // The menu button sits on the month pattern, the others on the sheet.
    const QColor ground = menu ? Light(Month(m), 0.55) : QColor(Qt::white);
    switch (look) {
    case pic::ButtonLook::Normal: return PillButton(w, h, label, Month(m), Look::Normal, ground, px);
    case pic::ButtonLook::Hover: return PillButton(w, h, label, Month(m), Look::Hover, ground, px);
    case pic::ButtonLook::Pressed:
        // The menu button's pressed look is drawn through its mask over the
        // month colour.
        return menu ? GlyphImage(w, h, label, px, false, InkOn(Month(m)))
                    : PillButton(w, h, label, Month(m), Look::Pressed, ground, px);
    case pic::ButtonLook::Disabled: return PillButton(w, h, label, Month(m), Look::Disabled, ground, px);
    // The Mask look gives the black-glyph-on-white mask, whatever the button.
    case pic::ButtonLook::Mask: return GlyphImage(w, h, label, px, true);
    }
    return {};
}

/// One cell of the month label sheet: the date as "2002.4.15(月)", or the
/// Free label in row 31.
void MonthLabelCell(QPainter& p, int column, int row)
{
    // A column is a fiscal month index and a row is day − 1. The last row holds the Free label
    // instead of a day.
    const int m = MonthOfIndex(column), y = YearOfIndex(column);
    const QRectF cell(column * pic::kMonthLabelWidth, row * pic::kMonthLabelHeight, pic::kMonthLabelWidth,
                      pic::kMonthLabelHeight);
    const int day = row + 1;
    const bool free = row == pic::kMonthLabelRows - 1;
    // Days past the month's length are left as the white canvas. In a column for month 2 of a
    // non-leap year, rows 28 and 29 stay empty.
    if (!free && day > fnk::DaysInMonth(y, m))
        return;
    const QColor accent = Month(m);
    p.fillRect(cell, Light(accent, 0.55));
    RoundBox(p, cell.adjusted(0.5, 0.5, -0.5, -0.5), 4, free ? accent : kPaper, Soft(accent), 1);
    if (free) {
        Text(p, cell, QStringLiteral("Free Fennock"), InkOn(accent), 10, true);
        return;
    }
    static const std::array<const char*, 7> kDays{"日", "月", "火", "水", "木", "金", "土"};
    const int wd = fnk::Weekday(y, m, day);
    // Weekday 0, the first entry of kDays, is drawn in red and weekday 6 in blue.
    const QColor ink = wd == 0 ? QColor(214, 40, 40) : wd == 6 ? QColor(40, 80, 190) : kInk;
    // Produces text such as year.month.day followed by the weekday in brackets, left-aligned 2 px
    // in.
    Text(p, cell.adjusted(2, 0, 0, 0), QStringLiteral("%1.%2.%3(%4)").arg(y).arg(m).arg(day).arg(kDays[size_t(wd)]),
         ink, 10, false, Qt::AlignLeft | Qt::AlignVCenter);
}

QImage MonthLabels()
{
    // The sheet is a grid of kMonthLabelColumns months by kMonthLabelRows rows, one cell per
    // label.
    QImage image = Canvas(pic::kMonthLabelWidth * pic::kMonthLabelColumns, pic::kMonthLabelHeight * pic::kMonthLabelRows);
    QPainter p(&image);
    Smooth(p);
    for (int c = 0; c < pic::kMonthLabelColumns; ++c)
        for (int r = 0; r < pic::kMonthLabelRows; ++r)
            MonthLabelCell(p, c, r);
    return image;
}

// ---- closet ---------------------------------------------------------------------------

/// A little picture of each category, drawn in the accent.
void CategoryGlyph(QPainter& p, int category, QRectF r, QColor fill)
{
    // The glyph is drawn in a 32-unit box scaled to fit r.
    p.save();
    Smooth(p);
    p.translate(r.topLeft());
    p.scale(r.width() / 32.0, r.height() / 32.0);
    p.setPen(QPen(Soft(fill), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    QPainterPath path;
    switch (category) {
    case 0:   // shirt
        path.moveTo(10, 4); path.lineTo(4, 9); path.lineTo(7, 14); path.lineTo(10, 12); path.lineTo(10, 28);
        path.lineTo(22, 28); path.lineTo(22, 12); path.lineTo(25, 14); path.lineTo(28, 9); path.lineTo(22, 4);
        path.quadTo(16, 9, 10, 4);
        break;
    case 1:   // skirt
        path.moveTo(11, 5); path.lineTo(21, 5); path.lineTo(27, 27); path.quadTo(16, 30, 5, 27); path.closeSubpath();
        break;
    case 2:   // coat
        path.moveTo(10, 3); path.lineTo(4, 10); path.lineTo(6, 29); path.lineTo(26, 29); path.lineTo(28, 10);
        path.lineTo(22, 3); path.lineTo(16, 12); path.closeSubpath();
        break;
    case 3:   // kimono
        path.moveTo(9, 4); path.lineTo(3, 14); path.lineTo(9, 16); path.lineTo(9, 29); path.lineTo(23, 29);
        path.lineTo(23, 16); path.lineTo(29, 14); path.lineTo(23, 4); path.lineTo(16, 14); path.closeSubpath();
        break;
    case 4:   // shoe
        path.moveTo(5, 12); path.lineTo(13, 12); path.quadTo(16, 20, 27, 21); path.quadTo(29, 27, 26, 27);
        path.lineTo(5, 27); path.closeSubpath();
        break;
    case 5:   // ribbon
        path.moveTo(16, 16); path.lineTo(5, 8); path.lineTo(5, 24); path.closeSubpath();
        path.moveTo(16, 16); path.lineTo(27, 8); path.lineTo(27, 24); path.closeSubpath();
        path.addEllipse(QPointF(16, 16), 3.5, 3.5);
        break;
    // The bag's body is filled and drawn first. The handle is then stroked with no brush, so it
    // shows as a line rather than a filled shape.
    case 6:   // bag
        path.addRoundedRect(QRectF(5, 12, 22, 16), 4, 4);
        p.drawPath(path);
        path = QPainterPath();
        p.setBrush(Qt::NoBrush);
        path.moveTo(10, 13); path.quadTo(16, 0, 22, 13);
        break;
    case 7:   // star
        for (int i = 0; i < 10; ++i) {
            // The ten points alternate between radius 13 and 5.5, 36° apart, starting straight up
            // from (16, 17).
            const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? 5.5 : 13;
            const QPointF pt(16 + rr * std::cos(a), 17 + rr * std::sin(a));
            i ? path.lineTo(pt) : path.moveTo(pt);
        }
        path.closeSubpath();
        break;
    // Category 8, the trash, and any other value draw the bin.
    default:  // bin
        path.moveTo(8, 10); path.lineTo(24, 10); path.lineTo(22, 29); path.lineTo(10, 29); path.closeSubpath();
        path.addRoundedRect(QRectF(6, 6, 20, 4), 2, 2);
        break;
    }
    p.drawPath(path);
    p.restore();
}

QImage ClosetHeader(int category, int m)
{
    // The trash header uses grey and ignores the month.
    const bool trash = category == 8;
    const QColor accent = trash ? kGrey : Month(m);
    QImage image = Canvas(pic::kClosetHeaderWidth, pic::kClosetHeaderHeight, trash ? QColor(226, 226, 226) : Light(accent, 0.62));
    QPainter p(&image);
    Smooth(p);
    // A rounded title plate with the category's picture and names.
    RoundBox(p, QRectF(6.5, 4.5, 300, 39), 12, kPaper, Soft(accent), 1.5);
    RoundBox(p, QRectF(12, 9, 30, 30), 15, accent, Soft(accent), 1.5);
    CategoryGlyph(p, category, QRectF(15, 12, 24, 24), trash ? QColor(245, 245, 245) : Light(accent, 0.7));
    // The category indexes the name tables, so it must be 0..8.
    Text(p, QRectF(50, 6, 250, 22), QString::fromUtf8(kCategoryNames[size_t(category)]), Dark(accent, 0.45), 16, true,
         Qt::AlignLeft | Qt::AlignVCenter);
    Text(p, QRectF(50, 26, 250, 14), QStringLiteral("%1  ·  CLOSET").arg(kCategoryEnglish[size_t(category)]),
         Soft(accent), 10, false, Qt::AlignLeft | Qt::AlignVCenter);
    // A line of dots under the plate, in the month's colour.
    p.setPen(Qt::NoPen);
    p.setBrush(Light(accent, 0.3));
    // Six dots, from x = 320 to 370.
    for (int x = 320; x < 380; x += 10)
        p.drawEllipse(QPointF(x, 24), 2.2, 2.2);
    return image;
}

QImage Tab(int w, const QString& label, QColor accent, Look look, bool selected, bool roundRight = false)
{
    QImage image = Canvas(w, pic::kClosetTabHeight);
    QPainter p(&image);
    Smooth(p);
    QColor fill = Light(accent, 0.7), line = Soft(accent), ink = Dark(accent, 0.4);
    // Selected overrides the look. Hover and pressed share one fill, and the label is bold only
    // when selected.
    if (selected) {
        fill = accent;
        ink = InkOn(accent);
    } else if (look == Look::Hover || look == Look::Pressed) {
        fill = Light(accent, 0.4);
    } else if (look == Look::Disabled) {
        fill = QColor(232, 230, 228);
        line = QColor(196, 192, 188);
        ink = QColor(176, 172, 168);
    }
    // The path is 2 px taller than the image, so its bottom edge falls outside and is clipped,
    // leaving the tab open at the bottom. The width of w − 1 and the half-pixel shift keep the
    // 1.2-pixel outline inside the image.
    QPainterPath path = TabPath(w - 1, pic::kClosetTabHeight + 2, roundRight);
    path.translate(0.5, 0.5);
    p.setPen(QPen(line, 1.2));
    p.setBrush(fill);
    p.drawPath(path);
    Text(p, QRectF(0, 1, w, pic::kClosetTabHeight - 1), label, ink, 11, selected);
    return image;
}

QImage TabShape(int w, bool roundRight = false)
{
    // Uses the full width with no inset, and is 2 px taller, so the silhouette is square and open
    // at the bottom like the drawn tab.
    return Shape(w, pic::kClosetTabHeight, [w, roundRight](QPainter& p) {
        p.drawPath(TabPath(w, pic::kClosetTabHeight + 2, roundRight));
    });
}

// ---- diary ------------------------------------------------------------------------------

QImage DiaryPage(int n)
{
    // Page n covers the month MonthOfIndex(n) of the year YearOfIndex(n).
    const int m = MonthOfIndex(n), y = YearOfIndex(n);
    const QColor accent = Month(m);
    QImage image = Canvas(pic::kDiaryPageWidth, pic::kDiaryPageHeight, Light(accent, 0.62));
    QPainter p(&image);
    Smooth(p);
    // Title plate.
    RoundBox(p, QRectF(6.5, 3.5, 250, 26), 10, kPaper, Soft(accent), 1.5);
    Text(p, QRectF(16, 3, 60, 26), QString::number(m), Dark(accent, 0.35), 22, true, Qt::AlignLeft | Qt::AlignVCenter);
    Text(p, QRectF(44, 3, 210, 26), QStringLiteral("%1  %2年%3月").arg(kMonthAbbr[size_t(m - 1)]).arg(y).arg(m),
         kInk, 13, false, Qt::AlignLeft | Qt::AlignVCenter);
    // Weekday heads over the columns.
    static const std::array<const char*, 7> kHeads{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    for (int c = 0; c < 7; ++c) {
        const QColor ink = c == 0 ? QColor(214, 40, 40) : c == 6 ? QColor(40, 80, 190) : kInk;
        Text(p, QRectF(5 + c * 71, 31, 71, 14), kHeads[size_t(c)], ink, 10, true);
    }
    // The grid area is white; the day numbers sit in the top-left of each cell.
    p.fillRect(QRectF(5, 46, 7 * 71, 6 * 81), Qt::white);
    for (int day = 1; day <= fnk::DaysInMonth(y, m); ++day) {
        const int cell = fnk::DiaryCellIndex(y, m, day);
        // Cell 9, for example, is column 2, row 1, and its day box goes at (147, 129).
        const int c = cell % 7, r = cell / 7;
        const QRectF box(c * 71 + 5, r * 81 + 48, 20, 20);
        const int wd = fnk::Weekday(y, m, day);
        const QColor fill = wd == 0 ? QColor(250, 214, 214) : wd == 6 ? QColor(214, 224, 250) : Light(accent, 0.55);
        RoundBox(p, box.adjusted(1, 1, -1, -1), 5, fill, Soft(fill), 1);
        Text(p, box, QString::number(day), wd == 0 ? QColor(190, 30, 30) : wd == 6 ? QColor(30, 60, 170) : kInk, 11,
             true);
    }
    // The last row's free cells are shown whole only in the primary edition,
    // whose months are February and March 2002: on their pages they carry
    // the diary's name and a row of Fennocks. The partner edition copies
    // just the day-number corner of every cell, so its pages keep that row
    // plain.
    const bool primaryMonth = y == 2002 && (m == 2 || m == 3);
    int firstFree = 7;
    for (int c = 1; c < 7 && primaryMonth; ++c) {
        bool used = false;
        for (int day = 1; day <= fnk::DaysInMonth(y, m); ++day)
            used = used || fnk::DiaryCellIndex(y, m, day) == 35 + c;
        if (!used) {
            firstFree = c;
            break;
        }
    }
    if (firstFree < 7) {
        const QRectF band(firstFree * 71 + 5, 5 * 81 + 46, (7 - firstFree) * 71, 81);
        p.fillRect(band, Light(accent, 0.75));
        RoundBox(p, band.adjusted(6, 8, -6, -8), 14, kPaper, Soft(accent), 1.5);
        const double cx = band.center().x();
        Text(p, QRectF(band.left(), band.top() + 12, band.width(), 22), QStringLiteral("Vantrelle Diary"),
             Dark(accent, 0.35), 15, true);
        Text(p, QRectF(band.left(), band.top() + 34, band.width(), 16), QStringLiteral("%1年%2月の Fennock").arg(y).arg(m),
             kInk, 11);
        // A band wider than 200 px means at least three free cells, since two give only 142 px.
        // Only then are the two heads drawn.
        if (band.width() > 200) {
            FennockHead(p, QPointF(band.left() + 30, band.top() + 52), 0.35, QColor(238, 198, 140));
            FennockHead(p, QPointF(band.right() - 30, band.top() + 52), 0.35, QColor(206, 208, 220), 1);
        }
        (void)cx;
    }
    return image;
}

QImage PastDay()
{
    QImage image = Canvas(pic::kPastDayWidth, pic::kPastDayHeight);
    QPainter p(&image);
    Smooth(p);
    const QColor ghost(214, 210, 206);
    // A pale, dashed Fennock outline: nobody was kept on this day.
    QPainterPath body = FennockHeadOutline(QPointF(15, 26), 0.33);
    QPainterPath torso;
    torso.addRoundedRect(QRectF(7, 36, 16, 26), 7, 7);
    p.setPen(QPen(ghost, 1.3, Qt::DashLine));
    p.setBrush(QColor(246, 244, 242));
    p.drawPath(body.united(torso));
    Text(p, QRectF(0, 62, 30, 16), QStringLiteral("?"), ghost, 14, true);
    return image;
}

QImage Balloon()
{
    return Shape(pic::kBalloonWidth, pic::kBalloonHeight, [](QPainter& p) {
        // The box is 64 px tall and the tail triangle starts at y = 60, so the two overlap and
        // their union has no seam.
        QPainterPath path = RoundedPath(QRectF(0, 0, pic::kBalloonWidth, 64), 14);
        QPainterPath tail;
        tail.moveTo(22, 60);
        tail.lineTo(34, 80);
        tail.lineTo(44, 60);
        tail.closeSubpath();
        p.drawPath(path.united(tail));
    });
}

QPainterPath ArrowPath(double w, double h)
{
    // The left corners are rounded with radius 6. The right end comes to a point h / 2 deep at
    // mid-height.
    QPainterPath path;
    const double r = 6;
    path.moveTo(r, 0);
    path.lineTo(w - h / 2, 0);
    path.lineTo(w, h / 2);
    path.lineTo(w - h / 2, h);
    path.lineTo(r, h);
    path.quadTo(0, h, 0, h - r);
    path.lineTo(0, r);
    path.quadTo(0, 0, r, 0);
    return path;
}

QImage Arrow(Look look)
{
    const int w = pic::kArrowWidth, h = pic::kArrowHeight;
    // The ground is pale month 4 and the accent is month 7. Disabled has no case of its own and
    // keeps the normal fill.
    const QColor accent = Month(7);
    QImage image = Canvas(w, h, Light(Month(4), 0.62));
    QPainter p(&image);
    Smooth(p);
    QColor fill = kPaper, ink = Dark(accent, 0.35);
    if (look == Look::Hover)
        fill = Light(accent, 0.6);
    if (look == Look::Pressed) {
        fill = accent;
        ink = Qt::white;
    }
    QPainterPath path = ArrowPath(w - 1.5, h - 1.5);
    path.translate(0.75, 0.75);
    p.setPen(QPen(Soft(accent), 1.5));
    p.setBrush(fill);
    p.drawPath(path);
    // The label area stops 12 px short so the text stays clear of the point.
    Text(p, QRectF(2, 0, w - 12, h), QStringLiteral("ZAR"), ink, 11, true);
    return image;
}

// ---- desktop icons ------------------------------------------------------------------------

QColor IconFur(int i)
{
    static const std::array<QColor, 5> furs{QColor(238, 198, 140), QColor(250, 238, 214), QColor(190, 138, 100),
                                             QColor(206, 208, 220), QColor(252, 200, 180)};
    // Taking the index modulo 5 means any non-negative i picks one of the five furs.
    return furs[size_t(i) % furs.size()];
}

/// Icon i: a Fennock head in one of the furs, wearing a bow in the colour
/// of month i + 1.
QImage Icon(int i, bool highlighted)
{
    QImage image = Canvas(pic::kIconWidth, pic::kIconHeight);
    QPainter p(&image);
    Smooth(p);
    // Every third icon, i = 1, 4, 7 and so on, gets the closed-eye face.
    FennockHead(p, QPointF(20, 20), 0.46, IconFur(i), i % 3 == 1 ? 1 : 0);
    p.setPen(QPen(Soft(Month(i + 1)), 1));
    p.setBrush(Month(i + 1));
    QPainterPath bow;
    bow.moveTo(28, 27); bow.lineTo(23, 23); bow.lineTo(23, 31); bow.closeSubpath();
    bow.moveTo(28, 27); bow.lineTo(33, 23); bow.lineTo(33, 31); bow.closeSubpath();
    p.drawPath(bow);
    p.drawEllipse(QPointF(28, 27), 1.8, 1.8);
    // The painter is ended before the image's pixels are read and rewritten below.
    p.end();
    if (highlighted) {
        // The selection look: tinted with the desktop's selection blue
        // inside the icon's outline.
        QImage mask = Shape(pic::kIconWidth, pic::kIconHeight, [](QPainter& q) {
            q.drawPath(FennockHeadOutline(QPointF(20, 20), 0.46));
        });
        for (int yy = 0; yy < image.height(); ++yy)
            for (int xx = 0; xx < image.width(); ++xx)
                if (qRed(mask.pixel(xx, yy)) == 0) {
                    const QColor c = Mix(QColor(image.pixel(xx, yy)), QColor(48, 96, 200), 0.45);
                    image.setPixel(xx, yy, c.rgb());
                }
    }
    return image;
}

QImage IconMask()
{
    // The mask's bow triangles are one unit larger each way than the drawn bow, 22–34 by 22–32
    // against 23–33 by 23–31, so the mask covers its smoothed edge. Every icon returns this same
    // mask.
    return Shape(pic::kIconWidth, pic::kIconHeight, [](QPainter& p) {
        p.drawPath(FennockHeadOutline(QPointF(20, 20), 0.46));
        QPainterPath bow;
        bow.moveTo(28, 27); bow.lineTo(22, 22); bow.lineTo(22, 32); bow.closeSubpath();
        bow.moveTo(28, 27); bow.lineTo(34, 22); bow.lineTo(34, 32); bow.closeSubpath();
        p.drawPath(bow);
    });
}

QImage SaveDateBack()
{
    QImage image = DialogBack(Month(4), QStringLiteral("日"));
    return image;
}

// ---- the table of every id ----------------------------------------------------------------

using Painter = std::function<QImage()>;

std::map<int, Painter> Painters()
{
    // Each entry captures its values by copy, so it can run long after this function returns. Draw
    // calls only the entry for the ID it is asked for.
    std::map<int, Painter> t;
    const QColor blue = Month(8), green = Month(9), orange = Month(7);
    const QColor ground = kCream;
    const QString ok = QStringLiteral("OK"), cancel = QStringLiteral("キャンセル");

    t[pic::kAboutPrimary] = [] { return AboutPicture(true); };
    t[pic::kAboutPartner] = [] { return AboutPicture(false); };
    t[pic::kAboutShape] = [] {
        return Shape(pic::kAboutWidth, pic::kAboutHeight, [](QPainter& p) {
            p.drawPath(RoundedPath(QRectF(0, 0, pic::kAboutWidth, pic::kAboutHeight), 18));
        });
    };
    t[pic::kMessageOutline] = [] {
        return Shape(pic::kMessageWidth, pic::kMessageHeight, [](QPainter& p) {
            p.drawPath(RoundedPath(QRectF(0, 0, pic::kMessageWidth, pic::kMessageHeight), 14));
        });
    };
    t[pic::kMessageBack] = [blue] { return DialogBack(blue, QStringLiteral("i")); };
    t[pic::kMessageQuestionBack] = [green] { return DialogBack(green, QStringLiteral("?")); };
    t[pic::kMessageNotice] = [orange] { return DialogBack(orange, QStringLiteral("!")); };
    t[pic::kSaveDateBack] = [] { return SaveDateBack(); };

    const auto okButton = [ok, ground](QColor accent, Look look) {
        return [=] { return PillButton(pic::kOkWidth, pic::kOkHeight, ok, accent, look, ground); };
    };
    const auto cancelButton = [cancel, ground](QColor accent, Look look) {
        return [=] { return PillButton(pic::kCancelWidth, pic::kCancelHeight, cancel, accent, look, ground); };
    };
    // Normal OK and Cancel buttons use one neutral accent. Hover and pressed use the accent of the
    // dialog kind.
    t[pic::kOkNormal] = okButton(QColor(150, 140, 130), Look::Normal);
    t[pic::kOkHover] = okButton(blue, Look::Hover);
    t[pic::kOkPressed] = okButton(blue, Look::Pressed);
    t[pic::kOkHoverKind1] = okButton(green, Look::Hover);
    t[pic::kOkPressedKind1] = okButton(green, Look::Pressed);
    t[pic::kOkHoverKind3] = okButton(orange, Look::Hover);
    t[pic::kOkPressedKind3] = okButton(orange, Look::Pressed);
    t[pic::kOkShape] = [] { return PillShape(pic::kOkWidth, pic::kOkHeight); };
    t[pic::kCancelNormal] = cancelButton(QColor(150, 140, 130), Look::Normal);
    t[pic::kCancelHover] = cancelButton(blue, Look::Hover);
    t[pic::kCancelPressed] = cancelButton(blue, Look::Pressed);
    t[pic::kCancelHoverKind1] = cancelButton(green, Look::Hover);
    t[pic::kCancelPressedKind1] = cancelButton(green, Look::Pressed);
    t[pic::kCancelHoverKind3] = cancelButton(orange, Look::Hover);
    t[pic::kCancelPressedKind3] = cancelButton(orange, Look::Pressed);
    t[pic::kCancelShape] = [] { return PillShape(pic::kCancelWidth, pic::kCancelHeight); };
    t[pic::kCongratulations] = [] { return Congratulations(); };

    for (int m = 1; m <= 12; ++m) {
        t[pic::CalendarHeader(m)] = [m] { return CalendarHeader(m); };
        t[pic::MonthPattern(m)] = [m] { return Pattern(Light(Month(m), 0.55), Light(Month(m), 0.8)); };
        // The casts assume button values 0..3 and look values 0..4 cover every enum value, which
        // gives 20 pictures per month.
        for (int b = 0; b < 4; ++b)
            for (int look = 0; look <= 4; ++look) {
                const auto button = static_cast<pic::CalendarButton>(b);
                const auto l = static_cast<pic::ButtonLook>(look);
                t[pic::CalendarButtonPicture(button, l, m)] = [button, l, m] { return CalendarButton(button, l, m); };
            }
        // Closet headers 0..7 are made per month. The trash header is made once below, under month
        // 1, since it ignores the month.
        for (int c = 0; c < 8; ++c)
            t[pic::ClosetHeader(c, m)] = [c, m] { return ClosetHeader(c, m); };
        // The selected trash tab, tab 8, is grey in every month.
        for (int tab = 0; tab < 9; ++tab)
            t[pic::ClosetTabSelected(tab, m)] = [tab, m] {
                return Tab(pic::ClosetTabWidth(tab), QString::fromUtf8(kCategoryNames[size_t(tab)]),
                           tab == 8 ? kGrey : Month(m), Look::Normal, true);
            };
        t[pic::TrashButtonNormal(m)] = [m] {
            return PillButton(pic::kClosetButtonWidth, pic::kClosetButtonHeight, QStringLiteral("ゴミ箱へ"), Month(m),
                              Look::Normal, Light(Month(m), 0.62));
        };
        t[pic::TrashButtonPressed(m)] = [] {
            return GlyphImage(pic::kClosetButtonWidth, pic::kClosetButtonHeight, QStringLiteral("ゴミ箱へ"), 12, false);
        };
    }
    for (int b = 0; b < 4; ++b) {
        const auto button = static_cast<pic::CalendarButton>(b);
        const bool menu = button == pic::CalendarButton::Menu;
        const int w = menu ? pic::kMenuButtonSize : pic::kCalendarButtonWidth;
        const int h = menu ? pic::kMenuButtonSize : pic::kCalendarButtonHeight;
        // The menu button's shape is a circle filling its square. The other buttons use a pill.
        t[pic::CalendarButtonShape(button)] = [w, h, menu] {
            return menu ? Shape(w, h, [w, h](QPainter& p) { p.drawEllipse(QRectF(0, 0, w, h)); }) : PillShape(w, h);
        };
    }
    t[pic::kMonthLabels] = [] { return MonthLabels(); };
    t[pic::ClosetHeader(8, 1)] = [] { return ClosetHeader(8, 1); };
    const QColor neutral(170, 160, 150);
    // Unselected, hover and disabled closet tabs use one neutral accent, so the same nine sets
    // serve every month.
    for (int tab = 0; tab < 9; ++tab) {
        const int w = pic::ClosetTabWidth(tab);
        const QString label = QString::fromUtf8(kCategoryNames[size_t(tab)]);
        t[pic::ClosetTabNormal(tab)] = [w, label, neutral] { return Tab(w, label, neutral, Look::Normal, false); };
        t[pic::ClosetTabHover(tab)] = [w, label, neutral] { return Tab(w, label, neutral, Look::Hover, false); };
        t[pic::ClosetTabDisabled(tab)] = [w, label, neutral] { return Tab(w, label, neutral, Look::Disabled, false); };
        t[pic::ClosetTabShape(tab)] = [w] { return TabShape(w); };
    }
    t[pic::kTrashBackground] = [] { return Pattern(QColor(222, 222, 222), QColor(236, 236, 236)); };
    // The closet buttons stand on pale month 4, whatever the current month.
    const QColor closetGround = Light(Month(4), 0.62);
    const auto closetButton = [closetGround](const QString& label, QColor accent, Look look) {
        return [=] { return PillButton(pic::kClosetButtonWidth, pic::kClosetButtonHeight, label, accent, look, closetGround); };
    };
    const QString trash = QStringLiteral("ゴミ箱へ"), close = QStringLiteral("閉じる");
    t[pic::kTrashButtonHover] = closetButton(trash, neutral, Look::Hover);
    t[pic::kTrashButtonDisabled] = closetButton(trash, neutral, Look::Disabled);
    t[pic::kTrashButtonMask] = [trash] { return GlyphImage(pic::kClosetButtonWidth, pic::kClosetButtonHeight, trash, 12, true); };
    t[pic::kTrashButtonShape] = [] { return PillShape(pic::kClosetButtonWidth, pic::kClosetButtonHeight); };
    t[pic::kCloseButtonNormal] = closetButton(close, neutral, Look::Normal);
    t[pic::kCloseButtonHover] = closetButton(close, neutral, Look::Hover);
    t[pic::kCloseButtonDisabled] = closetButton(close, neutral, Look::Disabled);
    t[pic::kCloseButtonPressed] = [close] { return GlyphImage(pic::kClosetButtonWidth, pic::kClosetButtonHeight, close, 12, false); };
    t[pic::kCloseButtonMask] = [close] { return GlyphImage(pic::kClosetButtonWidth, pic::kClosetButtonHeight, close, 12, true); };
    t[pic::kCloseButtonShape] = [] { return PillShape(pic::kClosetButtonWidth, pic::kClosetButtonHeight); };

    for (int n = 0; n < pic::kDiaryMonths; ++n)
        t[pic::DiaryPage(n)] = [n] { return DiaryPage(n); };
    for (int tab = 0; tab < 12; ++tab) {
        // Diary tab 0 is month 4, since tabs follow fiscal order. The last tab gets the wider
        // top-right corner.
        const int w = pic::DiaryTabWidth(tab), m = MonthOfIndex(tab);
        const QString label = QStringLiteral("%1月").arg(m);
        const bool last = tab == 11;
        t[pic::DiaryTabSelected(tab)] = [=] { return Tab(w, label, Month(m), Look::Normal, true, last); };
        t[pic::DiaryTabNormal(tab)] = [=] { return Tab(w, label, Month(m), Look::Normal, false, last); };
        t[pic::DiaryTabHover(tab)] = [=] { return Tab(w, label, Month(m), Look::Hover, false, last); };
        t[pic::DiaryTabDisabled(tab)] = [=] { return Tab(w, label, Month(m), Look::Disabled, false, last); };
        t[pic::DiaryTabShape(tab)] = [=] { return TabShape(w, last); };
    }
    t[pic::kPastDay] = [] { return PastDay(); };
    t[pic::kBalloonShape] = [] { return Balloon(); };
    t[pic::kArrowNormal] = [] { return Arrow(Look::Normal); };
    t[pic::kArrowHover] = [] { return Arrow(Look::Hover); };
    t[pic::kArrowPressed] = [] { return Arrow(Look::Pressed); };
    t[pic::kArrowShape] = [] {
        return Shape(pic::kArrowWidth, pic::kArrowHeight, [](QPainter& p) { p.drawPath(ArrowPath(pic::kArrowWidth, pic::kArrowHeight)); });
    };
    for (int i = 0; i < pic::kIconCount; ++i) {
        t[pic::IconMask(i)] = [] { return IconMask(); };
        t[pic::IconPicture(i)] = [i] { return Icon(i, false); };
        t[pic::IconHighlight(i)] = [i] { return Icon(i, true); };
    }
    return t;
}

} // namespace

QImage PictureBook::Draw(int id)
{
    // A function-local static, so the table is built once on the first call. Later calls only look
    // up and draw.
    static const std::map<int, Painter> painters = Painters();
    const auto it = painters.find(id);
    // An unknown ID gives a null image.
    if (it == painters.end())
        return {};
    QImage image = it->second();
    const auto size = fnk::pictures::SizeOf(id);
    if (image.width() != size.width || image.height() != size.height)
        return {};   // a drawing that does not fit its layout is a bug the generator reports
    // Canvas already makes RGB32, so this conversion usually leaves the format as it is.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace pictures
