#pragma once
// What a clip draws by script (the drawing API): filled regions and strokes
// in the clip's own space, in the order they were made, drawn below the
// clip's children.

#include "SwfTypes.h"

#include <QPainterPath>

#include <optional>
#include <vector>

namespace fnk::swf {

class SwfDrawing {
public:
    struct Part {
        std::optional<FillStyle> fill;  ///< set for a filled region
        QPainterPath path;
        std::optional<LineStyle> line;  ///< set for a stroke
    };

    void Clear();
    void BeginFill(Rgba color);
    void BeginGradient(uint8_t kind, const Gradient& g, const Matrix& m);
    void EndFill();
    void LineStyle(double widthTwips, Rgba color);
    void NoLine();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    void CurveTo(double cx, double cy, double x, double y);

    const std::vector<Part>& Parts() const { return m_parts; }
    /// The parts with the fill and stroke still open, as they show now.
    std::vector<Part> Current() const;
    bool Empty() const { return m_parts.empty() && !m_fill && m_stroke.isEmpty(); }
    /// Bounds in twips of everything drawn; false when nothing is.
    bool Bounds(Rect& out) const;

private:
    void FlushStroke();
    void CloseFill();

    std::vector<Part> m_parts;
    std::optional<FillStyle> m_fill;
    QPainterPath m_fillPath;
    std::optional<fnk::swf::LineStyle> m_line;
    QPainterPath m_stroke;
    double m_x = 0, m_y = 0;
    double m_fillStartX = 0, m_fillStartY = 0;
    size_t m_fillIndex = 0;
};

} // namespace fnk::swf
