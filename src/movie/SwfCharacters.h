#pragma once
// The characters of a movie's dictionary after parsing, and the timelines
// (the movie's and each sprite's) as lists of frame commands.

#include "SwfBitmapDecoder.h"
#include "SwfFilters.h"
#include "SwfShapeGeometry.h"
#include "SwfShapeParser.h"
#include "SwfTypes.h"
#include "SwfVideo.h"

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

/// Action bytes of a DoAction (or DoInitAction), kept as a range of the
/// movie's data.
struct ActionCommand {
    size_t offset = 0;
    size_t length = 0;
    uint16_t initSprite = 0;  ///< DoInitAction: the sprite it belongs to (runs once)
};

/// Clip event flags of PlaceObject clip actions (as 32-bit flags).
enum ClipEvent : uint32_t {
    kClipLoad = 0x1, kClipEnterFrame = 0x2, kClipUnload = 0x4, kClipMouseMove = 0x8, kClipMouseDown = 0x10,
    kClipMouseUp = 0x20, kClipKeyDown = 0x40, kClipKeyUp = 0x80, kClipData = 0x100, kClipInitialize = 0x200,
    kClipPress = 0x400, kClipRelease = 0x800, kClipReleaseOutside = 0x1000, kClipRollOver = 0x2000,
    kClipRollOut = 0x4000, kClipDragOver = 0x8000, kClipDragOut = 0x10000, kClipKeyPress = 0x20000,
    kClipConstruct = 0x40000,
};

/// PlaceObject 1 to 3 as one command.
struct PlaceCommand {
    uint16_t depth = 0;
    bool move = false;              ///< changes the object already at depth
    uint16_t characterId = 0;       ///< 0 = none given, unless hasCharacter
    bool hasCharacter = false;      ///< the tag names a character (id 0 included)
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<uint16_t> ratio;
    std::optional<std::string> name;
    std::optional<uint16_t> clipDepth;
    std::optional<uint8_t> blendMode;
    std::optional<std::vector<SwfFilter>> filters;
    std::optional<bool> visible;
    /// Clip event handlers: event flags (key code in bits 24-31 for key
    /// presses) and their action bytes.
    std::vector<std::pair<uint32_t, ActionCommand>> clipActions;
};

struct RemoveCommand {
    uint16_t depth = 0;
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
    int16_t ascent = 0, descent = 0, leading = 0;  ///< layout, in glyph units (when `advances` is given)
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
    bool readOnly = false, noSelect = false;
    uint16_t maxLength = 0;  ///< 0: no limit
    std::string fontClass;
    std::string rawText;     ///< the initial text as the tag holds it (HTML when `html`)
    // Text rendering settings (CSMTextSettings), when the movie gives them.
    bool advancedAntiAlias = false;
    uint8_t gridFit = 1;     ///< 0 none, 1 pixel, 2 subpixel
    float thickness = 0, sharpness = 0;
};

struct ButtonRecord {
    uint8_t states = 0;  ///< 1 up, 2 over, 4 down, 8 hit
    uint16_t characterId = 0;
    uint16_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
};

/// Button condition bits (DefineButton2 BUTTONCONDACTION, key code in bits 9-15).
enum ButtonCondition : uint16_t {
    kIdleToOverUp = 0x01, kOverUpToIdle = 0x02, kOverUpToOverDown = 0x04, kOverDownToOverUp = 0x08,
    kOverDownToOutDown = 0x10, kOutDownToOverDown = 0x20, kOutDownToIdle = 0x40, kIdleToOverDown = 0x80,
    kOverDownToIdle = 0x100,
};

struct ButtonAction {
    uint16_t conditions = 0;
    ActionCommand action;
};

/// A button shows its "up" records when nothing points at it.
struct ButtonCharacter {
    std::vector<ButtonRecord> upRecords;
    std::vector<ButtonRecord> records;  ///< every record with its states, by depth
    std::vector<ButtonAction> actions;
    bool trackAsMenu = false;
};

struct SpriteCharacter {
    Timeline timeline;
};

using Character = std::variant<ShapeCharacter, MorphCharacter, BitmapCharacter, FontCharacter, TextCharacter,
                               EditTextCharacter, ButtonCharacter, SpriteCharacter, VideoCharacter>;

} // namespace fnk::swf
