#pragma once
// What a clip draws by script (the drawing API): filled regions and strokes
// in the clip's own space, in the order they were made, drawn below the
// clip's children.

#include "SwfTypes.h"

#include <QImage>
#include <QPainterPath>

#include <memory>

#include <optional>
#include <vector>

namespace fnk::swf {

class SwfDrawing {
public:
    struct Part {
        std::optional<FillStyle> fill;  ///< set for a filled region
        QPainterPath path;
        std::optional<LineStyle> line;  ///< set for a stroke
        /// A fill with a script's bitmap: its pixels, shared with the script's bitmap object.
        std::shared_ptr<const QImage> bitmap;
        bool repeat = true, smooth = false;
    };

    void Clear();
    void BeginFill(Rgba color);
    void BeginGradient(uint8_t kind, const Gradient& g, const Matrix& m);
    /// A fill with a script's bitmap; `m` maps its pixels to the clip's twips.
    void BeginBitmap(std::shared_ptr<const QImage> image, const Matrix& m, bool repeat, bool smooth);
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
    std::shared_ptr<const QImage> m_fillBitmap;
    bool m_fillRepeat = true, m_fillSmooth = false;
    QPainterPath m_fillPath;
    std::optional<fnk::swf::LineStyle> m_line;
    QPainterPath m_stroke;
    double m_x = 0, m_y = 0;
    double m_fillStartX = 0, m_fillStartY = 0;
    size_t m_fillIndex = 0;
};

} // namespace fnk::swf
