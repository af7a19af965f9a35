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
    /// Where the shape can leave ink, in twips: the declared bounds united
    /// with the paths, lines widened by their width.
    QRectF ink;
    /// What drawing the shape costs, in twips of edge: the vertical extent
    /// of every fill edge (scan lines the edge crosses) and the length of
    /// every line edge (what a stroke outlines), plus the element count.
    double fillSpan = 0;
    double lineLength = 0;
    int64_t elements = 0;

    /// Sum of the vertical extents of a path's edges (through curve control
    /// points) and of their lengths (|dx| + |dy|).
    static void Measure(const QPainterPath& path, double* span, double* length);

    static ShapeGeometry Build(const Shape& shape);
};

} // namespace fnk::swf
