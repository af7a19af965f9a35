/*
 * Draws the site's pictures with QPainter into transparent premultiplied ARGB images (a calendar
 * sheet, a diary month page and an icon) and wraps a PNG in a one-image ICO container. Calendar
 * and Diary paint in the window's own unit coordinates and scale the painter by 2, so every
 * rectangle below is in those units and lands at twice the pixel size. Both colour their parts by
 * month through MonthColour and choose text colour with TextOn. Diary also places its days with
 * Weekday and DaysIn. Each drawing function ends its painter before returning the image.
 */
#include "SiteArt.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <string>

namespace service {

namespace {

// Month colours indexed by month minus one. SitePages.cpp holds the same twelve values as plain
// numbers, so a change here belongs in both tables.
constexpr std::array<QRgb, 12> kMonthColours{{
    qRgb(255, 204, 0), qRgb(58, 60, 147), qRgb(231, 134, 166), qRgb(185, 210, 14), qRgb(94, 52, 159),
    qRgb(204, 204, 163), qRgb(255, 140, 0), qRgb(127, 166, 206), qRgb(80, 172, 33), qRgb(175, 130, 84),
    qRgb(143, 143, 143), qRgb(237, 21, 21),
}};
// Read with month minus one and no clamp, so callers must pass a month from 1 to 12.
constexpr std::array<const char*, 12> kMonthNames{{"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP",
                                                   "OCT", "NOV", "DEC"}};
const QColor kInk(59, 47, 42);

// Months outside 1 to 12 fall back to January's colour, so 0 or 13 never read outside the table.
QColor MonthColour(int month)
{
    return QColor(kMonthColours[static_cast<size_t>((month >= 1 && month <= 12 ? month : 1) - 1)]);
}

/// Black or white, whichever reads better on the colour.
QColor TextOn(const QColor& c)
{
    // Weighted channel sum scaled by 1000, compared with 150000. For (255,204,0): 76245 + 119748 +
    // 0 = 195993, which is above the limit, so ink is used. For (58,60,147): 17342 + 35220 + 16758
    // = 69320, so white is used.
    return c.red() * 299 + c.green() * 587 + c.blue() * 114 > 150000 ? kInk : QColor(Qt::white);
}

QFont LabelFont(double pixels, bool bold = true)
{
    QFont font("DejaVu Sans");
    // The pixel size is truncated, so 8.5 becomes 8 and 7.5 becomes 7.
    font.setPixelSize(static_cast<int>(pixels));
    font.setBold(bold);
    return font;
}

int DaysIn(int year, int month)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Gregorian rule: 2000 is a leap year, 1900 is not, and 2002 is not, so February 2002 has 28
    // days. The month must be 1 to 12 for the table read.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

/// 0 for Sunday.
int Weekday(int y, int m, int d)
{
    // January and February count as months of the previous year, so the leap day falls at that
    // year's end. For 2002-04-01: 2002 + 500 - 20 + 5 + 5 + 1 = 2493, and 2493 % 7 = 1, which is
    // Monday.
    static constexpr int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3)
        y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

} // namespace

// date is yyyymmdd. Shapes are painted back to front, so each later fill covers the earlier ones.
QImage SiteArt::Calendar(const QImage& figure, int date)
{
    // The window's own layout (pixels at size 1): sheet 188 x 373, white
    // area from (1,19) to (187,371), movie at (1,19) sized 186 x 327,
    // month label at (3,3), menu button at (173,4), MESSAGE, DIARY and
    // SAVE at y 354.
    constexpr int kScale = 2;
    // 20020415 / 100 = 200204, and % 100 gives month 4.
    const int month = date / 100 % 100;
    const QColor colour = MonthColour(month);
    // The image is 189 x 374 units, one more than the sheet each way, so the shadow offset by 3
    // (ending at 189, 374) still fits.
    QImage image(189 * kScale, 374 * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(kScale, kScale);
    p.fillRect(QRect(3, 3, 186, 371), QColor(0, 0, 0, 90));   // shadow
    p.fillRect(QRect(0, 0, 188, 373), colour);
    p.setPen(QPen(kInk, 1));
    // The half-unit offset keeps the 1-unit border line inside the 188 x 373 sheet instead of half
    // outside it.
    p.drawRect(QRectF(0.5, 0.5, 187, 372));
    p.fillRect(QRect(1, 19, 186, 352), Qt::white);
    // A null figure leaves the white area empty. The figure takes 327 of the 352 white units, and
    // the rest holds the buttons at y 354.
    if (!figure.isNull())
        p.drawImage(QRectF(1, 19, 186, 327), figure);

    // Month label: "2002 APR 15" on a white pill.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 3, 81, 13), 6, 6);
    p.setPen(kInk);
    p.setFont(LabelFont(8.5));
    // Year is date / 10000 and day is date % 100, giving "2002 APR 15". The day is not
    // zero-padded.
    const QString label = QString("%1 %2 %3").arg(date / 10000).arg(kMonthNames[static_cast<size_t>(month - 1)]).arg(date % 100);
    p.drawText(QRectF(3, 3, 81, 13), Qt::AlignCenter, label);
    // Menu button.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(173, 4, 11, 11));
    p.setBrush(kInk);
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QRectF(175.5 + 2.5 * i, 8.8, 1.6, 1.6));

    // The three buttons.
    const std::array<std::pair<int, const char*>, 3> buttons{{{6, "MESSAGE"}, {66, "DIARY"}, {126, "SAVE"}}};
    p.setFont(LabelFont(7.5));
    for (const auto& [x, text] : buttons) {
        const QRectF r(x, 354, 56, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawRoundedRect(r, 7, 7);
        p.setPen(TextOn(colour));
        p.drawText(r, Qt::AlignCenter, text);
    }
    p.end();
    return image;
}

// yyyymm such as 200204. kept pairs a day of the month with a figure. Null figures are skipped,
// and days outside the month never match a cell.
QImage SiteArt::Diary(int yyyymm, const std::vector<std::pair<int, QImage>>& kept)
{
    constexpr int kScale = 2;
    constexpr int kWidth = 360, kHeight = 300;
    const int year = yyyymm / 100;
    const int month = yyyymm % 100;
    const QColor colour = MonthColour(month);
    QImage image(kWidth * kScale, kHeight * kScale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(kScale, kScale);

    // Month tabs across the top, the chosen one in front.
    for (int i = 0; i < 12; ++i) {
        // The chosen month sits in the sixth slot (i = 5). For April, i = 0 gives (3 + 0 - 5 + 24)
        // % 12 + 1 = 11, so the row runs Nov through Oct. The +24 keeps the sum non-negative.
        const int m = (month - 1 + i - 5 + 24) % 12 + 1;
        // Tabs are 27 wide at 28.5 steps. The chosen tab starts at y 2 instead of 6, so it stands
        // higher.
        const QRectF tab(8 + i * 28.5, m == month ? 2 : 6, 27, 20);
        p.setPen(Qt::NoPen);
        p.setBrush(MonthColour(m));
        p.drawRoundedRect(tab, 6, 6);
    }
    p.setPen(QPen(kInk, 1.5));
    p.setBrush(QColor(255, 252, 245));
    // The page is drawn after the tabs and from y 16, so it covers their lower parts and leaves
    // their tops showing.
    p.drawRoundedRect(QRectF(2, 16, kWidth - 4, kHeight - 18), 14, 14);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(12, 24, 110, 22), 11, 11);
    p.setPen(TextOn(colour));
    p.setFont(LabelFont(12));
    p.drawText(QRectF(12, 24, 110, 22), Qt::AlignCenter,
               QString("%1 %2").arg(year).arg(kMonthNames[static_cast<size_t>(month - 1)]));

    // 7 x 6 grid of days.
    constexpr double kLeft = 12, kTop = 54, kCellW = 48, kCellH = 39;
    static constexpr std::array<const char*, 7> kDays{{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"}};
    p.setFont(LabelFont(7));
    for (int c = 0; c < 7; ++c) {
        // The Sunday column heading is red.
        p.setPen(c == 0 ? QColor(200, 40, 40) : kInk);
        p.drawText(QRectF(kLeft + c * kCellW, kTop - 10, kCellW, 10), Qt::AlignCenter, kDays[static_cast<size_t>(c)]);
    }
    const int first = Weekday(year, month, 1);
    for (int d = 1; d <= DaysIn(year, month); ++d) {
        // Cells run row by row from the first weekday. April 2002 starts Monday (first = 1), so
        // day 30 is cell 30: row 4, column 2. The largest cell, 6 + 31 - 1 = 36, still falls in
        // row 5.
        const int cell = first + d - 1;
        const QRectF r(kLeft + (cell % 7) * kCellW + 1, kTop + (cell / 7) * kCellH + 1, kCellW - 2, kCellH - 2);
        p.setPen(QPen(QColor(226, 216, 200), 1));
        p.setBrush(Qt::white);
        p.drawRoundedRect(r, 6, 6);
        // Every entry for the day is drawn, so a later duplicate covers an earlier one.
        for (const auto& [day, figure] : kept) {
            if (day != d || figure.isNull())
                continue;
            // The upper part of the figure: face and shoulders fill the cell.
            const QRect source(0, 0, figure.width(), figure.height() * 45 / 100);
            const double h = r.height() - 2;
            // The width keeps the source's aspect: with a 37-unit cell, h is 35, and 35 × 186 /
            // 148 gives about 44.
            const double w = h * source.width() / source.height();
            // Centred and nudged 4 units right, and drawn before the day number so the number
            // stays on top.
            p.drawImage(QRectF(r.center().x() - w / 2 + 4, r.top() + 1, w, h), figure, source);
        }
        p.setPen(kInk);
        p.setFont(LabelFont(7));
        p.drawText(r.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::number(d));
    }
    p.end();
    return image;
}

// Designed on a 64-unit square and scaled by size / 64, so size 32 halves every coordinate.
QImage SiteArt::Icon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 204, 0));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 16, 16);
    // A fennec's face: big ears, round head, eyes and nose.
    const QColor fur(236, 196, 140), inner(255, 226, 214);
    // Both ears are triangles in one path. They are drawn before the head ellipse, which covers
    // their inner corners.
    QPainterPath ears;
    ears.moveTo(10, 8);
    ears.lineTo(27, 28);
    ears.lineTo(14, 36);
    ears.closeSubpath();
    ears.moveTo(54, 8);
    ears.lineTo(37, 28);
    ears.lineTo(50, 36);
    ears.closeSubpath();
    p.setBrush(fur);
    p.drawPath(ears);
    p.setBrush(fur);
    p.drawEllipse(QRectF(14, 22, 36, 32));
    p.setBrush(inner);
    p.drawEllipse(QRectF(22, 36, 20, 16));
    p.setBrush(kInk);
    p.drawEllipse(QRectF(23, 32, 5, 6));
    p.drawEllipse(QRectF(36, 32, 5, 6));
    p.drawEllipse(QRectF(29.5, 40, 5, 4));
    p.end();
    return image;
}

// The output is a 22-byte head followed by the PNG bytes unchanged. size only fills the width and
// height bytes.
std::string SiteArt::IcoFromPng(const std::string& png, int size)
{
    // Both writers emit little-endian bytes, low byte first.
    auto u16 = [](std::string& s, unsigned v) {
        s += static_cast<char>(v & 0xFF);
        s += static_cast<char>(v >> 8 & 0xFF);
    };
    auto u32 = [&](std::string& s, uint32_t v) {
        u16(s, v & 0xFFFF);
        u16(s, v >> 16);
    };
    std::string ico;
    u16(ico, 0);    // reserved
    u16(ico, 1);    // icon
    u16(ico, 1);    // one image
    // Sizes of 256 and above are stored as 0, which the ICO format reads as 256.
    ico += static_cast<char>(size >= 256 ? 0 : size);
    ico += static_cast<char>(size >= 256 ? 0 : size);
    ico += '\0';    // no palette
    ico += '\0';
    u16(ico, 1);    // planes
    u16(ico, 32);   // bits per pixel
    u32(ico, static_cast<uint32_t>(png.size()));
    // 6 bytes of file head plus one 16-byte image entry gives an offset of 22.
    u32(ico, 22);   // the PNG follows this 22-byte head
    return ico + png;
}

} // namespace service
