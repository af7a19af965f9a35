/*
 * Builds a movie's character dictionary and its timelines from the tags that SwfReader has already
 * split out. The constructor runs ReadTimeline over the main tags. ReadTimeline turns control tags
 * into per-frame commands and passes every other tag to ReadDefinition. ReadDefinition parses each
 * definition into a Character stored by id through AddCharacter, where the first definition wins,
 * and DefineSprite recurses into ReadTimeline one nesting level deeper. A SwfParseError is caught
 * per tag and turned into a warning, so only that tag is lost. Action code is kept as offset and
 * length ranges of the movie's data, which ActionBytes resolves later.
 */
#include "SwfCharacterLibrary.h"

#include "ByteReader.h"
#include "SwfBitReader.h"
#include "SwfBitmapDecoder.h"
#include "SwfConstants.h"
#include "SwfParseError.h"
#include "SwfReader.h"

#include <algorithm>
#include <cstring>
#include <cctype>

namespace fnk::swf {

namespace {

/// The glyph outlines of a font's offset table: glyph i lies from
/// tableStart + offsets[i] to the next glyph's start, the last one to end.
/// A glyph whose range falls outside the body is an empty outline.
template <typename Offset>
void ReadGlyphs(std::span<const uint8_t> body, size_t tableStart, const std::vector<Offset>& offsets, size_t end,
                std::vector<QPainterPath>& glyphs)
{
    // Glyph i ends where glyph i+1 starts. For example, with tableStart 2, offsets {4, 10} and end
    // 20, glyph 0 covers bytes 6 to 12 and glyph 1 covers bytes 12 to 20.
    const size_t n = offsets.size();
    for (size_t i = 0; i < n; ++i) {
        const size_t a = tableStart + offsets[i];
        const size_t b = i + 1 < n ? tableStart + offsets[i + 1] : end;
        // A reversed or out-of-body range still pushes an empty path, so glyph indices stay
        // aligned with the offset table.
        if (a > body.size() || b > body.size() || b < a) {
            glyphs.emplace_back();
            continue;
        }
        // A glyph is built like a shape, and only the first fill path of its first layer is kept;
        // a glyph with no fill yields an empty path.
        ShapeGeometry geo = ShapeGeometry::Build(SwfShapeParser::ParseGlyph(body.subspan(a, b - a)));
        glyphs.push_back(geo.layers.empty() || geo.layers[0].fills.empty() ? QPainterPath()
                                                                           : geo.layers[0].fills[0].path);
    }
}

// Reads three colour bytes, plus a fourth for alpha when asked; without alpha the colour is
// opaque. Callers check r.Ok() for truncation.
Rgba ReadRgb(ByteReader& r, bool alpha)
{
    Rgba c;
    c.r = r.U8();
    c.g = r.U8();
    c.b = r.U8();
    c.a = alpha ? r.U8() : 255;
    return c;
}

// Lowercases byte by byte; the cast to unsigned char keeps bytes above 127 valid input for
// std::tolower.
std::string Lower(std::string s)
{
    for (char& ch : s)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return s;
}

// PlaceObject has a fixed layout, while PlaceObject2 and PlaceObject3 are driven by flag bytes.
// bodyOffset turns reader offsets into movie-data offsets for the clip action ranges.
PlaceCommand ReadPlace(ByteReader& r, TagCode code, size_t bodyOffset, uint8_t version)
{
    PlaceCommand p;
    SwfBitReader bits(r);
    if (code == TagCode::PlaceObject) {
        p.characterId = r.U16LE();
        p.hasCharacter = true;
        p.depth = r.U16LE();
        p.matrix = bits.ReadMatrix();
        // The colour transform is optional in PlaceObject and is read only when bytes remain after
        // the matrix.
        if (r.Ok() && !r.AtEnd())
            p.colorTransform = bits.ReadColorTransform(false);
        if (!r.Ok())
            throw SwfParseError("PlaceObject cut short", r.FailOffset());
        return p;
    }
    uint8_t f1 = r.U8();
    // Only PlaceObject3 has a second flag byte; a zero value turns off every f2 branch for
    // PlaceObject2.
    uint8_t f2 = code == TagCode::PlaceObject3 ? r.U8() : 0;
    p.depth = r.U16LE();
    p.move = f1 & 0x01;
    const bool hasCharacter = f1 & 0x02;
    // The class name is read only to move past it and is not kept.
    if ((f2 & 0x08) || ((f2 & 0x10) && hasCharacter))
        r.CString();  // class name
    p.hasCharacter = hasCharacter;
    if (hasCharacter)
        p.characterId = r.U16LE();
    if (f1 & 0x04)
        p.matrix = bits.ReadMatrix();
    if (f1 & 0x08)
        p.colorTransform = bits.ReadColorTransform(true);
    if (f1 & 0x10)
        p.ratio = r.U16LE();
    if (f1 & 0x20)
        p.name = r.CString();
    if (f1 & 0x40)
        p.clipDepth = r.U16LE();
    // Only the fixed fields must be complete. Later failures, in filters or clip actions, keep
    // what was read instead of throwing.
    if (!r.Ok())
        throw SwfParseError("PlaceObject2 cut short", r.FailOffset());
    // Once a filter list fails, the reader's position is no longer known, so the remaining
    // PlaceObject3 fields and clip actions are skipped.
    bool filtersOk = true;
    if (code == TagCode::PlaceObject3) {
        if (f2 & 0x01) {
            std::vector<SwfFilter> filters;
            filtersOk = ReadFilterList(r, filters);
            p.filters = std::move(filters);
        }
        if (filtersOk) {
            if (f2 & 0x02)
                p.blendMode = r.U8();
            // This byte is read to advance the reader and is discarded.
            if (f2 & 0x04)
                r.U8();
            if (f2 & 0x20) {
                uint8_t visible = r.U8();
                // visible is set only when the byte was really there; otherwise it stays unset.
                if (r.Ok())
                    p.visible = visible != 0;
            }
            if (f2 & 0x40)
                r.Skip(4);  // background colour
        }
    }
    if ((f1 & 0x80) && filtersOk && r.Ok()) {
        // Clip actions: reserved, all flags, then records up to a zero flag.
        const bool wide = version >= 6;
        // Skips the reserved field and the all-events field that come before the records.
        r.U16LE();
        if (wide)
            r.U32LE();
        else
            r.U16LE();
        // At most 64 handlers are kept per placement.
        while (r.Ok() && p.clipActions.size() < 64) {
            uint32_t flags = wide ? r.U32LE() : r.U16LE();
            if (!r.Ok() || flags == 0)
                break;
            uint32_t size = r.U32LE();
            // A record whose size runs past the body ends the list; earlier handlers are kept.
            if (!r.Ok() || size > r.Remaining())
                break;
            size_t start = r.Offset();
            uint32_t key = 0;
            // A key press record begins with a key code byte, which is left out of the action
            // range and stored in bits 24 to 31. For example, flags 0x20000 with key 13 become
            // 0x0D020000.
            if ((flags & kClipKeyPress) && size > 0) {
                key = r.U8();
                --size;
                ++start;
            }
            r.Skip(size);
            p.clipActions.emplace_back(flags | key << 24, ActionCommand{bodyOffset + start, size, 0});
        }
    }
    return p;
}

// Replaces the six named entities in one pass and copies any other '&' unchanged. The output is
// not scanned again, so "&amp;lt;" becomes "&lt;".
std::string DecodeEntities(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            static const std::pair<const char*, const char*> kEntities[] = {
                {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&nbsp;", " "}};
            bool done = false;
            for (auto [from, to] : kEntities) {
                size_t n = std::char_traits<char>::length(from);
                // Near the end of the string, compare uses the shorter remainder, which cannot
                // match a longer entity.
                if (s.compare(i, n, from) == 0) {
                    out += to;
                    // Minus one because the loop's own increment moves past the last character of
                    // the entity.
                    i += n - 1;
                    done = true;
                    break;
                }
            }
            if (done)
                continue;
        }
        out += s[i];
    }
    return out;
}

/// The visible text of an HTML edit text: tags removed, paragraphs and
/// breaks turned into line ends, entities decoded.
std::string StripHtml(const std::string& html)
{
    std::string out;
    size_t i = 0;
    while (i < html.size()) {
        if (html[i] == '<') {
            // A '<' with no closing '>' ends the text, and everything after it is dropped.
            size_t end = html.find('>', i);
            if (end == std::string::npos)
                break;
            std::string tag = Lower(html.substr(i + 1, end - i - 1));
            // Tags are matched case-insensitively. Any tag starting with "br" (such as <br/> or
            // <BR>), and closing p and li tags, become a line end; all other tags vanish.
            if (tag.rfind("br", 0) == 0 || tag == "/p" || tag == "/li")
                out += '\n';
            i = end + 1;
            continue;
        }
        out += html[i++];
    }
    // Trailing line ends, such as the one from a final </p>, are removed, so "<p>Hi</p>" gives
    // "Hi".
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    // Entities are decoded only after tags are removed, so an encoded "&lt;" in the text never
    // opens a tag.
    return DecodeEntities(out);
}

} // namespace

// Errors from SwfReader::Read propagate to the caller; the library is returned as shared and
// const.
std::shared_ptr<const SwfCharacterLibrary> SwfCharacterLibrary::Load(std::span<const uint8_t> file)
{
    return std::make_shared<const SwfCharacterLibrary>(SwfReader::Read(file));
}

SwfCharacterLibrary::SwfCharacterLibrary(SwfMovie movie) : m_movie(std::move(movie))
{
    // The whole dictionary is parsed here, up front; nesting 0 marks the main timeline, which
    // alone may set the background.
    ReadTimeline(m_movie.Tags(), m_root, m_movie.Header().frameCount, 0);
}

// Returns null for an undefined id. The pointer stays valid as long as the library does, because
// std::map does not move its elements.
const Character* SwfCharacterLibrary::Find(uint16_t id) const
{
    auto it = m_characters.find(id);
    return it == m_characters.end() ? nullptr : &it->second;
}

std::span<const uint8_t> SwfCharacterLibrary::ActionBytes(const ActionCommand& a) const
{
    const auto& d = m_movie.Data();
    // The check is written as a subtraction so that offset plus length cannot overflow; a range
    // outside the data yields an empty span.
    if (a.offset > d.size() || a.length > d.size() - a.offset)
        return {};
    return std::span<const uint8_t>(d).subspan(a.offset, a.length);
}

void SwfCharacterLibrary::Warn(const SwfTag& tag, const std::string& what)
{
    // At most 1000 warnings are kept; later ones are dropped.
    if (m_warnings.size() < 1000)
        m_warnings.push_back("tag " + std::to_string(tag.code) + " at byte " + std::to_string(tag.headerOffset) +
                             ": " + what);
}

// std::map::emplace leaves an existing entry in place, so a later duplicate is discarded without a
// warning.
void SwfCharacterLibrary::AddCharacter(uint16_t id, Character c)
{
    // The first definition of an id wins, as in players.
    m_characters.emplace(id, std::move(c));
}

void SwfCharacterLibrary::ReadTimeline(const std::vector<SwfTag>& tags, Timeline& tl, uint16_t declaredFrames,
                                       int nesting)
{
    // Commands gather here until a ShowFrame closes the frame.
    std::vector<FrameCommand> current;
    for (const SwfTag& tag : tags) {
        const TagCode code = static_cast<TagCode>(tag.code);
        ByteReader r(m_movie.Body(tag));
        try {
            switch (code) {
            case TagCode::ShowFrame:
                // Frames beyond kMaxFrames are dropped, but current is still cleared so its
                // commands do not carry over.
                if (tl.frames.size() < size_t(kMaxFrames))
                    tl.frames.push_back(std::move(current));
                current.clear();
                break;
            case TagCode::PlaceObject:
            case TagCode::PlaceObject2:
            case TagCode::PlaceObject3:
                current.emplace_back(std::in_place_type<PlaceCommand>,
                                     ReadPlace(r, code, tag.bodyOffset, m_movie.Header().version));
                break;
            case TagCode::RemoveObject:
                // RemoveObject has a character id before its depth, which is skipped; the
                // fallthrough then reads the depth both tags share.
                r.U16LE();
                [[fallthrough]];
            case TagCode::RemoveObject2: {
                RemoveCommand rc{r.U16LE()};
                // A truncated remove is dropped without a warning.
                if (r.Ok())
                    current.emplace_back(std::in_place_type<RemoveCommand>, rc);
                break;
            }
            case TagCode::DoAction:
                // The action bytes are not parsed here; only their range in the movie's data is
                // kept.
                current.emplace_back(std::in_place_type<ActionCommand>, ActionCommand{tag.bodyOffset, tag.bodyLength});
                break;
            case TagCode::DoInitAction:
                // The first two bytes name the sprite. Id 0 is stored as 0xFFFF because initSprite
                // 0 marks a plain DoAction. Bodies of two bytes or fewer add nothing.
                if (tag.bodyLength > 2) {
                    uint16_t sprite = r.U16LE();
                    current.emplace_back(std::in_place_type<ActionCommand>,
                                         ActionCommand{tag.bodyOffset + 2, tag.bodyLength - 2, sprite ? sprite : uint16_t(0xFFFF)});
                }
                break;
            case TagCode::ExportAssets: {
                uint16_t count = r.U16LE();
                for (uint16_t i = 0; i < count && r.Ok(); ++i) {
                    uint16_t cid = r.U16LE();
                    std::string name = r.CString();
                    // A name exported again names the later character.
                    if (r.Ok() && (m_exports.size() < 65536 || m_exports.count(name)))
                        m_exports[name] = cid;
                }
                break;
            }
            case TagCode::FrameLabel: {
                std::string label = r.CString();
                if (r.Ok())
                    tl.labels.emplace(Lower(label), static_cast<int>(tl.frames.size()));
                break;
            }
            case TagCode::SetBackgroundColor:
                // Only the main timeline's first complete SetBackgroundColor counts. A truncated
                // one leaves m_hasBackground false, so a later tag can still set it.
                if (nesting == 0 && !m_hasBackground) {
                    m_background = ReadRgb(r, false);
                    m_hasBackground = r.Ok();
                }
                break;
            default:
                // Every other tag, in sprites too, goes to the one shared dictionary.
                ReadDefinition(tag, nesting);
                break;
            }
        } catch (const SwfParseError& e) {
            // The failing tag is skipped and the tags after it are still read. ReadPlace throws
            // before anything is pushed, so no partial command remains.
            Warn(tag, e.what());
        }
    }
    // Commands after the last ShowFrame make a frame only when the movie
    // would otherwise have none, or claims more frames than it showed.
    if (!current.empty() && (tl.frames.empty() || tl.frames.size() < declaredFrames))
        tl.frames.push_back(std::move(current));
    // Every timeline has at least one frame, even if it is empty.
    if (tl.frames.empty())
        tl.frames.emplace_back();
}

// Throws SwfParseError on malformed data, and the ReadTimeline call around it turns that into a
// warning.
void SwfCharacterLibrary::ReadDefinition(const SwfTag& tag, int nesting)
{
    const TagCode code = static_cast<TagCode>(tag.code);
    std::span<const uint8_t> body = m_movie.Body(tag);
    ByteReader r(body);
    switch (code) {
    case TagCode::DefineShape:
    case TagCode::DefineShape2:
    case TagCode::DefineShape3:
    case TagCode::DefineShape4: {
        uint16_t id = r.U16LE();
        // The tag variant is passed to the parser as 1 to 4.
        int version = code == TagCode::DefineShape ? 1 : code == TagCode::DefineShape2 ? 2
                      : code == TagCode::DefineShape3 ? 3 : 4;
        Shape s = SwfShapeParser::ParseDefineShape(r, version);
        AddCharacter(id, ShapeCharacter{ShapeGeometry::Build(s)});
        break;
    }
    case TagCode::DefineMorphShape:
    case TagCode::DefineMorphShape2: {
        uint16_t id = r.U16LE();
        AddCharacter(id, MorphCharacter{SwfShapeParser::ParseMorphShape(r, code == TagCode::DefineMorphShape ? 1 : 2)});
        break;
    }
    case TagCode::JpegTables:
        // Only the first JpegTables tag is kept. Bitmaps share it by pointer, and bitmaps defined
        // before it get a null pointer.
        if (!m_jpegTables)
            m_jpegTables = std::make_shared<const std::vector<uint8_t>>(body.begin(), body.end());
        break;
    case TagCode::DefineBits:
    case TagCode::DefineBitsJpeg2:
    case TagCode::DefineBitsJpeg3:
    case TagCode::DefineBitsJpeg4:
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2: {
        uint16_t id = r.U16LE();
        if (!r.Ok())
            throw SwfParseError("bitmap id missing", tag.bodyOffset);
        // Only the header is read now; the pixels are decoded when the
        // bitmap is first drawn.
        const std::span<const uint8_t> rest = body.subspan(2);
        BitmapCharacter b;
        try {
            auto lazy = std::make_shared<const LazyBitmap>(code, std::vector<uint8_t>(rest.begin(), rest.end()),
                                                           m_jpegTables, m_bitmapMemory);
            b.width = lazy->Size().width();
            b.height = lazy->Size().height();
            b.bitmap = std::move(lazy);
        } catch (const std::invalid_argument& e) {
            // A header that LazyBitmap rejects becomes a parse error that names the bitmap id.
            throw SwfParseError("bitmap " + std::to_string(id) + ": " + e.what(), tag.bodyOffset);
        }
        AddCharacter(id, std::move(b));
        break;
    }
    case TagCode::DefineFont: {
        uint16_t id = r.U16LE();
        FontCharacter f;
        // Offsets are measured from the start of the offset table, just after the id.
        size_t tableStart = r.Offset();
        uint16_t first = r.U16LE();
        if (!r.Ok())
            throw SwfParseError("font offset table cut short", tag.bodyOffset);
        // The first offset also gives the table's size in bytes, at two bytes per entry. For
        // example, a first offset of 8 means 4 glyphs, so 3 more offsets are read.
        size_t n = first / 2;
        std::vector<uint16_t> offs{first};
        for (size_t i = 1; i < n; ++i)
            offs.push_back(r.U16LE());
        if (!r.Ok())
            throw SwfParseError("font offset table cut short", tag.bodyOffset + r.FailOffset());
        // In DefineFont the last glyph runs to the end of the body.
        ReadGlyphs(body, tableStart, offs, body.size(), f.glyphs);
        AddCharacter(id, std::move(f));
        break;
    }
    case TagCode::DefineFont2:
    case TagCode::DefineFont3: {
        uint16_t id = r.U16LE();
        FontCharacter f;
        uint8_t flags = r.U8();
        r.U8();  // language
        // The name is prefixed by a one-byte length.
        f.name = r.String(r.U8());
        f.bold = flags & 0x01;
        f.italic = flags & 0x02;
        const bool wideCodes = flags & 0x04, wideOffsets = flags & 0x08, hasLayout = flags & 0x80;
        if (code == TagCode::DefineFont3)
            f.emSize = 20480;
        size_t n = r.U16LE();
        size_t tableStart = r.Offset();
        // Checks that the whole offset table is present before reading up to 65535 entries.
        if (!r.Has(n * (wideOffsets ? 4 : 2)))
            throw SwfParseError("font glyph count exceeds the data", tag.bodyOffset + r.Offset());
        std::vector<size_t> offs;
        for (size_t i = 0; i < n; ++i)
            offs.push_back(wideOffsets ? r.U32LE() : r.U16LE());
        // The code table offset has the same width as the glyph offsets; it is read when there are
        // glyphs or two bytes remain, and is 0 otherwise.
        size_t codeOffset = n > 0 || r.Has(2) ? (wideOffsets ? r.U32LE() : r.U16LE()) : 0;
        if (!r.Ok())
            throw SwfParseError("font tables cut short", tag.bodyOffset + r.FailOffset());
        // The code table begins where the last glyph ends.
        size_t codeStart = tableStart + codeOffset;
        ReadGlyphs(body, tableStart, offs, codeStart, f.glyphs);
        // Codes and layout are read only when the code table lies inside the body and the seek
        // succeeds; otherwise the font has glyphs but no codes.
        if (n > 0 && codeStart < body.size() && r.Seek(codeStart)) {
            for (size_t i = 0; i < n && r.Ok(); ++i)
                f.codes.push_back(wideCodes ? r.U16LE() : r.U8());
            if (hasLayout) {
                f.ascent = r.I16LE();
                f.descent = r.I16LE();
                f.leading = r.I16LE();
                for (size_t i = 0; i < n && r.Ok(); ++i)
                    f.advances.push_back(r.I16LE());
            }
            // After truncation, the codes already read are kept, but advances are cleared, so
            // advances are either complete or empty.
            if (!r.Ok()) {
                f.codes.resize(std::min(f.codes.size(), n));
                f.advances.clear();
            }
        }
        AddCharacter(id, std::move(f));
        break;
    }
    case TagCode::DefineText:
    case TagCode::DefineText2: {
        uint16_t id = r.U16LE();
        TextCharacter t;
        SwfBitReader bits(r);
        // Bit-packed fields share the byte reader's position through bits.
        t.bounds = bits.ReadRect();
        t.matrix = bits.ReadMatrix();
        unsigned glyphBits = r.U8(), advanceBits = r.U8();
        // Field widths above 32 are rejected, since UB and SB return 32-bit values.
        if (glyphBits > 32 || advanceBits > 32)
            throw SwfParseError("text glyph field widths out of range", tag.bodyOffset);
        // Each record starts from the previous record's font, colour and height. x and y carry
        // across records, and x grows by each advance, so a run that starts at x 100 with advances
        // 20 and 30 leaves the next run at 150 unless it sets X.
        TextRun state;
        double x = 0, y = 0;
        while (r.Ok()) {
            uint8_t flags = r.U8();
            if (flags == 0 || !r.Ok())
                break;
            TextRun run = state;
            run.glyphs.clear();
            if (flags & 0x08)
                run.fontId = r.U16LE();
            if (flags & 0x04)
                run.color = ReadRgb(r, code == TagCode::DefineText2);
            if (flags & 0x01)
                x = r.I16LE();
            if (flags & 0x02)
                y = r.I16LE();
            if (flags & 0x08)
                run.height = r.U16LE();
            unsigned count = r.U8();
            run.x = x;
            run.y = y;
            for (unsigned i = 0; i < count && r.Ok(); ++i) {
                uint32_t g = bits.UB(glyphBits);
                int32_t adv = bits.SB(advanceBits);
                run.glyphs.emplace_back(g, adv);
                x += adv;
            }
            // Glyph entries are bit-packed, so the next record's flags begin on a byte boundary.
            bits.Align();
            state = run;
            // Runs beyond 10000 are dropped, but parsing goes on so x keeps advancing.
            if (t.runs.size() < 10000)
                t.runs.push_back(std::move(run));
        }
        AddCharacter(id, std::move(t));
        break;
    }
    case TagCode::DefineEditText: {
        uint16_t id = r.U16LE();
        EditTextCharacter e;
        SwfBitReader bits(r);
        e.bounds = bits.ReadRect();
        uint8_t a = r.U8(), b = r.U8();
        const bool hasText = a & 0x80;
        e.wordWrap = a & 0x40;
        e.multiline = a & 0x20;
        e.password = a & 0x10;
        e.readOnly = a & 0x08;
        const bool hasColor = a & 0x04, hasMaxLength = a & 0x02;
        e.hasFont = a & 0x01;
        const bool hasFontClass = b & 0x80;
        e.autoSize = b & 0x40;
        const bool hasLayout = b & 0x20;
        e.noSelect = b & 0x10;
        e.border = b & 0x08;
        e.html = b & 0x02;
        e.useOutlines = b & 0x01;
        if (e.hasFont)
            e.fontId = r.U16LE();
        if (hasFontClass)
            e.fontClass = r.CString();
        // A height follows either a font id or a font class.
        if (e.hasFont || hasFontClass)
            e.height = r.U16LE();
        if (hasColor)
            e.color = ReadRgb(r, true);
        if (hasMaxLength)
            e.maxLength = r.U16LE();
        if (hasLayout) {
            e.align = r.U8();
            e.leftMargin = r.U16LE();
            e.rightMargin = r.U16LE();
            e.indent = r.U16LE();
            e.leading = r.I16LE();
        }
        // The variable name is always present, though it may be empty.
        e.variable = r.CString();
        if (hasText) {
            std::string text = r.CString();
            // text is the visible text with HTML stripped; rawText keeps the bytes as read.
            e.text = e.html ? StripHtml(text) : text;
            e.rawText = text;
        }
        // Any truncation discards the whole edit text.
        if (!r.Ok())
            throw SwfParseError("DefineEditText cut short", tag.bodyOffset + r.FailOffset());
        AddCharacter(id, std::move(e));
        break;
    }
    case TagCode::DefineButton:
    case TagCode::DefineButton2: {
        uint16_t id = r.U16LE();
        ButtonCharacter btn;
        size_t actionOffset = 0;
        if (code == TagCode::DefineButton2) {
            btn.trackAsMenu = r.U8() & 0x01;
            // The action offset counts from the offset field itself, and 0 means no actions. For
            // example, a field at byte 3 holding 40 puts the actions at byte 43.
            size_t at = r.Offset();
            uint16_t off = r.U16LE();
            actionOffset = off ? at + off : 0;
        }
        SwfBitReader bits(r);
        // Records continue until a zero flags byte.
        while (r.Ok()) {
            uint8_t flags = r.U8();
            if (flags == 0 || !r.Ok())
                break;
            ButtonRecord rec;
            rec.characterId = r.U16LE();
            rec.depth = r.U16LE();
            rec.matrix = bits.ReadMatrix();
            if (code == TagCode::DefineButton2) {
                rec.colorTransform = bits.ReadColorTransform(true);
                std::vector<SwfFilter> unused;  // buttons are drawn without their filters
                // The filter list is read only to advance the reader; if it fails, record reading
                // stops.
                if ((flags & 0x10) && !ReadFilterList(r, unused))
                    break;
                // The blend mode byte is skipped.
                if (flags & 0x20)
                    r.U8();
            }
            rec.states = flags & 0x0F;
            // Up records are capped at 256 and all records at 1024; a record read after a failure
            // is not added.
            if (r.Ok() && (flags & 0x01) && btn.upRecords.size() < 256)
                btn.upRecords.push_back(rec);
            if (r.Ok() && btn.records.size() < 1024)
                btn.records.push_back(rec);
        }
        if (code == TagCode::DefineButton && r.Ok()) {
            // The rest of a DefineButton is one action list run on release.
            btn.actions.push_back({kOverDownToOverUp, ActionCommand{tag.bodyOffset + r.Offset(), r.Remaining(), 0}});
        } else if (actionOffset && actionOffset < tag.bodyLength) {
            ByteReader ar(m_movie.Body(tag));
            ar.Seek(actionOffset);
            // Each action record holds a 16-bit size counted from its own start, then conditions;
            // size 0 marks the last record, which runs to the body end. For example, at 43 with
            // size 10, the bytes are 47 to 53 and the next record is at 53. At most 256 are kept.
            while (ar.Ok() && !ar.AtEnd() && btn.actions.size() < 256) {
                size_t at = ar.Offset();
                uint16_t size = ar.U16LE();
                uint16_t cond = ar.U16LE();
                if (!ar.Ok())
                    break;
                size_t start = ar.Offset();
                size_t end = size ? at + size : tag.bodyLength;
                // A size that points backwards or past the body stops the list.
                if (end < start || end > tag.bodyLength)
                    break;
                btn.actions.push_back({cond, ActionCommand{tag.bodyOffset + start, end - start, 0}});
                if (!size)
                    break;
                ar.Seek(end);
            }
        }
        // A stable sort by depth keeps file order among records at the same depth.
        std::stable_sort(btn.records.begin(), btn.records.end(),
                         [](const ButtonRecord& x, const ButtonRecord& y) { return x.depth < y.depth; });
        std::stable_sort(btn.upRecords.begin(), btn.upRecords.end(),
                         [](const ButtonRecord& x, const ButtonRecord& y) { return x.depth < y.depth; });
        AddCharacter(id, std::move(btn));
        break;
    }
    case TagCode::DefineSprite: {
        uint16_t id = r.U16LE();
        uint16_t frames = r.U16LE();
        if (!r.Ok())
            throw SwfParseError("DefineSprite header cut short", tag.bodyOffset);
        // kMaxSpriteNesting bounds the recursion through ReadTimeline.
        if (nesting >= kMaxSpriteNesting)
            throw SwfParseError("sprites nested too deeply", tag.bodyOffset);
        std::vector<SwfTag> inner;
        // Inner tags start after the 4-byte id and frame count, and are read from the movie's data
        // so their offsets stay relative to the movie.
        SwfReader::ReadTags(m_movie.Data(), tag.bodyOffset + 4, tag.bodyOffset + tag.bodyLength, inner);
        SpriteCharacter sprite;
        // Errors inside the sprite become warnings in the inner ReadTimeline, and inner
        // definitions land in the shared dictionary.
        ReadTimeline(inner, sprite.timeline, frames, nesting + 1);
        AddCharacter(id, std::move(sprite));
        break;
    }
    case TagCode::DefineVideoStream: {
        std::string error;
        // On failure, ReadVideoStream returns nothing and fills error; on success it gives the id
        // and the character.
        auto video = ReadVideoStream(body, &error);
        if (!video)
            throw SwfParseError(error, tag.bodyOffset);
        AddCharacter(video->first, std::move(video->second));
        break;
    }
    case TagCode::VideoFrame: {
        // The stream id is the first two bytes, little-endian. A frame is added in place to a
        // VideoCharacter, which must already be defined.
        auto it = body.size() >= 2 ? m_characters.find(uint16_t(body[0] | body[1] << 8)) : m_characters.end();
        auto* video = it == m_characters.end() ? nullptr : std::get_if<VideoCharacter>(&it->second);
        if (!video)
            throw SwfParseError("VideoFrame for a stream not defined", tag.bodyOffset);
        std::string error;
        if (!AddVideoFrame(*video, body, tag.bodyOffset, &error))
            throw SwfParseError(error, tag.bodyOffset);
        break;
    }
    case TagCode::CSMTextSettings: {
        // Applies only to an edit text defined earlier; unknown ids and other character kinds are
        // ignored without a warning.
        uint16_t id = r.U16LE();
        uint8_t flags = r.U8();
        uint32_t thick = r.U32LE(), sharp = r.U32LE();
        auto it = m_characters.find(id);
        if (!r.Ok() || it == m_characters.end())
            break;
        if (auto* e = std::get_if<EditTextCharacter>(&it->second)) {
            // Advanced anti-aliasing is on when the top two bits equal 1; grid fit is the three
            // bits from bit 3, capped at 2.
            e->advancedAntiAlias = (flags >> 6) == 1;
            e->gridFit = std::min<uint8_t>((flags >> 3) & 7, 2);
            // Copies the 32-bit patterns into the float fields as they are; no numeric conversion
            // is done.
            std::memcpy(&e->thickness, &thick, 4);
            std::memcpy(&e->sharpness, &sharp, 4);
        }
        break;
    }
    default:
        break;  // unknown or unused tags are kept in the movie and skipped here
    }
}

} // namespace fnk::swf
