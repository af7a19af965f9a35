/*
 * Holds a text field's text as UTF-16 with one format index per character, pointing into an
 * interned table of formats; the text is built from an edit-text character, from plain text or
 * from a small HTML subset, and written back as HTML. Replace and ApplyFormat are the edits that
 * change formatting. Both intern formats through Intern, which may compact the table and bump
 * m_generation, and both clear m_layoutValid. Layout splits the text into paragraphs at \r and
 * into lines by word wrap, and caches m_lines. TextWidth, TextHeight, MaxScroll, BottomScroll and
 * ApplyAutoSize all read that cache. SetHtml depends on version and multiline being set before it
 * runs, as FromCharacter does.
 */
#include "SwfTextField.h"

#include "Avm1Text.h"
#include "SwfCharacterLibrary.h"
#include "SwfCharacters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace fnk::swf {

namespace {

/// Inside the box, text keeps two pixels from each edge.
constexpr double kGutter = 40;
/// Room a bullet takes before its paragraph's text (twips).
constexpr double kBulletIndent = 36 * 20;

// The four blanks that HTML whitespace handling and word logic treat alike; other Unicode spaces
// do not count.
bool IsSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

// Folds only ASCII A to Z; every other unit, including non-ASCII letters, is returned unchanged.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; }

// Lower-cases tag, attribute and entity names into ASCII. Each unit at or above 0x80 becomes '?',
// so a non-ASCII name never matches a known one.
std::string LowerAscii(const std::u16string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char16_t c : s)
        out.push_back(c < 0x80 ? static_cast<char>(Lower(c)) : '?');
    return out;
}

std::string Number(double d)
{
    if (!std::isfinite(d))
        return "0";
    if (d == std::trunc(d) && std::fabs(d) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", d);
        return buf;
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    return buf;
}

// Escapes the five XML special characters and converts each other UTF-16 unit to UTF-8 on its own.
std::string Escape(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s) {
        switch (c) {
        case u'&': out += "&amp;"; break;
        case u'<': out += "&lt;"; break;
        case u'>': out += "&gt;"; break;
        case u'"': out += "&quot;"; break;
        case u'\'': out += "&apos;"; break;
        default: out += FromUtf16(std::u16string(1, c));
        }
    }
    return out;
}

// Escapes attribute text that is already UTF-8. Unlike Escape it leaves the apostrophe alone,
// since every attribute Html writes is double-quoted.
std::string EscapeAttr(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Writes the low 24 bits as #RRGGBB in upper-case hex; any byte above them is dropped, so
// 0xFF336699 gives #336699.
std::string ColorHex(uint32_t rgb)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
    return buf;
}

/// "#" then, after any blanks, hex digits up to the first other character;
/// the last six digits count. Anything else names no colour.
bool ParseColor(const std::string& s, uint32_t& out)
{
    if (s.empty() || s[0] != '#')
        return false;
    size_t i = 1;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    uint32_t n = 0;
    size_t digits = 0;
    for (; i < s.size(); ++i, ++digits) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            break;
        // Masking at each step keeps only the last six digits, so "#1234567" yields 0x234567.
        n = (n << 4 | uint32_t(d)) & 0xFFFFFF;
    }
    // A "#" with no hex digit after it, such as "#" or "#zz", leaves out unchanged and names no
    // colour.
    if (digits == 0)
        return false;
    out = n;
    return true;
}

// Accepts any prefix strtod can read, so "12px" gives 12. Empty strings, strings over 64
// characters and results that are infinite or NaN are refused.
bool ParseNumber(const std::string& s, double& out)
{
    if (s.empty() || s.size() > 64)
        return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && end != s.c_str() && std::isfinite(out);
}

} // namespace

// ------------------------------------------------------------------ formats

void SwfTextFormatPatch::ApplyTo(SwfTextFormat& f) const
{
    // Copies only the fields the patch holds; an unset optional leaves that field of the format as
    // it was.
    if (font) f.font = *font;
    if (url) f.url = *url;
    if (target) f.target = *target;
    if (size) f.size = *size;
    if (leftMargin) f.leftMargin = *leftMargin;
    if (rightMargin) f.rightMargin = *rightMargin;
    if (indent) f.indent = *indent;
    if (leading) f.leading = *leading;
    if (blockIndent) f.blockIndent = *blockIndent;
    if (letterSpacing) f.letterSpacing = *letterSpacing;
    if (color) f.color = *color;
    if (bold) f.bold = *bold;
    if (italic) f.italic = *italic;
    if (underline) f.underline = *underline;
    if (bullet) f.bullet = *bullet;
    if (kerning) f.kerning = *kerning;
    if (align) f.align = *align;
    if (tabStops) f.tabStops = *tabStops;
}

SwfTextFormatPatch SwfTextFormatPatch::From(const SwfTextFormat& f)
{
    // Builds a patch with every field set, which is the starting point that Intersect narrows.
    SwfTextFormatPatch p;
    p.font = f.font;
    p.url = f.url;
    p.target = f.target;
    p.size = f.size;
    p.leftMargin = f.leftMargin;
    p.rightMargin = f.rightMargin;
    p.indent = f.indent;
    p.leading = f.leading;
    p.blockIndent = f.blockIndent;
    p.letterSpacing = f.letterSpacing;
    p.color = f.color;
    p.bold = f.bold;
    p.italic = f.italic;
    p.underline = f.underline;
    p.bullet = f.bullet;
    p.kerning = f.kerning;
    p.align = f.align;
    p.tabStops = f.tabStops;
    return p;
}

void SwfTextFormatPatch::Intersect(const SwfTextFormat& f)
{
    // Drops a field as soon as another format disagrees with it, and a field already unset stays
    // unset. Over a range, only values shared by every format survive.
    auto keep = [](auto& opt, const auto& v) {
        if (opt && !(*opt == v))
            opt.reset();
    };
    keep(font, f.font);
    keep(url, f.url);
    keep(target, f.target);
    keep(size, f.size);
    keep(leftMargin, f.leftMargin);
    keep(rightMargin, f.rightMargin);
    keep(indent, f.indent);
    keep(leading, f.leading);
    keep(blockIndent, f.blockIndent);
    keep(letterSpacing, f.letterSpacing);
    keep(color, f.color);
    keep(bold, f.bold);
    keep(italic, f.italic);
    keep(underline, f.underline);
    keep(bullet, f.bullet);
    keep(kerning, f.kerning);
    keep(align, f.align);
    keep(tabStops, f.tabStops);
}

// Any value other than Right, Center or Justify is named "left".
std::string TextAlignName(TextAlign a)
{
    switch (a) {
    case TextAlign::Right: return "right";
    case TextAlign::Center: return "center";
    case TextAlign::Justify: return "justify";
    default: return "left";
    }
}

// Matches exact lower-case names only; SetHtml lower-cases the align attribute before calling
// this.
std::optional<TextAlign> TextAlignFromName(const std::string& n)
{
    if (n == "left")
        return TextAlign::Left;
    if (n == "right")
        return TextAlign::Right;
    if (n == "center")
        return TextAlign::Center;
    if (n == "justify")
        return TextAlign::Justify;
    return std::nullopt;
}

// -------------------------------------------------------------------- field

SwfTextField SwfTextField::FromCharacter(const EditTextCharacter& e, const SwfCharacterLibrary& lib)
{
    SwfTextField t;
    t.fromMovie = true;
    t.bounds = e.bounds;
    t.html = e.html;
    t.wasHtml = e.html;
    t.multiline = e.multiline;
    t.wordWrap = e.wordWrap;
    t.password = e.password;
    t.border = e.border;
    t.background = e.border;
    t.embedFonts = e.useOutlines;
    t.autoSize = e.autoSize ? AutoSize::Left : AutoSize::None;
    t.variable = e.variable;
    t.selectable = !e.noSelect;
    t.editable = !e.readOnly;
    t.maxChars = e.maxLength;
    t.antiAliasType = e.advancedAntiAlias ? "advanced" : "normal";
    // gridFit 0 gives "none", 2 gives "subpixel", and any other value gives "pixel".
    t.gridFitType = e.gridFit == 0 ? "none" : e.gridFit == 2 ? "subpixel" : "pixel";
    t.thickness = e.thickness;
    t.sharpness = e.sharpness;
    // newFormat is built from the record. Sizes and margins stored in twips are divided by 20 into
    // pixels, so a height of 240 becomes size 12.
    SwfTextFormat& f = t.newFormat;
    if (e.hasFont)
        f.size = e.height / 20.0;
    // Only a font character lends its name and style. A missing id, or a character of another
    // kind, leaves the format's font as it was.
    if (const Character* c = lib.Find(e.fontId))
        if (const auto* font = std::get_if<FontCharacter>(c)) {
            std::string name = font->name;
            // Trailing NUL bytes are trimmed from the stored name; a name made only of NULs sets
            // no font.
            while (!name.empty() && name.back() == '\0')
                name.pop_back();
            if (!name.empty())
                f.font = name;
            // A plain field takes the style of its font; HTML text sets its own.
            if (!e.html) {
                f.bold = font->bold;
                f.italic = font->italic;
            }
        }
    // A font class name, when given, takes precedence over the font character's name.
    if (!e.fontClass.empty())
        f.font = e.fontClass;
    // Packs the record colour as 0xRRGGBB; the alpha channel is not kept.
    f.color = uint32_t(e.color.r) << 16 | uint32_t(e.color.g) << 8 | e.color.b;
    // Align codes above 3 are clamped to 3 before the cast, so every code maps to one of the
    // values 0 to 3.
    f.align = static_cast<TextAlign>(std::min<int>(e.align, 3));
    f.leftMargin = e.leftMargin / 20.0;
    f.rightMargin = e.rightMargin / 20.0;
    f.indent = e.indent / 20.0;
    f.leading = e.leading / 20.0;
    // The raw string is kept as read, before any HTML parsing or line-break conversion.
    t.initialText = e.rawText;
    // version must be set before SetHtml, which takes its alignment, line-break and blank-dropping
    // rules from it.
    t.version = lib.Header().version;
    if (e.html)
        t.SetHtml(e.rawText);
    else
        t.SetText(ToUtf16(e.rawText));
    return t;
}

// A character whose index is out of range, or a position past the end of the text, falls back to
// newFormat, so callers may ask at m_text.size().
const SwfTextFormat& SwfTextField::FormatAt(size_t i) const
{
    if (i < m_formatOf.size() && m_formatOf[i] < m_formats.size())
        return m_formats[m_formatOf[i]];
    return newFormat;
}

uint16_t SwfTextField::Intern(const SwfTextFormat& f)
{
    // Searches newest first, comparing size, colour and bold before full equality. A match reuses
    // its index, so equal formats share one slot.
    for (size_t i = m_formats.size(); i-- > 0;) {
        const SwfTextFormat& g = m_formats[i];
        if (g.size == f.size && g.color == f.color && g.bold == f.bold && g == f)
            return static_cast<uint16_t>(i);
    }
    // A full table is compacted, but not again and again while the text
    // keeps every format in use (that would make each change cost the whole text).
    if (m_formats.size() >= kMaxTextFormats && ++m_missesSinceCompact >= kMaxTextFormats / 4) {
        Compact();
        m_missesSinceCompact = 0;
    }
    if (m_formats.size() >= kMaxTextFormats)
        return 0;  // every slot in use by the text: the last resort is the first format
    m_formats.push_back(f);
    return static_cast<uint16_t>(m_formats.size() - 1);
}

void SwfTextField::Compact()
{
    // Rebuilds the table with only the formats some character still uses, numbered in order of
    // first use along the text. For example, indexes 5,5,2 become 0,0,1, with old slot 5 first and
    // old slot 2 second.
    std::vector<int> remap(m_formats.size(), -1);
    std::vector<SwfTextFormat> kept;
    for (uint16_t& idx : m_formatOf) {
        // An index that is already past the table is read as slot 0.
        if (idx >= remap.size())
            idx = 0;
        if (remap[idx] < 0) {
            remap[idx] = static_cast<int>(kept.size());
            kept.push_back(m_formats[idx]);
        }
        idx = static_cast<uint16_t>(remap[idx]);
    }
    m_formats = std::move(kept);
    // Bumping the generation tells ApplyFormat that indexes it cached before this call no longer
    // name the same formats.
    ++m_generation;
}

void SwfTextField::SetText(const std::u16string& text)
{
    // The format table is cleared along with the text, so the field restarts with newFormat as its
    // only format.
    m_text.clear();
    m_formatOf.clear();
    m_formats.clear();
    std::u16string t;
    t.reserve(std::min(text.size(), kMaxTextFieldLength));
    // Input past kMaxTextFieldLength is cut off. Each \n becomes \r, the only paragraph break that
    // Layout and Html recognise.
    for (size_t i = 0; i < text.size() && t.size() < kMaxTextFieldLength; ++i) {
        t.push_back(text[i] == u'\n' ? u'\r' : text[i]);
    }
    Replace(0, 0, t, newFormat);
}

void SwfTextField::Replace(size_t begin, size_t end, const std::u16string& text, const SwfTextFormat& format)
{
    // Positions past the text are pulled back to its end, and end is never before begin. So
    // Replace(5, 2, ...) on a 10-character text inserts at 5 and removes nothing.
    begin = std::min(begin, m_text.size());
    end = std::clamp(end, begin, m_text.size());
    // room is how many units can be inserted once the range is removed. With a limit L, a text of
    // L-3 and a 1-character range, room is 4 and the rest of text is dropped.
    size_t room = kMaxTextFieldLength - (m_text.size() - (end - begin));
    std::u16string ins = text.size() > room ? text.substr(0, room) : text;
    // The format is interned before the text changes. A compaction inside Intern therefore remaps
    // only the old text's indexes, and the new characters then get idx directly.
    uint16_t idx = Intern(format);
    m_text.replace(begin, end - begin, ins);
    // m_formatOf is edited with the same range and length as m_text, keeping exactly one format
    // index per character.
    m_formatOf.erase(m_formatOf.begin() + static_cast<ptrdiff_t>(begin), m_formatOf.begin() + static_cast<ptrdiff_t>(end));
    m_formatOf.insert(m_formatOf.begin() + static_cast<ptrdiff_t>(begin), ins.size(), idx);
    m_layoutValid = false;
}

// Reports the formatting shared by a range: each field set in the result holds the same value over
// every character in it.
SwfTextFormatPatch SwfTextField::FormatOf(size_t begin, size_t end) const
{
    begin = std::min(begin, m_text.size());
    end = std::clamp(end, begin, m_text.size());
    // An empty range reports the format at the caret: the character after it, else the one before
    // it, else newFormat when the text is empty.
    if (begin == end)
        return SwfTextFormatPatch::From(begin < m_text.size() ? FormatAt(begin)
                                        : begin > 0 ? FormatAt(begin - 1) : newFormat);
    SwfTextFormatPatch p = SwfTextFormatPatch::From(FormatAt(begin));
    // Intersect runs only where the index changes between neighbours, so a long run of one format
    // costs a single comparison.
    uint16_t last = m_formatOf[begin];
    for (size_t i = begin + 1; i < end; ++i)
        if (m_formatOf[i] != last) {
            last = m_formatOf[i];
            p.Intersect(FormatAt(i));
        }
    return p;
}

void SwfTextField::ApplyFormat(size_t begin, size_t end, const SwfTextFormatPatch& patch)
{
    begin = std::min(begin, m_text.size());
    end = std::clamp(end, begin, m_text.size());
    // An empty range changes nothing, not even the paragraph attributes of the paragraph that
    // holds the caret.
    if (begin == end)
        return;
    // Paragraph attributes reach the whole paragraphs the range touches.
    SwfTextFormatPatch para;
    para.align = patch.align;
    para.leftMargin = patch.leftMargin;
    para.rightMargin = patch.rightMargin;
    para.indent = patch.indent;
    para.leading = patch.leading;
    para.blockIndent = patch.blockIndent;
    para.bullet = patch.bullet;
    para.tabStops = patch.tabStops;
    // chars keeps only the character attributes; the paragraph ones were split off into para
    // above.
    SwfTextFormatPatch chars = patch;
    chars.align.reset();
    chars.leftMargin.reset();
    chars.rightMargin.reset();
    chars.indent.reset();
    chars.leading.reset();
    chars.blockIndent.reset();
    chars.bullet.reset();
    chars.tabStops.reset();
    const bool paragraphs = para.align || para.leftMargin || para.rightMargin || para.indent || para.leading ||
                            para.blockIndent || para.bullet || para.tabStops;
    size_t pBegin = begin, pEnd = end;
    // The range widens to whole paragraphs: back to just after the previous \r, and forward to
    // just past the next one. In "ab\rcd", the range [3,4) becomes [3,5), and a paragraph's
    // closing \r carries its paragraph attributes.
    if (paragraphs) {
        while (pBegin > 0 && m_text[pBegin - 1] != u'\r')
            --pBegin;
        while (pEnd < m_text.size() && m_text[pEnd - 1] != u'\r')
            ++pEnd;
    }
    // Each format met is changed once: a map from old to new, for the
    // characters inside the range and for those only in its paragraphs.
    std::unordered_map<uint16_t, uint16_t> inside, outside;
    // Characters in [pBegin, begin) and in [end, pEnd) take only the paragraph attributes; those
    // inside [begin, end) take both kinds.
    for (size_t i = pBegin; i < pEnd; ++i) {
        const bool in = i >= begin && i < end;
        auto& seen = in ? inside : outside;
        const uint16_t from = m_formatOf[i];
        auto it = seen.find(from);
        if (it != seen.end()) {
            m_formatOf[i] = it->second;
            continue;
        }
        SwfTextFormat f = FormatAt(i);
        para.ApplyTo(f);
        if (in)
            chars.ApplyTo(f);
        const uint64_t generation = m_generation;
        const uint16_t to = Intern(f);
        if (generation != m_generation) {
            // The table was compacted: indexes seen so far mean other formats now.
            inside.clear();
            outside.clear();
        } else {
            seen.emplace(from, to);
        }
        // The character gets its new index even when the caches were just cleared; later
        // characters in that old format are then recomputed from FormatAt.
        m_formatOf[i] = to;
    }
    m_layoutValid = false;
}

// --------------------------------------------------------------------- HTML

std::u16string DecodeHtmlEntities(const std::u16string& s)
{
    // Replaces the named entities amp, lt, gt, quot, apos and nbsp in any letter case. It also
    // replaces numeric entities in decimal (&#65;) or hex (&#x41;) from 1 to 0xFFFF. Anything
    // else, or an & with no ; within ten units, is kept as written.
    std::u16string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out.push_back(s[i]);
            continue;
        }
        size_t semi = s.find(u';', i);
        if (semi == std::u16string::npos || semi - i > 10) {
            out.push_back(s[i]);
            continue;
        }
        std::string name = LowerAscii(s.substr(i + 1, semi - i - 1));
        char16_t c = 0;
        if (name == "amp")
            c = u'&';
        else if (name == "lt")
            c = u'<';
        else if (name == "gt")
            c = u'>';
        else if (name == "quot")
            c = u'"';
        else if (name == "apos")
            c = u'\'';
        else if (name == "nbsp")
            c = 0xA0;
        else if (name.size() > 1 && name[0] == '#') {
            bool hex = name[1] == 'x';
            std::string digits = name.substr(hex ? 2 : 1);
            char* end = nullptr;
            // strtoul must consume every digit, so "&#65a;" or "&#;" leaves the & as text.
            unsigned long v = digits.empty() ? 0 : std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (!digits.empty() && end && *end == 0 && v > 0 && v < 0x10000)
                c = static_cast<char16_t>(v);
        }
        if (!c) {
            out.push_back(s[i]);
            continue;
        }
        out.push_back(c);
        // Jumping to the ; consumes the whole entity. A kept & instead lets the loop reread the
        // characters after it as text.
        i = semi;
    }
    return out;
}

/// The formats a style sheet gives a tag: its name's, then each class's
/// alone and with the tag name (the tag's own attributes come after).
static void ApplyHtmlStyle(const SwfHtmlStyle& style, const std::string& tag, const std::string* classes, SwfTextFormat& f)
{
    auto apply = [&](const std::string& selector) {
        if (auto p = style(selector))
            p->ApplyTo(f);
    };
    apply(tag);
    if (!classes)
        return;
    // At most 16 class names are applied. For tag p with class="a b", the selectors tried are .a,
    // p.a, .b and p.b in that order, so later ones override earlier ones.
    size_t k = 0, words = 0;
    while (k < classes->size() && words < 16) {
        while (k < classes->size() && std::isspace(static_cast<unsigned char>((*classes)[k])))
            ++k;
        size_t e = k;
        while (e < classes->size() && !std::isspace(static_cast<unsigned char>((*classes)[e])))
            ++e;
        if (e > k) {
            const std::string name = classes->substr(k, e - k);
            apply("." + name);
            apply(tag + "." + name);
            ++words;
        }
        k = e;
    }
}

void SwfTextField::SetHtml(const std::string& htmlIn, const SwfHtmlStyle* style)
{
    // Input beyond kMaxHtmlLength bytes is cut before conversion. Everything built so far is
    // discarded, including the format table.
    const std::u16string src = ToUtf16(htmlIn.size() > kMaxHtmlLength ? htmlIn.substr(0, kMaxHtmlLength) : htmlIn);
    m_text.clear();
    m_formatOf.clear();
    m_formats.clear();
    m_layoutValid = false;
    // Each open tag remembers the format in force before it, so closing the tag restores exactly
    // that state.
    struct Open {
        std::string tag;
        SwfTextFormat before;
    };
    std::vector<Open> stack;
    int ignoredDepth = 0;  // tags opened beyond the depth bound
    // Before version 8 HTML text starts from left-aligned paragraphs.
    if (version < 8)
        newFormat.align = TextAlign::Left;
    // Line breaks from \r, \n, <br>, <p> and <li> are kept only in multiline fields or in movies
    // before version 7; otherwise they vanish.
    const bool breaks = multiline || version < 7;
    const bool dropBlank = version < 8;
    // cur is the format for the next text: tags change it, and append writes text in it at the end
    // of the field.
    SwfTextFormat cur = newFormat;
    auto append = [&](const std::u16string& t) {
        if (t.empty())
            return;
        Replace(m_text.size(), m_text.size(), t, cur);
    };
    size_t i = 0;
    // Parsing stops once the field reaches its length limit; the rest of the markup is dropped.
    while (i < src.size() && m_text.size() < kMaxTextFieldLength) {
        if (src[i] != u'<') {
            size_t lt = src.find(u'<', i);
            std::u16string raw = src.substr(i, lt == std::u16string::npos ? std::u16string::npos : lt - i);
            i = lt == std::u16string::npos ? src.size() : lt;
            std::u16string t;
            char16_t before = 0;
            // A \r\n pair or a lone \n becomes one \r. With condenseWhite, each run of blanks
            // collapses to one space, so "a \r\n  b" becomes "a b".
            for (char16_t c : raw) {
                const char16_t prev = before;
                before = c;
                if (c == u'\n' && prev == u'\r')
                    continue;
                if (c == u'\n')
                    c = u'\r';
                if (c == u'\r' && !breaks)
                    continue;
                if (condenseWhite && IsSpace(c)) {
                    if (!t.empty() && t.back() == u' ')
                        continue;
                    c = u' ';
                }
                t.push_back(c);
            }
            // Text of blanks alone between tags is layout of the markup, not text.
            if (dropBlank && std::all_of(t.begin(), t.end(), IsSpace))
                continue;
            // Entities are decoded after whitespace handling, so &nbsp; or &#10; survive
            // condensing and blank-dropping as the characters they name.
            t = DecodeHtmlEntities(t);
            if (!t.empty()) {
                append(t);
            }
            continue;
        }
        size_t gt = src.find(u'>', i);
        if (gt == std::u16string::npos)
            break;  // an unclosed tag ends the text
        std::u16string body = src.substr(i + 1, gt - i - 1);
        i = gt + 1;
        // Comments, doctypes and processing instructions (<!...>, <?...>) are skipped whole.
        if (body.empty() || body[0] == u'!' || body[0] == u'?')
            continue;
        bool closing = body[0] == u'/';
        size_t p = closing ? 1 : 0;
        size_t nameEnd = p;
        // The name ends at a blank or a /, so <br/> and <br /> both give "br".
        while (nameEnd < body.size() && !IsSpace(body[nameEnd]) && body[nameEnd] != u'/')
            ++nameEnd;
        std::string tag = LowerAscii(body.substr(p, nameEnd - p));
        if (closing) {
            // Closing tags first pay off the tags ignored for depth, one for one, whatever their
            // name.
            if (ignoredDepth > 0) {
                --ignoredDepth;
                continue;
            }
            // Close up to the matching open tag.
            for (size_t k = stack.size(); k-- > 0;) {
                if (stack[k].tag != tag)
                    continue;
                SwfTextFormat restored = stack[k].before;
                stack.resize(k);
                // Closing a paragraph always ends a line, even an empty one.
                if ((tag == "p" || tag == "li") && breaks)
                    append(u"\r");
                // Paragraph attributes stay with the text already written.
                cur = restored;
                break;
            }
            continue;
        }
        // Attributes.
        std::vector<std::pair<std::string, std::string>> attrs;
        size_t a = nameEnd;
        // Up to 32 attributes are read. A name may stand without a value, and a value may be
        // double-quoted, single-quoted, or bare up to the next blank, so size=+2 gives
        // ("size","+2").
        while (a < body.size() && attrs.size() < 32) {
            while (a < body.size() && (IsSpace(body[a]) || body[a] == u'/'))
                ++a;
            size_t ns = a;
            while (a < body.size() && body[a] != u'=' && !IsSpace(body[a]))
                ++a;
            std::string an = LowerAscii(body.substr(ns, a - ns));
            while (a < body.size() && IsSpace(body[a]))
                ++a;
            std::u16string value;
            if (a < body.size() && body[a] == u'=') {
                ++a;
                while (a < body.size() && IsSpace(body[a]))
                    ++a;
                if (a < body.size() && (body[a] == u'"' || body[a] == u'\'')) {
                    char16_t q = body[a++];
                    size_t e = body.find(q, a);
                    value = body.substr(a, e == std::u16string::npos ? std::u16string::npos : e - a);
                    a = e == std::u16string::npos ? body.size() : e + 1;
                } else {
                    size_t vs = a;
                    while (a < body.size() && !IsSpace(body[a]))
                        ++a;
                    value = body.substr(vs, a - vs);
                }
            }
            // Values are entity-decoded and stored as UTF-8. An empty name, as from a stray =, is
            // dropped.
            if (!an.empty())
                attrs.emplace_back(an, FromUtf16(DecodeHtmlEntities(value)));
        }
        // attr returns the first attribute of that name, or null when it is absent.
        auto attr = [&](const char* n) -> const std::string* {
            for (auto& kv : attrs)
                if (kv.first == n)
                    return &kv.second;
            return nullptr;
        };
        // A self-closing known tag has no lasting effect, because its changes to cur are undone at
        // the end.
        const bool selfClosing = !body.empty() && body.back() == u'/';
        if (tag == "br") {
            if (breaks)
                append(u"\r");
            continue;
        }
        static const char* const kKnown[] = {"p", "b", "i", "u", "font", "a", "textformat", "li", "span"};
        bool known = std::find_if(std::begin(kKnown), std::end(kKnown), [&](const char* k) { return tag == k; }) !=
                     std::end(kKnown);
        // Any other tag name is skipped without touching the stack, so its close tag also finds no
        // match.
        if (!known)
            continue;
        // Past kMaxHtmlDepth open tags, a tag is ignored and counted, so that its close tag is
        // swallowed instead of closing an outer tag of the same name.
        if (static_cast<int>(stack.size()) >= kMaxHtmlDepth) {
            if (!selfClosing)
                ++ignoredDepth;
            continue;
        }
        // A paragraph or list item starts on a new line unless the text is empty or already ends
        // with \r.
        if ((tag == "p" || tag == "li") && breaks) {
            if (!m_text.empty() && m_text.back() != u'\r')
                append(u"\r");
        }
        SwfTextFormat before = cur;
        // Style-sheet formats apply first, so the tag's own attributes below override them.
        if (style && *style)
            ApplyHtmlStyle(*style, tag, attr("class"), cur);
        if (tag == "p") {
            // The align value is lower-cased, so ALIGN="CENTER" works; an unknown name keeps the
            // current alignment.
            if (const std::string* v = attr("align")) {
                std::string l = v->c_str();
                for (char& ch : l)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (auto al = TextAlignFromName(l))
                    cur.align = *al;
            }
        } else if (tag == "li") {
            cur.bullet = true;
        } else if (tag == "b") {
            cur.bold = true;
        } else if (tag == "i") {
            cur.italic = true;
        } else if (tag == "u") {
            cur.underline = true;
        } else if (tag == "a") {
            if (const std::string* v = attr("href"))
                cur.url = *v;
            if (const std::string* v = attr("target"))
                cur.target = *v;
        } else if (tag == "font") {
            if (const std::string* v = attr("face"))
                cur.font = *v;
            // A size starting with + or - is relative: with size 12, size="+2" gives 14 and
            // size="-2" gives 10. The result is clamped to the range 1 to 1000.
            if (const std::string* v = attr("size")) {
                double n = 0;
                if (ParseNumber(*v, n)) {
                    if (!v->empty() && ((*v)[0] == '+' || (*v)[0] == '-'))
                        n += cur.size;
                    cur.size = std::clamp(n, 1.0, 1000.0);
                }
            }
            if (const std::string* v = attr("color")) {
                uint32_t c = 0;
                // The colour keeps its value unless the attribute parses as # and hex digits.
                if (ParseColor(*v, c))
                    cur.color = c;
            }
            if (const std::string* v = attr("letterspacing")) {
                double n = 0;
                if (ParseNumber(*v, n))
                    cur.letterSpacing = n;
            }

        } else if (tag == "textformat") {
            // Each numeric attribute replaces its field only when it parses; otherwise the field
            // keeps its value.
            auto num = [&](const char* n, double& field) {
                double v = 0;
                if (const std::string* s = attr(n); s && ParseNumber(*s, v))
                    field = v;
            };
            num("leftmargin", cur.leftMargin);
            num("rightmargin", cur.rightMargin);
            num("indent", cur.indent);
            num("leading", cur.leading);
            num("blockindent", cur.blockIndent);
            // A tabstops attribute replaces the whole list. "10,20,x,40" gives 10, 20 and 40, with
            // unreadable entries skipped and at most 64 kept.
            if (const std::string* s = attr("tabstops")) {
                cur.tabStops.clear();
                size_t k = 0;
                while (k <= s->size() && cur.tabStops.size() < 64) {
                    size_t comma = s->find(',', k);
                    double v = 0;
                    if (ParseNumber(s->substr(k, comma == std::string::npos ? std::string::npos : comma - k), v))
                        cur.tabStops.push_back(v);
                    if (comma == std::string::npos)
                        break;
                    k = comma + 1;
                }
            }
        }
        // Tags still open at the end of the input just leave their formats on the text already
        // written.
        if (!selfClosing)
            stack.push_back({tag, before});
        else
            cur = before;
    }
}

// Writes each paragraph as <P ALIGN> or <LI>, wrapped in <TEXTFORMAT> when it has nonzero margins,
// indent, leading or block indent, or any tab stops. Inside it go one <FONT> for the first run's
// font and nested <FONT>s for runs that differ. An empty text gives an empty string.
std::string SwfTextField::Html() const
{
    std::string out;
    if (m_text.empty())
        return out;
    size_t start = 0;
    while (start <= m_text.size()) {
        size_t end = m_text.find(u'\r', start);
        const bool last = end == std::u16string::npos;
        if (last)
            end = m_text.size();
        if (last && start == end && start > 0 && start == m_text.size())
            break;
        // Paragraph attributes come from the paragraph's first character, which for an empty
        // paragraph is its \r.
        const SwfTextFormat& pf = FormatAt(start < m_text.size() ? start : m_text.size() - 1);
        std::string tf;
        // Zero values are left out, so a paragraph at its defaults gets no TEXTFORMAT tag.
        auto tfAttr = [&](const char* name, double v) {
            if (v != 0)
                tf += std::string(" ") + name + "=\"" + Number(v) + "\"";
        };
        tfAttr("LEFTMARGIN", pf.leftMargin);
        tfAttr("RIGHTMARGIN", pf.rightMargin);
        tfAttr("INDENT", pf.indent);
        tfAttr("LEADING", pf.leading);
        tfAttr("BLOCKINDENT", pf.blockIndent);
        if (!pf.tabStops.empty()) {
            tf += " TABSTOPS=\"";
            for (size_t k = 0; k < pf.tabStops.size(); ++k)
                tf += (k ? "," : "") + Number(pf.tabStops[k]);
            tf += "\"";
        }
        if (!tf.empty())
            out += "<TEXTFORMAT" + tf + ">";
        std::string align = TextAlignName(pf.align);
        for (char& ch : align)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // A bulleted paragraph writes <LI> with no alignment.
        out += pf.bullet ? "<LI>" : "<P ALIGN=\"" + align + "\">";
        // The paragraph's first run opens the font; a later run whose font
        // differs opens one inside it with only what differs.
        const SwfTextFormat& outer = FormatAt(start < end ? start : std::min(start, m_text.size() - 1));
        // Link, bold, italic and underline are opened and closed for each run in mirrored order,
        // so these tags never overlap across runs.
        auto openInner = [&](const SwfTextFormat& f) {
            if (!f.url.empty())
                out += "<A HREF=\"" + EscapeAttr(f.url) + "\" TARGET=\"" + EscapeAttr(f.target) + "\">";
            if (f.bold)
                out += "<B>";
            if (f.italic)
                out += "<I>";
            if (f.underline)
                out += "<U>";
        };
        auto closeInner = [&](const SwfTextFormat& f) {
            if (f.underline)
                out += "</U>";
            if (f.italic)
                out += "</I>";
            if (f.bold)
                out += "</B>";
            if (!f.url.empty())
                out += "</A>";
        };
        out += "<FONT FACE=\"" + EscapeAttr(outer.font) + "\" SIZE=\"" + Number(outer.size) + "\" COLOR=\"" +
               ColorHex(outer.color) + "\" LETTERSPACING=\"" + Number(outer.letterSpacing) + "\" KERNING=\"" +
               (outer.kerning ? "1" : "0") + "\">";
        // Fonts nest: a run whose font differs from the one open opens
        // another inside it with what differs; all close with the paragraph.
        // A run whose font is one still open closes the fonts inside that one.
        std::vector<const SwfTextFormat*> fonts{&outer};
        // Two formats share a font when face, size, colour, letter spacing and kerning all match;
        // bold, italic, underline and links do not count.
        auto sameFont = [](const SwfTextFormat& x, const SwfTextFormat& y) {
            return x.font == y.font && x.size == y.size && x.color == y.color && x.letterSpacing == y.letterSpacing &&
                   x.kerning == y.kerning;
        };
        // An empty paragraph still writes its run tags once, for the format of its \r.
        if (start == end) {
            openInner(outer);
            closeInner(outer);
        }
        // Each run is a stretch of equal format indexes. "ab" in one format followed by a bold "c"
        // in the same font writes ab, then <B>c</B>, inside the one FONT.
        for (size_t i = start; i < end;) {
            size_t j = i;
            const SwfTextFormat& f = FormatAt(i);
            while (j < end && m_formatOf[j] == m_formatOf[i])
                ++j;
            // Searches the open fonts from innermost outwards for one that matches this run. When
            // one is found, the fonts inside it are closed and it is reused.
            size_t k = fonts.size();
            while (k > 0 && !sameFont(*fonts[k - 1], f))
                --k;
            if (k > 0) {
                for (; fonts.size() > k; fonts.pop_back())
                    out += "</FONT>";
            } else {
                // Otherwise a new FONT lists only what differs from the innermost open font, for
                // example just COLOR for a run that only changes colour.
                const SwfTextFormat& top = *fonts.back();
                std::string diff;
                if (f.font != top.font)
                    diff += " FACE=\"" + EscapeAttr(f.font) + "\"";
                if (f.size != top.size)
                    diff += " SIZE=\"" + Number(f.size) + "\"";
                if (f.color != top.color)
                    diff += " COLOR=\"" + ColorHex(f.color) + "\"";
                if (f.letterSpacing != top.letterSpacing)
                    diff += " LETTERSPACING=\"" + Number(f.letterSpacing) + "\"";
                if (f.kerning != top.kerning)
                    diff += std::string(" KERNING=\"") + (f.kerning ? "1" : "0") + "\"";
                out += "<FONT" + diff + ">";
                fonts.push_back(&f);
            }
            openInner(f);
            out += Escape(m_text.substr(i, j - i));
            closeInner(f);
            i = j;
        }
        // Every FONT still open, the outer one included, is closed before the paragraph ends.
        for (size_t k = 0; k < fonts.size(); ++k)
            out += "</FONT>";
        out += pf.bullet ? "</LI>" : "</P>";
        if (!tf.empty())
            out += "</TEXTFORMAT>";
        if (last)
            break;
        // A \r at the very end of the text ends the loop, so "a\r" gives one paragraph rather than
        // a trailing empty one.
        start = end + 1;
        if (start == m_text.size())
            break;
    }
    return out;
}

// ------------------------------------------------------------------- layout

const std::vector<SwfTextLine>& SwfTextField::Layout(const SwfGlyphMeasure& measure) const
{
    // A valid cache is returned as it is, without consulting measure.
    if (m_layoutValid)
        return m_lines;
    m_lines.clear();
    // The box is the bounds less a 40-twip gutter on each side. Layout works in twips, so pixel
    // margins and spacing are multiplied by 20.
    const double boxWidth = double(bounds.xMax) - bounds.xMin - 2 * kGutter;
    size_t start = 0;
    double y = 0;
    // A line's ascent and descent are the largest over the formats of its characters, and its
    // leading is the largest leading in twips. An empty line measures the character at its start
    // (its \r); at the end of the text it measures the last character, or newFormat when the text
    // is empty.
    auto lineMetrics = [&](SwfTextLine& line) {
        double ascent = 0, descent = 0, leading = 0;
        const size_t last = std::max(line.end, line.start + 1);
        uint16_t seen = UINT16_MAX;
        for (size_t k = line.start; k < last; ++k) {
            const SwfTextFormat* f = &newFormat;
            if (k < m_text.size()) {
                // seen skips repeated indexes, so a run in one format is measured once.
                if (m_formatOf[k] == seen)
                    continue;
                seen = m_formatOf[k];
                f = &FormatAt(k);
            } else if (!m_text.empty()) {
                f = &FormatAt(m_text.size() - 1);
            }
            double a = 0, d = 0;
            measure.vertical(*f, a, d);
            ascent = std::max(ascent, a);
            descent = std::max(descent, d);
            leading = std::max(leading, f->leading * 20);
            if (k >= m_text.size())
                break;
        }
        line.ascent = ascent;
        line.descent = descent;
        line.leading = leading;
    };
    const bool breakLines = multiline || true;
    while (start <= m_text.size() && m_lines.size() < 100000) {
        size_t paraEnd = breakLines ? m_text.find(u'\r', start) : std::u16string::npos;
        if (!multiline && paraEnd != std::u16string::npos) {
            // A single-line field still breaks at \r in the reference; keep lines.
        }
        if (paraEnd == std::u16string::npos)
            paraEnd = m_text.size();
        // Paragraph attributes come from the paragraph's first character; at the end of the text
        // they come from the last character.
        const SwfTextFormat& pf = FormatAt(std::min(start, m_text.empty() ? 0 : m_text.size() - 1));
        // A bulleted paragraph leaves room for its bullet before the text.
        const double bulletIndent = pf.bullet ? kBulletIndent : 0;
        // avail is the width lines may fill. Bounds 2080 twips wide with a 5-pixel left margin and
        // no bullet give 2080 - 80 - 100 = 1900.
        const double avail = boxWidth - 20 * (pf.leftMargin + pf.rightMargin + pf.blockIndent) - bulletIndent;
        size_t i = start;
        bool firstLine = true;
        // A do-while, so that an empty paragraph still yields one empty line.
        do {
            SwfTextLine line;
            line.start = i;
            // Only the first line of a paragraph is indented.
            double x = firstLine ? 20 * pf.indent : 0;
            size_t lastBreak = std::u16string::npos;
            double widthAtBreak = 0;
            size_t k = i;
            for (; k < paraEnd; ++k) {
                const SwfTextFormat& f = FormatAt(k);
                // In a password field every character is measured as *.
                char16_t ch = password ? u'*' : m_text[k];
                double adv = measure.advance(ch, f) + 20 * f.letterSpacing;
                // A line always takes at least one character (k > i), and wrapping happens only
                // when avail is positive. On overflow the line ends just after its last space, or
                // before the overflowing character when the line has no space.
                if (wordWrap && k > i && x + adv > avail && avail > 0) {
                    if (lastBreak != std::u16string::npos) {
                        k = lastBreak + 1;
                        x = widthAtBreak;
                    }
                    break;
                }
                x += adv;
                // A line broken at a space keeps the space in its width.
                if (m_text[k] == u' ') {
                    lastBreak = k;
                    widthAtBreak = x;
                }
            }
            line.end = k;
            // From version 8, spaces ending a right-aligned or centred line take no room.
            if (version >= 8 && (pf.align == TextAlign::Right || pf.align == TextAlign::Center))
                for (size_t j = k; j > i && m_text[j - 1] == u' ' && !password; --j)
                    x -= measure.advance(u' ', FormatAt(j - 1)) + 20 * FormatAt(j - 1).letterSpacing;
            line.width = x;
            // line.x starts at the margin, block indent and bullet room. Alignment adds the spare
            // width, halved for centring, and never moves the line left of that start.
            line.x = 20 * (pf.leftMargin + pf.blockIndent) + bulletIndent;
            lineMetrics(line);
            // The previous line's leading goes between it and this line. y is this line's top, and
            // then advances by the line's height.
            if (!m_lines.empty())
                y += m_lines.back().leading;
            line.y = y;
            y += line.ascent + line.descent;
            double room = avail - line.width;
            if (pf.align == TextAlign::Right)
                line.x += std::max(0.0, room);
            else if (pf.align == TextAlign::Center)
                line.x += std::max(0.0, room / 2);
            m_lines.push_back(line);
            firstLine = false;
            i = k;
        } while (i < paraEnd);
        // Layout continues after the \r. A \r at the very end still yields a final empty line at
        // m_text.size().
        start = paraEnd + 1;
        if (paraEnd >= m_text.size())
            break;
    }
    m_layoutValid = true;
    return m_lines;
}

// The widest line's width, in twips.
double SwfTextField::TextWidth(const SwfGlyphMeasure& measure) const
{
    if (m_text.empty())
        return 0;
    double w = 0;
    for (const SwfTextLine& l : Layout(measure))
        w = std::max(w, l.width);
    return w;
}

double SwfTextField::TextHeight(const SwfGlyphMeasure& measure) const
{
    if (m_text.empty())
        return 0;
    const auto& lines = Layout(measure);
    if (lines.empty())
        return 0;
    const SwfTextLine& l = lines.back();
    // The empty line after a final line break has no height; the leading
    // above it stays.
    if (lines.size() > 1 && l.start == l.end && l.start == m_text.size()) {
        const SwfTextLine& p = lines[lines.size() - 2];
        return p.y + p.ascent + p.descent + p.leading;
    }
    // The leading under the text counts when it is a single line.
    return l.y + l.ascent + l.descent + (lines.size() == 1 ? l.leading : 0);
}

int SwfTextField::MaxScroll(const SwfGlyphMeasure& measure) const
{
    const auto& lines = Layout(measure);
    const double visible = double(bounds.yMax) - bounds.yMin - 2 * kGutter;
    if (lines.empty())
        return 1;
    const double total = lines.back().y + lines.back().ascent + lines.back().descent;
    if (total <= visible)
        return 1;
    // The first line from which the rest fits.
    for (size_t k = 0; k < lines.size(); ++k)
        if (total - lines[k].y <= visible)
            return static_cast<int>(k) + 1;
    return static_cast<int>(lines.size());
}

// Returns the 1-based number of the last line whose bottom lies within the visible height below
// the top of line scroll, with scroll clamped to 1 through the line count. The first line counts
// even when it alone overflows.
int SwfTextField::BottomScroll(const SwfGlyphMeasure& measure) const
{
    const auto& lines = Layout(measure);
    if (lines.empty())
        return 1;
    const double visible = double(bounds.yMax) - bounds.yMin - 2 * kGutter;
    size_t first = static_cast<size_t>(std::clamp(scroll, 1, static_cast<int>(lines.size())) - 1);
    double top = lines[first].y;
    size_t k = first;
    while (k + 1 < lines.size() && lines[k + 1].y + lines[k + 1].ascent + lines[k + 1].descent - top <= visible)
        ++k;
    return static_cast<int>(k) + 1;
}

// Fits the bounds to the text plus the gutters. Height always changes; width changes only without
// word wrap, anchored at the left edge, the centre or the right edge.
void SwfTextField::ApplyAutoSize(const SwfGlyphMeasure& measure)
{
    if (autoSize == AutoSize::None)
        return;
    const double h = TextHeight(measure) + 2 * kGutter;
    if (!wordWrap) {
        const double w = TextWidth(measure) + 2 * kGutter;
        const double old = double(bounds.xMax) - bounds.xMin;
        double left = bounds.xMin;
        // Centring shrinks around the middle: a 1000-wide box with 600 of text plus gutters moves
        // xMin right by 200.
        if (autoSize == AutoSize::Center)
            left = bounds.xMin + (old - w) / 2;
        else if (autoSize == AutoSize::Right)
            left = bounds.xMax - w;
        // autoShiftX accumulates how far xMin moves, computed from the rounded new left edge
        // before xMin is overwritten.
        autoShiftX += static_cast<double>(std::lround(left)) - bounds.xMin;
        bounds.xMin = static_cast<int32_t>(std::lround(left));
        bounds.xMax = static_cast<int32_t>(std::lround(left + w));
    }
    // Only yMax changes, so the top edge stays where it was.
    bounds.yMax = static_cast<int32_t>(std::lround(bounds.yMin + h));
    // The bounds changed, so the next Layout wraps against the new width.
    m_layoutValid = false;
}

} // namespace fnk::swf
