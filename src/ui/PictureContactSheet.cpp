/*
 * Draws every picture id of the library onto one image. Each bitmap is loaded and scaled down when
 * it is larger than a cell. The cells then flow left to right into rows of the fixed sheet width,
 * and each is labelled with its id and original size. Layout runs before any painting, so the
 * QImage is allocated at exactly the height the rows need.
 */
#include "PictureContactSheet.h"

#include "CImageBitmap.h"
#include "PictureIds.h"
#include "UiFonts.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

constexpr int kMargin = 16;
constexpr int kGap = 10;
constexpr int kLabelHeight = 16;

struct Cell {
    int id = 0;
    QImage picture;   ///< scaled to fit a cell
    // The size before any scaling; the label shows this size, not the displayed one.
    QSize original;
};

} // namespace

QImage PictureContactSheet::Render()
{
    std::vector<Cell> cells;
    for (int id : fnk::pictures::AllPictureIds()) {
        CImageBitmap b;
        b.LoadFromResource(id);
        QImage shown = b.Image();
        // Only pictures larger than a cell are scaled, keeping their aspect ratio. A 500×536 diary
        // page, for example, becomes about 205×220.
        if (shown.width() > kMaxCellWidth || shown.height() > kMaxCellHeight)
            shown = shown.scaled(kMaxCellWidth, kMaxCellHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        cells.push_back({id, shown, b.Size()});
    }

    // Flow the cells into rows.
    struct Placed {
        // Points into cells, which is not resized after this point, so the pointers stay valid
        // while painting.
        const Cell* cell;
        QPoint at;
    };
    std::vector<Placed> placed;
    // The first row starts 28 pixels below the margin, leaving room for the title line.
    int x = kMargin, y = kMargin + 28, rowHeight = 0;
    for (const Cell& c : cells) {
        // Narrow pictures still take at least 64 pixels, so their labels have room.
        const int w = std::max(c.picture.width(), 64);
        // A row wraps only when it already holds a cell. A single picture wider than the row is
        // therefore placed on its own row instead of leaving an empty row behind.
        if (x + w > kSheetWidth - kMargin && x > kMargin) {
            x = kMargin;
            // The next row starts below the tallest picture of this row, plus the label and the
            // gap.
            y += rowHeight + kLabelHeight + kGap;
            rowHeight = 0;
        }
        placed.push_back({&c, QPoint(x, y)});
        x += w + kGap;
        rowHeight = std::max(rowHeight, c.picture.height());
    }
    // The total height adds the last row's pictures, its labels and the bottom margin.
    const int height = y + rowHeight + kLabelHeight + kMargin;

    QImage sheet(kSheetWidth, height, QImage::Format_RGB32);
    sheet.fill(QColor(120, 120, 128));
    QPainter p(&sheet);
    QFont title = fnk::ui::DialogFont();
    title.setPixelSize(16);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRect(kMargin, kMargin - 4, kSheetWidth, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("VantrelleRes.rcc: %1 pictures").arg(cells.size()));
    QFont label = fnk::ui::DialogFont();
    label.setPixelSize(11);
    p.setFont(label);
    for (const Placed& pl : placed) {
        p.drawImage(pl.at, pl.cell->picture);
        const QString text = QStringLiteral("%1  %2×%3")
                                 .arg(pl.cell->id)
                                 .arg(pl.cell->original.width())
                                 .arg(pl.cell->original.height());
        p.setPen(QColor(255, 255, 210));
        p.drawText(QRect(pl.at.x(), pl.at.y() + pl.cell->picture.height() + 1, 200, kLabelHeight),
                   Qt::AlignLeft | Qt::AlignTop, text);
    }
    return sheet;
}
