#pragma once
// Parses the shape structures of SWF: styles, shape records (DefineShape 1
// to 4, font glyphs) and morph shapes, and interpolates a morph at a ratio.
// Every count is checked against the bytes present before anything grows.

#include "ByteReader.h"
#include "SwfTypes.h"

#include <cstdint>
#include <span>

namespace fnk::swf {

/// A DefineMorphShape (1 or 2): paired styles and the start and end edges.
struct MorphShape {
    Rect startBounds, endBounds;
    StyleGroup startStyles, endStyles;
    std::vector<ShapeRecord> startRecords, endRecords;
};

class SwfShapeParser {
public:
    /// DefineShape/2/3/4 body after the character id. Throws SwfParseError
    /// with `baseOffset` added to offsets.
    static Shape ParseDefineShape(ByteReader& r, int shapeVersion);
    /// A glyph: a SHAPE without styles (fill style 1 is the glyph's ink).
    static Shape ParseGlyph(std::span<const uint8_t> bytes);
    /// DefineMorphShape body after the character id (version 1 or 2).
    static MorphShape ParseMorphShape(ByteReader& r, int morphVersion);
    /// The morph at ratio t (0 = start, 1 = end) as an ordinary shape.
    static Shape MorphAt(const MorphShape& m, double t);
};

} // namespace fnk::swf
