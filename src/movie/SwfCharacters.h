#pragma once
// The characters of a movie's dictionary after parsing, and the timelines
// (the movie's and each sprite's) as lists of frame commands.

#include "SwfBitmapDecoder.h"
#include "SwfShapeGeometry.h"
#include "SwfShapeParser.h"
#include "SwfTypes.h"

#include <QImage>
#include <QPainterPath>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace fnk::swf {

/// PlaceObject 1 to 3 as one command.
struct PlaceCommand {
    uint16_t depth = 0;
    bool move = false;              ///< changes the object already at depth
    uint16_t characterId = 0;       ///< 0 = none given
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<uint16_t> clipDepth;
    std::optional<uint8_t> blendMode;
    std::optional<bool> visible;
};

struct RemoveCommand {
    uint16_t depth = 0;
};

/// Action bytes of a DoAction (or DoInitAction), kept as a range of the
/// movie's data.
struct ActionCommand {
    size_t offset = 0;
    size_t length = 0;
};

using FrameCommand = std::variant<PlaceCommand, RemoveCommand, ActionCommand>;

struct Timeline {
    std::vector<std::vector<FrameCommand>> frames;
    std::map<std::string, int> labels;  ///< label → 0-based frame (names compared case-insensitively)
    int FrameCount() const { return static_cast<int>(frames.size()); }
};

struct ShapeCharacter {
    ShapeGeometry geometry;
};

struct MorphCharacter {
    MorphShape morph;
};

/// A bitmap, decoded when first drawn (at most once) within the movie's
/// bound on decoded bitmap memory.
struct BitmapCharacter {
    int width = 0, height = 0;   ///< from the data's header; 0 when it does not say
    std::shared_ptr<const LazyBitmap> bitmap;
    /// Premultiplied ARGB; null when the bitmap does not decode or the
    /// movie's decoded bitmaps would pass their bound.
    const QImage& Image() const
    {
        static const QImage none;
        return bitmap ? bitmap->Image() : none;
    }
};

struct FontCharacter {
    std::string name;
    bool bold = false, italic = false;
    double emSize = 1024;  ///< glyph units per EM (20480 for DefineFont3)
    std::vector<QPainterPath> glyphs;
    std::vector<uint16_t> codes;      ///< character code per glyph, when given
    std::vector<int16_t> advances;    ///< per glyph, when the font has a layout
    int16_t ascent = 0;
};

struct TextRun {
    uint16_t fontId = 0;
    Rgba color;
    double x = 0, y = 0;
    double height = 0;  ///< twips
    std::vector<std::pair<uint32_t, int32_t>> glyphs;  ///< glyph index, advance
};

struct TextCharacter {
    Rect bounds;
    Matrix matrix;
    std::vector<TextRun> runs;
};

struct EditTextCharacter {
    Rect bounds;
    std::string text;   ///< UTF-8, markup removed
    std::string variable;
    uint16_t fontId = 0;
    uint16_t height = 240;
    Rgba color{0, 0, 0, 255};
    uint8_t align = 0;
    uint16_t leftMargin = 0, rightMargin = 0, indent = 0;
    int16_t leading = 0;
    bool wordWrap = false, multiline = false, password = false, border = false, html = false;
    bool useOutlines = false, autoSize = false, hasFont = false;
};

struct ButtonRecord {
    uint16_t characterId = 0;
    uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
};

/// A button shows its "up" records when nothing points at it.
struct ButtonCharacter {
    std::vector<ButtonRecord> upRecords;
};

struct SpriteCharacter {
    Timeline timeline;
};

using Character = std::variant<ShapeCharacter, MorphCharacter, BitmapCharacter, FontCharacter, TextCharacter,
                               EditTextCharacter, ButtonCharacter, SpriteCharacter>;

} // namespace fnk::swf
