/*
 * Scans each row of the mask for runs of pixels that are not pure white and sets every run into
 * the region as a rectangle one pixel high.
 */
#include "ShapeRegion.h"

#include <vector>

namespace fnk::ui {

QRegion RegionOfNonWhite(const QImage& mask)
{
    if (mask.isNull())
        return {};
    const QImage image = mask.convertToFormat(QImage::Format_RGB32);
    std::vector<QRect> rects;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int x = 0;
        while (x < image.width()) {
            // Masking with 0xffffff drops the alpha byte, so only the colour counts: a row of
            // white, black, black, white gives one rectangle at x 1, width 2.
            while (x < image.width() && (line[x] & 0xffffff) == 0xffffff)
                ++x;
            const int start = x;
            while (x < image.width() && (line[x] & 0xffffff) != 0xffffff)
                ++x;
            if (x > start)
                rects.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

} // namespace fnk::ui
