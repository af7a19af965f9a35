/*
 * Accumulates fill and line styles and shape records into a Shape, keeping a box around every
 * point passed in, control points included. Style selections and moves go through StyleRecord, so
 * consecutive ones merge into one style record until an edge record is appended. A new style group
 * always gets a record of its own. Build copies the shape and widens the box by half the widest
 * line, so drawing can go on after it.
 */
#include "SwfShapeBuilder.h"

#include <algorithm>
#include <cmath>

namespace fnk::swf {

// Returns the count after the push, which is the new style's 1-based index: the first fill of a
// group is 1. m_shape starts with one group, so back() always exists.
uint32_t SwfShapeBuilder::AddFill(const FillStyle& fill)
{
    m_shape.groups.back().fills.push_back(fill);
    return static_cast<uint32_t>(m_shape.groups.back().fills.size());
}

uint32_t SwfShapeBuilder::AddSolidFill(Rgba color)
{
    FillStyle f;
    f.color = color;
    return AddFill(f);
}

uint32_t SwfShapeBuilder::AddLine(const LineStyle& line)
{
    m_shape.groups.back().lines.push_back(line);
    return static_cast<uint32_t>(m_shape.groups.back().lines.size());
}

uint32_t SwfShapeBuilder::AddSolidLine(uint16_t widthTwips, Rgba color)
{
    LineStyle l;
    l.width = widthTwips;
    l.color = color;
    return AddLine(l);
}

void SwfShapeBuilder::NewStyleGroup()
{
    m_shape.groups.push_back({});
    // A record of its own: indices set earlier refer to the old group.
    m_shape.records.push_back({});
    ShapeRecord& r = m_shape.records.back();
    // Index of the group just added; the first call gives 1, since group 0 exists from
    // construction.
    r.newGroup = static_cast<int>(m_shape.groups.size() - 1);
}

// Reuses the last record only when it is a style record that starts no group, so SetStyles
// followed by MoveTo yields one record; after any edge a fresh record is pushed.
ShapeRecord& SwfShapeBuilder::StyleRecord()
{
    // A record that brings a new style group stays on its own, as written.
    if (m_shape.records.empty() || m_shape.records.back().kind != ShapeRecord::Kind::Style ||
        m_shape.records.back().newGroup >= 0)
        m_shape.records.push_back({});
    return m_shape.records.back();
}

void SwfShapeBuilder::SetStyles(uint32_t fill0, uint32_t fill1, uint32_t line)
{
    ShapeRecord& r = StyleRecord();
    r.hasFill0 = r.hasFill1 = r.hasLine = true;
    r.fill0 = fill0;
    r.fill1 = fill1;
    r.line = line;
}

void SwfShapeBuilder::Extend(int32_t x, int32_t y)
{
    // The first point makes a zero-size box at that point; every later point only grows it.
    if (!m_any) {
        m_bounds = {x, x, y, y};
        m_any = true;
        return;
    }
    m_bounds.xMin = std::min(m_bounds.xMin, x);
    m_bounds.xMax = std::max(m_bounds.xMax, x);
    m_bounds.yMin = std::min(m_bounds.yMin, y);
    m_bounds.yMax = std::max(m_bounds.yMax, y);
}

void SwfShapeBuilder::MoveTo(int32_t x, int32_t y)
{
    ShapeRecord& r = StyleRecord();
    r.hasMove = true;
    r.x = x;
    r.y = y;
    m_x = x;
    m_y = y;
    Extend(x, y);
}

void SwfShapeBuilder::LineTo(int32_t x, int32_t y)
{
    ShapeRecord r;
    r.kind = ShapeRecord::Kind::Line;
    r.x = x;
    r.y = y;
    m_shape.records.push_back(r);
    m_x = x;
    m_y = y;
    Extend(x, y);
}

void SwfShapeBuilder::CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y)
{
    ShapeRecord r;
    r.kind = ShapeRecord::Kind::Curve;
    r.cx = cx;
    r.cy = cy;
    r.x = x;
    r.y = y;
    m_shape.records.push_back(r);
    m_x = x;
    m_y = y;
    // The control point counts too, so the box covers the whole curve, which lies inside the
    // triangle of its three points.
    Extend(cx, cy);
    Extend(x, y);
}

void SwfShapeBuilder::Polygon(const std::vector<std::pair<int32_t, int32_t>>& points, uint32_t fill, uint32_t line)
{
    // An empty list sets no styles and adds no records.
    if (points.empty())
        return;
    // The fill goes on the right (fill1) side, matching a clockwise point order.
    SetStyles(0, fill, line);
    MoveTo(points[0].first, points[0].second);
    for (size_t i = 1; i < points.size(); ++i)
        LineTo(points[i].first, points[i].second);
    // The closing edge back to the first point is always added; a list that already repeats its
    // first point gets a zero-length edge.
    LineTo(points[0].first, points[0].second);
}

void SwfShapeBuilder::Rectangle(const Rect& r, uint32_t fill, uint32_t line)
{
    Polygon({{r.xMin, r.yMin}, {r.xMax, r.yMin}, {r.xMax, r.yMax}, {r.xMin, r.yMax}}, fill, line);
}

void SwfShapeBuilder::Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t fill, uint32_t line)
{
    SetStyles(0, fill, line);
    constexpr double kPi = 3.14159265358979323846;
    const double step = kPi / 4;
    // Each of the eight arcs spans 45 degrees; its control point lies on the mid-angle ray at r /
    // cos(22.5°), where the tangents at both ends meet. For rx = 1000 it is about 1082 twips from
    // the centre.
    const double k = 1.0 / std::cos(step / 2);
    MoveTo(cx + rx, cy);
    // Angles grow from the positive x axis; with y pointing down on screen the path runs
    // clockwise, so fill1 is inside.
    for (int i = 0; i < 8; ++i) {
        double mid = step * i + step / 2, end = step * (i + 1);
        auto ix = [&](double v) { return static_cast<int32_t>(std::lround(v)); };
        CurveTo(ix(cx + rx * k * std::cos(mid)), ix(cy + ry * k * std::sin(mid)),
                ix(cx + rx * std::cos(end)), ix(cy + ry * std::sin(end)));
    }
}

Shape SwfShapeBuilder::Build() const
{
    Shape s = m_shape;
    int maxWidth = 0;
    for (const auto& g : s.groups)
        for (const auto& l : g.lines)
            maxWidth = std::max<int>(maxWidth, l.width);
    s.bounds = m_bounds;
    // Integer halving: a 25-twip line widens each side by 12.
    s.bounds.xMin -= maxWidth / 2;
    s.bounds.yMin -= maxWidth / 2;
    s.bounds.xMax += maxWidth / 2;
    s.bounds.yMax += maxWidth / 2;
    return s;
}

} // namespace fnk::swf
