#pragma once
// The live state of a text field: its characters with a format each, the
// field's own settings, HTML read and written the way scripts see it, and a
// simple line layout for measurement and drawing. Text is held as UTF-16
// units, as positions in scripts count them.
//
// Everything here is bounded: text length, the number of distinct formats
// and the nesting of HTML tags.

#include "SwfTypes.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fnk::swf {

struct EditTextCharacter;
class SwfCharacterLibrary;

constexpr size_t kMaxTextFieldLength = 1u << 20;   ///< UTF-16 units in one field
constexpr size_t kMaxTextFormats = 4096;           ///< distinct formats in one field
constexpr int kMaxHtmlDepth = 64;                  ///< nested tags that still take effect
constexpr size_t kMaxHtmlLength = 4u * 1024u * 1024u;

enum class TextAlign : uint8_t { Left, Right, Center, Justify };

/// A character format with every attribute set.
struct SwfTextFormat {
    std::string font = "Times New Roman";
    double size = 12;  ///< pixels
    uint32_t color = 0;
    bool bold = false, italic = false, underline = false;
    std::string url, target;
    TextAlign align = TextAlign::Left;
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0, blockIndent = 0;
    bool bullet = false, kerning = false;
    double letterSpacing = 0;
    std::vector<double> tabStops;
    bool operator==(const SwfTextFormat&) const = default;
};

/// A format as a script's TextFormat object holds it: each attribute may be absent.
struct SwfTextFormatPatch {
    std::optional<std::string> font, url, target;
    std::optional<double> size, leftMargin, rightMargin, indent, leading, blockIndent, letterSpacing;
    std::optional<uint32_t> color;
    std::optional<bool> bold, italic, underline, bullet, kerning;
    std::optional<TextAlign> align;
    std::optional<std::vector<double>> tabStops;

    void ApplyTo(SwfTextFormat& f) const;
    /// Every attribute of `f` present.
    static SwfTextFormatPatch From(const SwfTextFormat& f);
    /// Keeps the attributes in which `f` agrees with this patch; drops the others.
    void Intersect(const SwfTextFormat& f);
};

std::string TextAlignName(TextAlign a);
std::optional<TextAlign> TextAlignFromName(const std::string& lowerName);

/// One laid-out line: characters [start, end) and its size in twips.
struct SwfTextLine {
    size_t start = 0, end = 0;
    double width = 0;    ///< of the glyphs, without margins
    double ascent = 0, descent = 0, leading = 0;
    double x = 0, y = 0;  ///< top left of the line inside the field's text area
};

/// How text of a format measures, in twips: the advance of a character and
/// the ascent and descent of a line. The player answers from the movie's
/// embedded fonts or the system's.
struct SwfGlyphMeasure {
    std::function<double(char16_t ch, const SwfTextFormat& f)> advance;
    std::function<void(const SwfTextFormat& f, double& ascent, double& descent)> vertical;
};

/// The format a style sheet gives one selector ("p", ".note", "p.note"),
/// or nothing when the sheet has no such style.
using SwfHtmlStyle = std::function<std::optional<SwfTextFormatPatch>(const std::string& selector)>;

class SwfTextField {
public:
    SwfTextField() = default;
    /// The field as the movie defines it.
    static SwfTextField FromCharacter(const EditTextCharacter& e, const SwfCharacterLibrary& lib);

    Rect bounds{0, 0, 0, 0};  ///< twips
    bool html = false, multiline = false, wordWrap = false, password = false, selectable = true;
    bool border = false, background = false, embedFonts = false, condenseWhite = false, editable = false;
    bool mouseWheelEnabled = true;
    enum class AutoSize : uint8_t { None, Left, Center, Right } autoSize = AutoSize::None;
    uint32_t backgroundColor = 0xFFFFFF, borderColor = 0;
    int maxChars = 0;  ///< 0: no limit
    std::string variable;
    std::optional<std::string> restrict;
    double sharpness = 0, thickness = 0;
    std::string antiAliasType = "normal", gridFitType = "pixel";
    int scroll = 1, hscroll = 0;
    /// The format new text takes.
    SwfTextFormat newFormat;
    std::optional<int> tabIndex;
    /// The movie's version, which HTML reading follows: before 8 text starts
    /// left-aligned and blank text between tags is dropped; from 7 a
    /// single-line field drops line breaks.
    uint8_t version = 8;
    /// The text the movie gave the field (HTML when `html`).
    std::string initialText;
    /// Script changed the field since the movie placed it.
    bool touched = false;
    /// Defined by the movie (its device text keeps the movie's face), not made by script.
    bool fromMovie = false;
    /// How far autoSize moved the box's left edge (twips): the field's _x follows it.
    double autoShiftX = 0;
    /// The field has been an HTML field (defined so, or made so by script).
    bool wasHtml = false;
    /// The HTML last given to a field with a style sheet: such a field gives it back as it came.
    std::optional<std::string> styledHtml;

    const std::u16string& Text() const { return m_text; }
    size_t Length() const { return m_text.size(); }
    const SwfTextFormat& FormatAt(size_t i) const;

    /// Replaces the whole text in the new-text format (line breaks become \r).
    void SetText(const std::u16string& text);
    /// Replaces [begin, end) with `text` in `format` (kept within bounds).
    void Replace(size_t begin, size_t end, const std::u16string& text, const SwfTextFormat& format);
    /// Reads HTML; unknown tags are dropped, entities decoded. With a style,
    /// each tag takes the formats of its name and its classes first.
    void SetHtml(const std::string& html, const SwfHtmlStyle* style = nullptr);
    /// The text written as HTML the way the player gives it back.
    std::string Html() const;
    /// The shared format of [begin, end): attributes that differ are absent.
    SwfTextFormatPatch FormatOf(size_t begin, size_t end) const;
    /// Applies a partial format to [begin, end) (paragraph attributes to whole paragraphs).
    void ApplyFormat(size_t begin, size_t end, const SwfTextFormatPatch& patch);

    /// Lays the text out; lines are cached until the text or a setting changes.
    const std::vector<SwfTextLine>& Layout(const SwfGlyphMeasure& measure) const;
    double TextWidth(const SwfGlyphMeasure& measure) const;   ///< twips
    double TextHeight(const SwfGlyphMeasure& measure) const;  ///< twips
    int MaxScroll(const SwfGlyphMeasure& measure) const;
    int BottomScroll(const SwfGlyphMeasure& measure) const;
    /// Grows or shrinks the box to the text when autoSize is on.
    void ApplyAutoSize(const SwfGlyphMeasure& measure);
    /// Drops the cached layout (after a setting that affects it changed).
    void Invalidate() const { m_layoutValid = false; }

private:
    uint16_t Intern(const SwfTextFormat& f);
    void Compact();

    std::u16string m_text;
    std::vector<uint16_t> m_formatOf;       ///< per unit, an index into m_formats
    std::vector<SwfTextFormat> m_formats;
    uint64_t m_generation = 0;  ///< counts compactions of m_formats
    size_t m_missesSinceCompact = kMaxTextFormats / 4;  ///< formats wanted while the table was full
    mutable std::vector<SwfTextLine> m_lines;
    mutable bool m_layoutValid = false;
};

/// Decodes the HTML entities the player knows (&amp; &lt; &gt; &quot; &apos; &nbsp; and numeric).
std::u16string DecodeHtmlEntities(const std::u16string& s);

} // namespace fnk::swf
