#pragma once
// A drawing in pixel coordinates of the 186 x 330 figure frame, turned into
// one SWF shape. Every element gets its own style group, so elements stack
// in the order they are drawn (a group's fills are drawn before its lines).
// Closed shapes are smoothed with quadratic curves through the midpoints of
// their control polygon, which gives the soft rounded look of the content.

#include "Palette.h"
#include "SwfTypes.h"

#include <vector>

namespace content {

/// A control point; sharp points keep a corner instead of being smoothed.
struct Pt {
    double x = 0;
    double y = 0;
    bool sharp = false;
};

/// The figure's vertical centre line.
inline constexpr double kCentreX = 93;
/// Outline width in pixels.
inline constexpr double kLineWidth = 1.5;

class Sketch {
public:
    /// A closed smooth shape through the control polygon.
    void Blob(std::vector<Pt> points, Rgba fill, Rgba line, double width = kLineWidth);
    /// A closed shape with an outline of the fill's soft darker colour.
    void Blob(const std::vector<Pt>& points, Rgba fill) { Blob(points, fill, Outline(fill)); }
    /// A closed shape with a hole (both contours smoothed).
    void Ring(std::vector<Pt> outer, std::vector<Pt> inner, Rgba fill, Rgba line, double width = kLineWidth);
    void Oval(double cx, double cy, double rx, double ry, Rgba fill, Rgba line, double width = kLineWidth);
    void Oval(double cx, double cy, double rx, double ry, Rgba fill) { Oval(cx, cy, rx, ry, fill, Outline(fill)); }
    /// An open smooth stroke through the points.
    void Stroke(const std::vector<Pt>& points, Rgba line, double width = kLineWidth);
    /// A filled shape without outline.
    void Patch(const std::vector<Pt>& points, Rgba fill) { Blob(points, fill, fill, 0); }

    bool Empty() const { return m_elements.empty(); }
    /// Bounds in pixels (control points and outlines included).
    void Bounds(double& xMin, double& yMin, double& xMax, double& yMax) const;
    /// The shape in twips.
    fnk::swf::Shape Build() const;

private:
    enum class Type { Closed, Open, Oval };
    struct Element {
        Type type = Type::Closed;
        std::vector<std::vector<Pt>> contours;
        Rgba fill;
        Rgba line;
        double width = 0;
        double cx = 0, cy = 0, rx = 0, ry = 0;
    };
    std::vector<Element> m_elements;
};

/// The full outline of a left/right symmetric shape from its left half,
/// given from the top centre down to the bottom centre (x <= kCentreX).
std::vector<Pt> Mirrored(const std::vector<Pt>& leftHalf);
/// Points mirrored across the centre line (same order).
std::vector<Pt> Flip(const std::vector<Pt>& points);
/// Points moved by (dx, dy).
std::vector<Pt> Shift(const std::vector<Pt>& points, double dx, double dy);

} // namespace content
