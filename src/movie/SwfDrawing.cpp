/*
 * Records the drawing API as a list of parts, each one a filled region or a stroke. The pen
 * position m_x/m_y is shared by the open stroke path and, while a fill is open, by the open fill
 * path; every move and segment goes to both. Changing the line style flushes the open stroke into
 * a part. Ending or replacing a fill flushes the stroke and then inserts the fill at the index
 * noted when it began, so the fill lies under the strokes drawn while it was open. Non-finite
 * points are ignored, and past the part and element caps commands are dropped without error.
 */
#include "SwfDrawing.h"

#include "SwfConstants.h"

#include <cmath>

namespace fnk::swf {

namespace {
/// Segments one clip may draw by script.
constexpr size_t kMaxDrawingParts = 20000;
constexpr int kMaxPathElements = 200000;

bool Finite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }
} // namespace

void SwfDrawing::Clear()
{
    m_parts.clear();
    m_fill.reset();
    m_fillBitmap.reset();
    m_fillPath = {};
    m_line.reset();
    m_stroke = {};
    m_x = m_y = 0;
}

void SwfDrawing::FlushStroke()
{
    // A stroke becomes a part only while a line style is set and its path is not empty; at
    // kMaxDrawingParts it is discarded. The new stroke restarts at the pen, so the next LineTo
    // continues from there.
    if (m_line && !m_stroke.isEmpty() && m_parts.size() < kMaxDrawingParts)
        m_parts.push_back({std::nullopt, m_stroke, m_line, nullptr, true, false});
    m_stroke = {};
    m_stroke.moveTo(m_x, m_y);
}

void SwfDrawing::CloseFill()
{
    if (!m_fill)
        return;
    if (!m_fillPath.isEmpty()) {
        // Closing the subpath joins the last point back to the start of its subpath, so an
        // unclosed outline still fills.
        m_fillPath.closeSubpath();
        if (m_parts.size() < kMaxDrawingParts) {
            // The fill goes below the strokes drawn while it was open.
            Part p{m_fill, m_fillPath, std::nullopt, m_fillBitmap, m_fillRepeat, m_fillSmooth};
            p.path.setFillRule(Qt::OddEvenFill);
            // Example: a fill begun with 3 parts, followed by 2 strokes, is inserted at index 3,
            // below both strokes. The index is clamped to the list size.
            m_parts.insert(m_parts.begin() + long(std::min(m_fillIndex, m_parts.size())), p);
        }
    }
    m_fill.reset();
    m_fillBitmap.reset();
    m_fillPath = {};
}

void SwfDrawing::BeginBitmap(std::shared_ptr<const QImage> image, const Matrix& m, bool repeat, bool smooth)
{
    FillStyle f;
    f.kind = static_cast<uint8_t>(repeat ? FillKind::RepeatingBitmap : FillKind::ClippedBitmap);
    f.matrix = m;
    // Any fill still open is closed with its own style before m_fill is replaced, because
    // CloseFill reads m_fill.
    EndFill();
    FlushStroke();
    m_fill = f;
    m_fillBitmap = std::move(image);
    m_fillRepeat = repeat;
    m_fillSmooth = smooth;
    // Parts made from here on lie above this fill once it closes.
    m_fillIndex = m_parts.size();
    m_fillPath = {};
    m_fillPath.moveTo(m_x, m_y);
    m_fillStartX = m_x, m_fillStartY = m_y;
}

void SwfDrawing::BeginFill(Rgba color)
{
    FillStyle f;
    f.kind = static_cast<uint8_t>(FillKind::Solid);
    f.color = color;
    EndFill();
    FlushStroke();
    m_fill = f;
    m_fillIndex = m_parts.size();
    m_fillPath = {};
    m_fillPath.moveTo(m_x, m_y);
    m_fillStartX = m_x, m_fillStartY = m_y;
}

void SwfDrawing::BeginGradient(uint8_t kind, const Gradient& g, const Matrix& m)
{
    FillStyle f;
    f.kind = kind;
    f.gradient = g;
    f.matrix = m;
    EndFill();
    FlushStroke();
    m_fill = f;
    m_fillIndex = m_parts.size();
    m_fillPath = {};
    m_fillPath.moveTo(m_x, m_y);
    m_fillStartX = m_x, m_fillStartY = m_y;
}

void SwfDrawing::EndFill()
{
    FlushStroke();
    CloseFill();
}

void SwfDrawing::LineStyle(double widthTwips, Rgba color)
{
    FlushStroke();
    fnk::swf::LineStyle l;
    // Widths are whole twips in 0..65535: 100000 becomes 65535, and a negative width becomes 0.
    l.width = static_cast<uint16_t>(std::clamp(widthTwips, 0.0, 65535.0));
    l.color = color;
    m_line = l;
}

void SwfDrawing::NoLine()
{
    FlushStroke();
    m_line.reset();
}

void SwfDrawing::MoveTo(double x, double y)
{
    if (!Finite(x, y))
        return;
    m_x = x, m_y = y;
    // Past the element cap the moveTo is dropped, but the pen still moves.
    if (m_stroke.elementCount() < kMaxPathElements)
        m_stroke.moveTo(x, y);
    if (m_fill && m_fillPath.elementCount() < kMaxPathElements)
        m_fillPath.moveTo(x, y);
}

void SwfDrawing::LineTo(double x, double y)
{
    if (!Finite(x, y))
        return;
    // After Clear the stroke path is empty, so it must first be started at the pen.
    if (m_stroke.elementCount() == 0)
        m_stroke.moveTo(m_x, m_y);
    if (m_stroke.elementCount() < kMaxPathElements)
        m_stroke.lineTo(x, y);
    if (m_fill && m_fillPath.elementCount() < kMaxPathElements)
        m_fillPath.lineTo(x, y);
    m_x = x, m_y = y;
}

void SwfDrawing::CurveTo(double cx, double cy, double x, double y)
{
    if (!Finite(cx, cy) || !Finite(x, y))
        return;
    if (m_stroke.elementCount() == 0)
        m_stroke.moveTo(m_x, m_y);
    if (m_stroke.elementCount() < kMaxPathElements)
        m_stroke.quadTo(cx, cy, x, y);
    if (m_fill && m_fillPath.elementCount() < kMaxPathElements)
        m_fillPath.quadTo(cx, cy, x, y);
    m_x = x, m_y = y;
}

std::vector<SwfDrawing::Part> SwfDrawing::Current() const
{
    // This works on a copy: the open fill and stroke are shown as closed would place them, but the
    // state is left unchanged.
    std::vector<Part> out = m_parts;
    if (m_fill && !m_fillPath.isEmpty()) {
        Part p{m_fill, m_fillPath, std::nullopt, m_fillBitmap, m_fillRepeat, m_fillSmooth};
        p.path.closeSubpath();
        p.path.setFillRule(Qt::OddEvenFill);
        out.insert(out.begin() + long(std::min(m_fillIndex, out.size())), p);
    }
    // A stroke holding only its starting moveTo has nothing to draw.
    if (m_line && m_stroke.elementCount() > 1)
        out.push_back({std::nullopt, m_stroke, m_line, nullptr, true, false});
    return out;
}

bool SwfDrawing::Bounds(Rect& out) const
{
    QRectF r;
    bool any = false;
    auto add = [&](const QPainterPath& p, double pad) {
        if (p.isEmpty())
            return;
        // controlPointRect includes curve control points, so a curve's box can exceed the curve
        // itself. Strokes are padded by half their width.
        QRectF b = p.controlPointRect().adjusted(-pad, -pad, pad, pad);
        r = any ? r.united(b) : b;
        any = true;
    };
    for (const Part& p : m_parts)
        add(p.path, p.line ? p.line->width / 2.0 : 0);
    if (m_fill)
        add(m_fillPath, 0);
    if (m_line)
        add(m_stroke, m_line->width / 2.0);
    if (!any)
        return false;
    // Rounded outward to whole twips, in the order left, right, top, bottom.
    out = {int32_t(std::floor(r.left())), int32_t(std::ceil(r.right())), int32_t(std::floor(r.top())),
           int32_t(std::ceil(r.bottom()))};
    return true;
}

} // namespace fnk::swf
