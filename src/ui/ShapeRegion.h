#pragma once
// The region of a mask picture's non-white pixels, as rows of rectangles.

#include <QImage>
#include <QRegion>

namespace fnk::ui {

QRegion RegionOfNonWhite(const QImage& mask);

} // namespace fnk::ui
