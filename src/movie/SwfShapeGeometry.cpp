/*
 * Turns a Shape's records into per-group fill and line paths and measures what drawing them costs.
 * Build replays the records, keeping the current group, the three selected style indices and the
 * pen. Each edge is filed unchanged under its fill1 style, reversed under its fill0 style and
 * unchanged under its line style. ChainFill links each fill's edges end to start into closed
 * odd-even contours. Each line style's edges become one path, with a move wherever an edge does
 * not start where the last one ended. Last, the ink rectangle, element count, fill span and line
 * length are summed over the paths.
 */
#include "SwfShapeGeometry.h"

#include <cmath>
#include <unordered_map>

namespace fnk::swf {

namespace {

struct Edge {
    // Start, control and end points in twips; cx and cy are only read when curved is true.
    int32_t x0, y0, cx, cy, x1, y1;
    bool curved;
    Edge Reversed() const { return {x1, y1, cx, cy, x0, y0, curved}; }
};

// Packs x into the high and y into the low 32 bits, so distinct points always give distinct keys.
uint64_t Key(int32_t x, int32_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }

// Expects the path's current point to be the edge's start; only the control and end points are
// added.
void AppendEdge(QPainterPath& p, const Edge& e)
{
    if (e.curved)
        p.quadTo(e.cx, e.cy, e.x1, e.y1);
    else
        p.lineTo(e.x1, e.y1);
}

/// Chains the edges of one fill into closed contours.
QPainterPath ChainFill(const std::vector<Edge>& edges)
{
    QPainterPath path;
    // Odd-even: where contours overlap or nest, the covered area alternates between filled and
    // empty.
    path.setFillRule(Qt::OddEvenFill);
    std::unordered_multimap<uint64_t, size_t> byStart;
    byStart.reserve(edges.size());
    for (size_t i = 0; i < edges.size(); ++i)
        byStart.emplace(Key(edges[i].x0, edges[i].y0), i);
    std::vector<bool> used(edges.size(), false);
    // Marks an edge used and removes its index from byStart, so a later search never returns it;
    // this also bounds the inner loop, since each step consumes a new edge.
    auto take = [&](size_t i) {
        used[i] = true;
        auto range = byStart.equal_range(Key(edges[i].x0, edges[i].y0));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == i) {
                byStart.erase(it);
                break;
            }
    };
    for (size_t i = 0; i < edges.size(); ++i) {
        if (used[i])
            continue;
        const int32_t sx = edges[i].x0, sy = edges[i].y0;
        path.moveTo(sx, sy);
        size_t cur = i;
        take(cur);
        AppendEdge(path, edges[cur]);
        // Follows edges until the pen is back at the contour's start or no unused edge begins
        // where the current one ends.
        while (!(edges[cur].x1 == sx && edges[cur].y1 == sy)) {
            size_t next = SIZE_MAX;
            // The edge that follows in the file is the usual continuation.
            if (cur + 1 < edges.size() && !used[cur + 1] && edges[cur + 1].x0 == edges[cur].x1 &&
                edges[cur + 1].y0 == edges[cur].y1) {
                next = cur + 1;
            } else {
                // Any unused edge starting at this point; when there are several, the multimap
                // yields one of them.
                auto it = byStart.find(Key(edges[cur].x1, edges[cur].y1));
                if (it != byStart.end())
                    next = it->second;
            }
            if (next == SIZE_MAX)
                break;  // an open contour: closing it is what players do
            cur = next;
            take(cur);
            AppendEdge(path, edges[cur]);
        }
        path.closeSubpath();
    }
    return path;
}

} // namespace

// Sums over consecutive elements, skipping each move: for a line from (0,0) to (30,40), span is 40
// and length 70. Curve control elements count as points too.
void ShapeGeometry::Measure(const QPainterPath& path, double* span, double* length)
{
    *span = 0;
    *length = 0;
    QPointF last;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!e.isMoveTo()) {
            *span += std::fabs(e.y - last.y());
            *length += std::fabs(e.x - last.x()) + std::fabs(e.y - last.y());
        }
        last = QPointF(e.x, e.y);
    }
}

ShapeGeometry ShapeGeometry::Build(const Shape& shape)
{
    ShapeGeometry g;
    g.bounds = shape.bounds;
    // With no groups there are no layers and ink stays an empty rectangle.
    if (shape.groups.empty())
        return g;
    // Edges per group, per style (index 0 unused).
    std::vector<std::vector<std::vector<Edge>>> fillEdges(shape.groups.size());
    std::vector<std::vector<std::vector<Edge>>> lineEdges(shape.groups.size());
    for (size_t i = 0; i < shape.groups.size(); ++i) {
        // One slot more than there are styles, so a 1-based style index addresses its slot
        // directly and slot 0 stays empty.
        fillEdges[i].resize(shape.groups[i].fills.size() + 1);
        lineEdges[i].resize(shape.groups[i].lines.size() + 1);
    }
    size_t group = 0;
    uint32_t fill0 = 0, fill1 = 0, line = 0;
    int32_t x = 0, y = 0;
    for (const ShapeRecord& r : shape.records) {
        if (r.kind == ShapeRecord::Kind::Style) {
            // A group index out of range leaves the group and styles as they were, though the
            // record's move and style fields still apply. Entering a valid group clears the three
            // styles before this record's own fields are applied.
            if (r.newGroup >= 0 && size_t(r.newGroup) < shape.groups.size()) {
                group = size_t(r.newGroup);
                fill0 = fill1 = line = 0;
            }
            if (r.hasMove) {
                x = r.x;
                y = r.y;
            }
            if (r.hasFill0)
                fill0 = r.fill0;
            if (r.hasFill1)
                fill1 = r.fill1;
            if (r.hasLine)
                line = r.line;
            continue;
        }
        // Edges start at the pen, which each edge then moves to its own end.
        Edge e{x, y, r.cx, r.cy, r.x, r.y, r.kind == ShapeRecord::Kind::Curve};
        x = r.x;
        y = r.y;
        auto& fills = fillEdges[group];
        // Indices past the style array name no style and draw nothing.
        if (fill0 && fill0 < fills.size())
            fills[fill0].push_back(e.Reversed());
        if (fill1 && fill1 < fills.size())
            fills[fill1].push_back(e);
        if (line && line < lineEdges[group].size())
            lineEdges[group][line].push_back(e);
    }
    for (size_t gi = 0; gi < shape.groups.size(); ++gi) {
        ShapeLayer layer;
        for (size_t f = 1; f < fillEdges[gi].size(); ++f) {
            if (fillEdges[gi][f].empty())
                continue;
            // Slot f holds style f, stored at f - 1 in the group's array.
            layer.fills.push_back({shape.groups[gi].fills[f - 1], ChainFill(fillEdges[gi][f])});
        }
        for (size_t l = 1; l < lineEdges[gi].size(); ++l) {
            const auto& edges = lineEdges[gi][l];
            if (edges.empty())
                continue;
            QPainterPath p;
            bool first = true;
            int32_t px = 0, py = 0;
            for (const Edge& e : edges) {
                // Consecutive edges that join stay one subpath; a gap starts a new one, and line
                // paths are never closed.
                if (first || e.x0 != px || e.y0 != py)
                    p.moveTo(e.x0, e.y0);
                AppendEdge(p, e);
                px = e.x1;
                py = e.y1;
                first = false;
            }
            layer.lines.push_back({shape.groups[gi].lines[l - 1], p});
        }
        // Groups with nothing drawn add no layer, so layers may be fewer than groups and their
        // positions need not match group indices.
        if (!layer.fills.empty() || !layer.lines.empty())
            g.layers.push_back(std::move(layer));
    }
    g.ink = QRectF(g.bounds.xMin, g.bounds.yMin, double(g.bounds.xMax) - g.bounds.xMin,
                   double(g.bounds.yMax) - g.bounds.yMin);
    for (const ShapeLayer& layer : g.layers) {
        for (const FillPath& f : layer.fills) {
            g.ink = g.ink.united(f.path.boundingRect());
            g.elements += f.path.elementCount();
            double span = 0, length = 0;
            Measure(f.path, &span, &length);
            // Only fills add to fillSpan and only lines to lineLength; both add to elements.
            g.fillSpan += span;
        }
        for (const LinePath& l : layer.lines) {
            // A line can leave ink half its width past its path, plus 20 twips more: a 40-twip
            // line widens its box by 40 on every side.
            const double half = l.style.width / 2.0 + 20;
            g.ink = g.ink.united(l.path.boundingRect().adjusted(-half, -half, half, half));
            g.elements += l.path.elementCount();
            double span = 0, length = 0;
            Measure(l.path, &span, &length);
            g.lineLength += length;
        }
    }
    return g;
}

} // namespace fnk::swf
