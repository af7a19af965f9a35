#pragma once
// Plain value types of SWF content: colours, matrices, colour transforms,
// styles and shape records as the reader produces them and the writer and
// renderer consume them. Coordinates are in twips (1/20 pixel).

#include "swf/SwfRect.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fnk::swf {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

/// x' = a·x + c·y + tx, y' = b·x + d·y + ty (SWF MATRIX: a=ScaleX, b=RotateSkew0,
/// c=RotateSkew1, d=ScaleY).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    bool operator==(const Matrix&) const = default;
    /// this ∘ inner: applies inner first, then this.
    Matrix Then(const Matrix& outer) const;
    static Matrix Translate(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix Scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
};

/// result = clamp(channel · mult + add) per channel; mult 1.0 means unchanged.
struct ColorTransform {
    double rMul = 1, gMul = 1, bMul = 1, aMul = 1;
    double rAdd = 0, gAdd = 0, bAdd = 0, aAdd = 0;
    bool operator==(const ColorTransform&) const = default;
    bool IsIdentity() const { return *this == ColorTransform{}; }
    Rgba Apply(Rgba c) const;
    /// The transform that applies inner first, then this.
    ColorTransform Compose(const ColorTransform& inner) const;
};

struct GradientStop {
    uint8_t ratio = 0;
    Rgba color;
    bool operator==(const GradientStop&) const = default;
};

struct Gradient {
    uint8_t spread = 0;         ///< 0 pad, 1 reflect, 2 repeat
    uint8_t interpolation = 0;  ///< 0 normal RGB, 1 linear RGB
    double focal = 0;           ///< focal point of a focal gradient, -1..1
    std::vector<GradientStop> stops;
    bool operator==(const Gradient&) const = default;
};

struct FillStyle {
    uint8_t kind = 0;  ///< FillKind value
    Rgba color;
    Matrix matrix;     ///< gradient square or bitmap pixels → shape space
    Gradient gradient;
    uint16_t bitmapId = 0;
    bool operator==(const FillStyle&) const = default;
};

struct LineStyle {
    uint16_t width = 20;  ///< twips
    Rgba color;
    uint8_t startCap = 0;  ///< 0 round, 1 none, 2 square
    uint8_t endCap = 0;
    uint8_t join = 0;      ///< 0 round, 1 bevel, 2 miter
    double miterLimit = 3;
    bool noHScale = false, noVScale = false, noClose = false;
    bool hasFill = false;
    FillStyle fill;
    bool operator==(const LineStyle&) const = default;
};

/// One set of styles; a shape starts with one and each "new styles" record
/// adds another, whose indices then apply.
struct StyleGroup {
    std::vector<FillStyle> fills;
    std::vector<LineStyle> lines;
    bool operator==(const StyleGroup&) const = default;
};

/// A shape record with absolute coordinates.
struct ShapeRecord {
    enum class Kind : uint8_t { Style, Line, Curve };
    Kind kind = Kind::Style;
    // Style change
    bool hasMove = false, hasFill0 = false, hasFill1 = false, hasLine = false;
    int newGroup = -1;      ///< index of the style group this record switches to
    uint32_t fill0 = 0, fill1 = 0, line = 0;  ///< 1-based, 0 = none
    // Move target, or edge end point (anchor)
    int32_t x = 0, y = 0;
    // Control point of a curve
    int32_t cx = 0, cy = 0;
    bool operator==(const ShapeRecord&) const = default;
};

struct Shape {
    Rect bounds;
    std::vector<StyleGroup> groups;  ///< groups[0] is the initial style set
    std::vector<ShapeRecord> records;
    bool operator==(const Shape&) const = default;
};

} // namespace fnk::swf
