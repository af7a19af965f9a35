#pragma once
// Bitmap filters of display objects (SWF 8): what a PlaceObject3 filter
// list or a script's `filters` array holds, how the list is read from tag
// bytes, and how a filter changes the pixels of the layer an object was
// drawn into alone.
//
// Lengths (blur, distance) are in stage pixels; the renderer passes the
// canvas pixels per stage pixel as `scale`.

#include "SwfTypes.h"

#include <QImage>
#include <QMargins>

#include <array>
#include <cstdint>
#include <vector>

namespace fnk {
class ByteReader;
}

namespace fnk::swf {

enum class FilterKind : uint8_t {
    DropShadow = 0,
    Blur = 1,
    Glow = 2,
    Bevel = 3,
    GradientGlow = 4,
    Convolution = 5,
    ColorMatrix = 6,
    GradientBevel = 7,
};

/// Filters kept per object; a list may hold more, the rest are dropped.
constexpr size_t kMaxFiltersPerObject = 32;
/// Colours of a gradient glow or bevel (the format allows 255; more than
/// this many are read past and dropped).
constexpr size_t kMaxFilterGradientStops = 16;
/// Convolution matrices larger than this (columns or rows) are dropped.
constexpr int kMaxConvolutionSide = 15;
/// Blur passes applied at most (the quality).
constexpr int kMaxFilterPasses = 15;
/// Blur lengths and distances are held within these (stage pixels).
constexpr double kMaxFilterBlur = 255;
constexpr double kMaxFilterDistance = 4096;

/// What filters may cost a frame: sample operations (see FilterCost) in
/// canvases (a canvas-sized count). Past it, filters are left out.
constexpr double kFilterCanvasesPerFrame = 64;
/// Canvas pixels a filtered object's layer reaches past the area drawn on.
constexpr int kMaxFilterOverhang = 32;

struct SwfFilter {
    FilterKind kind = FilterKind::Blur;
    /// Drop shadow, glow: the colour; bevel: the shadow colour.
    Rgba color{0, 0, 0, 255};
    /// Bevel: the highlight colour.
    Rgba highlight{255, 255, 255, 255};
    double blurX = 4, blurY = 4;   ///< stage pixels
    double angle = 0.785398163;    ///< radians, clockwise from the x axis
    double distance = 4;           ///< stage pixels
    double strength = 1;
    bool inner = false;
    bool knockout = false;
    bool compositeSource = true;   ///< false: the object itself is not drawn (hideObject)
    bool onTop = false;            ///< bevels and gradient filters: the "full" type
    int passes = 1;                ///< blur passes (quality)
    /// Gradient glow and bevel: colours by ratio.
    std::vector<GradientStop> gradient;
    // Convolution
    int matrixX = 0, matrixY = 0;
    std::vector<float> matrix;
    float divisor = 1, bias = 0;
    Rgba defaultColor{0, 0, 0, 0};
    bool clamp = true;
    bool preserveAlpha = true;
    // Colour matrix: four rows of five (the fifth an offset in 0..255).
    std::array<float, 20> colorMatrix{1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};

    bool operator==(const SwfFilter&) const = default;
};

/// Reads a FILTERLIST. Filters past kMaxFiltersPerObject and ones whose
/// sizes exceed the bounds above are read past and dropped. False (with
/// `out` holding the filters read before it) when the bytes end inside the
/// list or a filter kind is unknown: what follows cannot be found then.
bool ReadFilterList(ByteReader& r, std::vector<SwfFilter>& out);

/// Appends a FILTERLIST of the filters (for writers and tests).
void AppendFilterList(std::vector<uint8_t>& out, const std::vector<SwfFilter>& filters);

/// Brings the fields into the ranges the renderer and the format accept
/// (non-finite numbers become the defaults).
void NormalizeFilter(SwfFilter& f);

/// How far past the object's ink the filter's output may reach, in canvas
/// pixels when a stage pixel covers `scale` of them.
QMargins FilterReach(const SwfFilter& f, double scale);

/// The work of applying the filter to a layer of `pixels` pixels, in
/// sample operations (what the renderer charges to its budget).
double FilterCost(const SwfFilter& f, double pixels);

/// Applies the filter to `layer` (premultiplied ARGB holding the object
/// drawn alone, with room for the reach around it), in place.
void ApplyFilter(QImage& layer, const SwfFilter& f, double scale);

} // namespace fnk::swf
