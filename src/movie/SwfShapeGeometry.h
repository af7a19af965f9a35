#pragma once
// Turns shape records into drawable paths. SWF edges carry a fill on each
// side (fill0 left, fill1 right); each fill style's edges, the fill0 ones
// reversed, are chained end to start into closed contours. Line styles keep
// their edges in order as polylines.

#include "SwfTypes.h"

#include <QPainterPath>

#include <vector>

namespace fnk::swf {

struct FillPath {
    FillStyle style;
    QPainterPath path;
};

struct LinePath {
    LineStyle style;
    QPainterPath path;
};

/// The fills and then the lines of one style group, drawn in that order.
struct ShapeLayer {
    std::vector<FillPath> fills;
    std::vector<LinePath> lines;
};

struct ShapeGeometry {
    Rect bounds;
    std::vector<ShapeLayer> layers;

    static ShapeGeometry Build(const Shape& shape);
};

} // namespace fnk::swf
