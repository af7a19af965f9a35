/*
 * Measures the characters of text fields in twips and picks the system face that draws them.
 * SwfTextFieldMeasure builds two closures that share one Cache. For a format, they first try an
 * embedded font of the movie with that name, then Qt font metrics of the face SwfTextFieldFont
 * picks, and, with no Qt application, a fixed estimate per character. Lookups are cached by name
 * and style, so each font or metrics object is built once per measure. The cache keeps a pointer
 * to the library, which must outlive the returned measure.
 */
#include "SwfTextFont.h"

#include "SwfCharacterLibrary.h"
#include "SwfCharacters.h"

#include <QFontMetricsF>
#include <QGuiApplication>

#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

namespace fnk::swf {

namespace {

// Trailing NUL bytes are stripped so a name padded with them matches one without. Bytes are cast
// to unsigned char before tolower, which keeps non-ASCII bytes out of undefined behaviour.
std::string Lower(std::string s)
{
    while (!s.empty() && s.back() == '\0')
        s.pop_back();
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

/// Width of a character when no font can be loaded, as a fraction of the EM.
double EstimatedEm(char16_t ch)
{
    if (ch == u' ')
        return 0.25;
    if (ch == u'\r' || ch == u'\n')
        return 0;
    if (std::u16string_view(u"iljtfr.,:;|!'I[]()").find(ch) != std::u16string_view::npos)
        return 0.28;
    if (ch == u'm' || ch == u'w' || ch == u'M' || ch == u'W')
        return 0.8;
    if (ch >= u'A' && ch <= u'Z')
        return 0.65;
    if (ch >= 0x3000)
        return 1.0;
    return 0.5;
}

// `font` stays null when every font of the name lacks advances, while `named` is still set.
// Embedded fields therefore measure zero only when no font of the name exists at all.
struct Embedded {
    const FontCharacter* font = nullptr;
    bool named = false;  ///< the movie holds a font of the name, with a layout or not
    std::unordered_map<char16_t, double> advance;  ///< glyph units
};

struct Cache {
    const SwfCharacterLibrary* lib = nullptr;
    bool fromMovie = false;
    std::map<std::string, Embedded> embedded;
    std::map<std::string, std::unique_ptr<QFontMetricsF>> system;

    // Keys are the lowercased name with "|", then "b" and "i" for bold and italic, e.g. "arial|b".
    // A miss is cached too, and std::map nodes do not move, so returned references stay valid.
    // Each matching bold or italic flag scores one, and only a strictly higher score replaces the
    // pick, so the first best font in library order wins. Advances pair codes with advances up to
    // the shorter list, and emplace keeps the first entry of a repeated code.
    const Embedded& Find(const SwfTextFormat& f)
    {
        std::string key = Lower(f.font) + (f.bold ? "|b" : "|") + (f.italic ? "i" : "");
        auto it = embedded.find(key);
        if (it != embedded.end())
            return it->second;
        Embedded e;
        const std::string want = Lower(f.font);
        int best = -1;
        for (const auto& [id, c] : lib->Characters()) {
            const auto* font = std::get_if<FontCharacter>(&c);
            if (!font || Lower(font->name) != want)
                continue;
            e.named = true;
            if (font->advances.empty())
                continue;
            int score = (font->bold == f.bold) + (font->italic == f.italic);
            if (score > best) {
                best = score;
                e.font = font;
            }
        }
        if (e.font)
            for (size_t i = 0; i < e.font->codes.size() && i < e.font->advances.size(); ++i)
                e.advance.emplace(static_cast<char16_t>(e.font->codes[i]), e.font->advances[i]);
        return embedded.emplace(key, std::move(e)).first->second;
    }

    // Returns null when no Qt application exists, which sends callers to the estimate. The font is
    // made at size × 20 pixels so its metrics come out in twips: 12 px gives a 240-pixel font.
    QFontMetricsF* System(const SwfTextFormat& f)
    {
        if (!QGuiApplication::instance())
            return nullptr;
        std::string key = f.font + "|" + std::to_string(f.size) + (f.bold ? "b" : "") + (f.italic ? "i" : "");
        auto it = system.find(key);
        if (it == system.end())
            it = system.emplace(key, std::make_unique<QFontMetricsF>(SwfTextFieldFont(f, f.size * 20, fromMovie))).first;
        return it->second.get();
    }
};

} // namespace

// Common and generic names map to DejaVu families, and any other name is asked for as given. Movie
// fields ignore the chosen family entirely.
QFont SwfTextFieldFont(const SwfTextFormat& f, double pixelSize, bool fromMovie)
{
    const std::string face = Lower(f.font);
    QString family;
    if (face == "_sans" || face.find("vera sans") != std::string::npos || face == "arial" || face == "helvetica" ||
        face == "verdana")
        family = QStringLiteral("DejaVu Sans");
    else if (face == "_serif" || face.find("vera serif") != std::string::npos || face.find("times") != std::string::npos)
        family = QStringLiteral("DejaVu Serif");
    else if (face == "_typewriter" || face.find("mono") != std::string::npos || face.find("courier") != std::string::npos)
        family = QStringLiteral("DejaVu Sans Mono");
    else
        family = QString::fromStdString(f.font);
    QFont font(QStringLiteral("IPAPGothic"));
    if (fromMovie)
        font.setFamilies({QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
    else
        font.setFamilies({family, QStringLiteral("DejaVu Sans"), QStringLiteral("IPAPGothic")});
    // Rounded to whole pixels, never below 1: 0.4 becomes 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Script-made fields draw with whole-pixel glyph advances, as the reference does.
    font.setHintingPreference(fromMovie ? QFont::PreferNoHinting : QFont::PreferFullHinting);
    return font;
}

SwfGlyphMeasure SwfTextFieldMeasure(const SwfCharacterLibrary& lib, bool fromMovie, bool embedded)
{
    auto cache = std::make_shared<Cache>();
    cache->lib = &lib;
    cache->fromMovie = fromMovie;
    SwfGlyphMeasure m;
    // Line breaks never take width. Under `embedded`, a face the movie lacks gives 0 before any
    // other source is tried.
    m.advance = [cache, embedded](char16_t ch, const SwfTextFormat& f) -> double {
        if (ch == u'\r' || ch == u'\n')
            return 0;
        const Embedded& e = cache->Find(f);
        if (embedded && !e.named)
            return 0;
        if (e.font) {
            auto it = e.advance.find(ch);
            // A code the font has no advance for takes half an em.
            double units = it != e.advance.end() ? it->second : e.font->emSize / 2;
            // The player keeps each advance in whole twips, cut down.
            return std::floor(units / e.font->emSize * f.size * 20);
        }
        if (QFontMetricsF* fm = cache->System(f))
            return fm->horizontalAdvance(QChar(ch));
        return EstimatedEm(ch) * f.size * 20 * (f.bold ? 1.05 : 1.0);
    };
    m.vertical = [cache, embedded](const SwfTextFormat& f, double& ascent, double& descent) {
        const Embedded& e = cache->Find(f);
        if (embedded && !e.named) {
            ascent = descent = 0;
            return;
        }
        // An embedded font without a positive ascent falls through to the system face, even though
        // its advances were used.
        if (e.font && e.font->ascent > 0) {
            ascent = std::floor(e.font->ascent / e.font->emSize * f.size * 20);
            descent = std::floor(e.font->descent / e.font->emSize * f.size * 20);
            return;
        }
        if (QFontMetricsF* fm = cache->System(f)) {
            ascent = fm->ascent();
            descent = fm->descent();
            return;
        }
        // Fixed fractions of the size in twips: 12 px gives an ascent of 217.2 and a descent of
        // 50.88.
        ascent = f.size * 20 * 0.905;
        descent = f.size * 20 * 0.212;
    };
    return m;
}

} // namespace fnk::swf
