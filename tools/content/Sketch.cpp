/*
 * Records drawing elements in pixels and turns them into one SWF shape in twips. Blob, Ring, Oval
 * and Stroke append elements in drawing order and fix the winding of closed contours. Bounds
 * reports their extent for framing, and Build emits each element into its own style group through
 * SwfShapeBuilder. Mirrored, Flip and Shift prepare point lists for those calls.
 */
#include "Sketch.h"

#include "SwfShapeBuilder.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

using fnk::swf::SwfShapeBuilder;

int32_t Tw(double px) { return static_cast<int32_t>(std::lround(px * 20.0)); }

Pt Mid(const Pt& a, const Pt& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Twice the signed area; positive for clockwise order on screen (y down).
double SignedArea(const std::vector<Pt>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Pt& q = p[i];
        const Pt& r = p[(i + 1) % p.size()];
        // For (0,0), (10,0), (10,10), (0,10) the sum is 200, which is positive because this square
        // runs clockwise on screen.
        a += q.x * r.y - r.x * q.y;
    }
    return a;
}

// Emits one closed contour smoothed through the midpoints of its polygon.
void EmitClosed(SwfShapeBuilder& b, const std::vector<Pt>& p)
{
    const size_t n = p.size();
    // With a smooth first point, the contour starts at the midpoint of the last and first points.
    // The final curve ends there as well, so the contour closes exactly.
    const Pt start = p[0].sharp ? p[0] : Mid(p[n - 1], p[0]);
    b.MoveTo(Tw(start.x), Tw(start.y));
    // Each step draws the stretch from the current point towards the next:
    // a straight line out of a sharp point, a curve around a smooth one.
    for (size_t i = 0; i < n; ++i) {
        const Pt& cur = p[i];
        const Pt& next = p[(i + 1) % n];
        // Four smooth points make four curves, each bending around one point and meeting the next
        // curve at an edge midpoint.
        const Pt end = next.sharp ? next : Mid(cur, next);
        if (cur.sharp)
            b.LineTo(Tw(end.x), Tw(end.y));
        else
            b.CurveTo(Tw(cur.x), Tw(cur.y), Tw(end.x), Tw(end.y));
    }
}

} // namespace

void Sketch::Blob(std::vector<Pt> points, Rgba fill, Rgba line, double width)
{
    // Fewer than three points enclose nothing, so the call is ignored.
    if (points.size() < 3)
        return;
    Element e;
    e.type = Type::Closed;
    if (SignedArea(points) < 0)
        std::reverse(points.begin(), points.end());
    e.contours.push_back(std::move(points));
    e.fill = fill;
    e.line = line;
    e.width = width;
    m_elements.push_back(std::move(e));
}

void Sketch::Ring(std::vector<Pt> outer, std::vector<Pt> inner, Rgba fill, Rgba line, double width)
{
    if (outer.size() < 3 || inner.size() < 3)
        return;
    Element e;
    e.type = Type::Closed;
    if (SignedArea(outer) < 0)
        std::reverse(outer.begin(), outer.end());
    // The hole runs the other way, so its right side is outside the fill.
    if (SignedArea(inner) > 0)
        std::reverse(inner.begin(), inner.end());
    e.contours.push_back(std::move(outer));
    e.contours.push_back(std::move(inner));
    e.fill = fill;
    e.line = line;
    e.width = width;
    m_elements.push_back(std::move(e));
}

void Sketch::Oval(double cx, double cy, double rx, double ry, Rgba fill, Rgba line, double width)
{
    Element e;
    e.type = Type::Oval;
    e.cx = cx;
    e.cy = cy;
    e.rx = rx;
    e.ry = ry;
    e.fill = fill;
    e.line = line;
    e.width = width;
    m_elements.push_back(std::move(e));
}

void Sketch::Stroke(const std::vector<Pt>& points, Rgba line, double width)
{
    if (points.size() < 2)
        return;
    Element e;
    e.type = Type::Open;
    e.contours.push_back(points);
    e.line = line;
    e.width = width;
    m_elements.push_back(std::move(e));
}

void Sketch::Bounds(double& xMin, double& yMin, double& xMax, double& yMax) const
{
    xMin = yMin = 1e9;
    xMax = yMax = -1e9;
    auto add = [&](double x, double y, double pad) {
        xMin = std::min(xMin, x - pad);
        yMin = std::min(yMin, y - pad);
        xMax = std::max(xMax, x + pad);
        yMax = std::max(yMax, y + pad);
    };
    for (const auto& e : m_elements) {
        const double pad = e.width / 2;
        if (e.type == Type::Oval) {
            add(e.cx - e.rx, e.cy - e.ry, pad);
            add(e.cx + e.rx, e.cy + e.ry, pad);
            continue;
        }
        // Control points bound the smoothed curves: each curve stays inside the hull of its
        // control point and its end points, which are control points or midpoints between them.
        for (const auto& c : e.contours)
            for (const auto& p : c)
                add(p.x, p.y, pad);
    }
    // A sketch with no elements reports an empty box at the origin.
    if (xMin > xMax)
        xMin = yMin = xMax = yMax = 0;
}

fnk::swf::Shape Sketch::Build() const
{
    SwfShapeBuilder b;
    bool first = true;
    for (const auto& e : m_elements) {
        // A new style group before every element after the first makes later elements draw above
        // earlier ones.
        if (!first)
            b.NewStyleGroup();
        first = false;
        // Width 0, which Patch uses, gives line style 0, meaning no outline; a width of 1.5 px
        // gives 30 twips.
        const uint32_t line = e.width > 0 ? b.AddSolidLine(static_cast<uint16_t>(std::lround(e.width * 20)), e.line) : 0;
        if (e.type == Type::Open) {
            b.SetStyles(0, 0, line);
            const auto& p = e.contours.front();
            b.MoveTo(Tw(p[0].x), Tw(p[0].y));
            if (p.size() == 2) {
                b.LineTo(Tw(p[1].x), Tw(p[1].y));
                continue;
            }
            // Smooth through the inner points, ending exactly on the last.
            for (size_t i = 1; i + 1 < p.size(); ++i) {
                // For p0..p3 the stroke moves to p0, curves around p1 to the midpoint of p1 and
                // p2, then curves around p2 and ends on p3.
                const Pt end = (i + 2 == p.size()) ? p[i + 1] : Mid(p[i], p[i + 1]);
                b.CurveTo(Tw(p[i].x), Tw(p[i].y), Tw(end.x), Tw(end.y));
            }
            continue;
        }
        const uint32_t fill = b.AddSolidFill(e.fill);
        if (e.type == Type::Oval) {
            b.Ellipse(Tw(e.cx), Tw(e.cy), Tw(e.rx), Tw(e.ry), fill, line);
            continue;
        }
        b.SetStyles(0, fill, line);
        for (const auto& c : e.contours)
            EmitClosed(b, c);
    }
    return b.Build();
}

std::vector<Pt> Mirrored(const std::vector<Pt>& leftHalf)
{
    std::vector<Pt> out = leftHalf;
    // The centre points (first and last) are not repeated.
    for (size_t i = leftHalf.size(); i-- > 0;) {
        const Pt& p = leftHalf[i];
        // Points on the centre line are skipped so they are not doubled. A left half of (93,0),
        // (80,10), (93,40) gives those three points followed by (106,10).
        if (std::abs(p.x - kCentreX) < 1e-9)
            continue;
        out.push_back({2 * kCentreX - p.x, p.y, p.sharp});
    }
    return out;
}

std::vector<Pt> Flip(const std::vector<Pt>& points)
{
    std::vector<Pt> out;
    out.reserve(points.size());
    // Keeping the order reverses the winding; Blob and Ring correct it when the points are drawn.
    for (const auto& p : points)
        out.push_back({2 * kCentreX - p.x, p.y, p.sharp});
    return out;
}

std::vector<Pt> Shift(const std::vector<Pt>& points, double dx, double dy)
{
    std::vector<Pt> out;
    out.reserve(points.size());
    for (const auto& p : points)
        out.push_back({p.x + dx, p.y + dy, p.sharp});
    return out;
}

} // namespace content
