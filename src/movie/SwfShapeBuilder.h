#pragma once
// Builds a Shape from drawing calls (styles, move, line, curve) for the
// SWF writer. Coordinates are twips; style indices returned are 1-based as
// in SWF, 0 meaning "no style".

#include "SwfTypes.h"

#include <utility>
#include <vector>

namespace fnk::swf {

class SwfShapeBuilder {
public:
    /// Adds a fill style to the current style group; returns its index.
    uint32_t AddFill(const FillStyle& fill);
    uint32_t AddSolidFill(Rgba color);
    /// Adds a line style to the current style group; returns its index.
    uint32_t AddLine(const LineStyle& line);
    uint32_t AddSolidLine(uint16_t widthTwips, Rgba color);
    /// Starts a fresh style group; later style indices refer to it.
    void NewStyleGroup();

    /// Selects styles for the following edges (fill0 = left, fill1 = right).
    void SetStyles(uint32_t fill0, uint32_t fill1, uint32_t line);
    void MoveTo(int32_t x, int32_t y);
    void LineTo(int32_t x, int32_t y);
    void CurveTo(int32_t cx, int32_t cy, int32_t x, int32_t y);

    /// A closed polygon filled with `fill` (on its right side, clockwise in
    /// screen space) and outlined with `line`.
    void Polygon(const std::vector<std::pair<int32_t, int32_t>>& points, uint32_t fill, uint32_t line);
    void Rectangle(const Rect& r, uint32_t fill, uint32_t line);
    /// An ellipse of eight quadratic curves.
    void Ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint32_t fill, uint32_t line);

    /// The finished shape with bounds covering points and half line widths.
    Shape Build() const;

private:
    ShapeRecord& StyleRecord();
    void Extend(int32_t x, int32_t y);

    Shape m_shape{{}, {StyleGroup{}}, {}};
    int32_t m_x = 0, m_y = 0;
    bool m_any = false;
    Rect m_bounds;
};

} // namespace fnk::swf
