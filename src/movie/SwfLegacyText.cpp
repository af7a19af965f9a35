/*
 * Turns strings of movies older than version 6 into UTF-8. A string is kept as it is when it is
 * plain ASCII or already valid UTF-8. Otherwise each byte is read as one Windows-1252 character
 * and written out again as UTF-8. IsValidUtf8 makes the check, Windows1252ToUnicode maps one byte,
 * and the local AppendUtf8 encodes the result.
 */
#include "SwfLegacyText.h"

namespace fnk::swf {

bool IsValidUtf8(const std::string& s)
{
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const uint8_t c = static_cast<uint8_t>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        char32_t cp = 0;
        // Lead bytes 0xC0 and 0xC1 fall through to the final else, so overlong two-byte forms fail
        // before any trailing byte is read.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (n - i < len)
            return false;
        for (size_t k = 1; k < len; ++k) {
            const uint8_t t = static_cast<uint8_t>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (t & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, code points above 0x10FFFF and surrogates.
        // Example: ED A0 80 builds 0xD, then 0x360, then 0xD800, which is refused as a surrogate.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

char32_t Windows1252ToUnicode(uint8_t b)
{
    static constexpr char16_t kHigh[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
    };
    // Only 0x80..0x9F differ from Latin-1; every other byte is its own code point.
    if (b >= 0x80 && b < 0xA0)
        return kHigh[b - 0x80];
    return b;
}

namespace {

// Writes at most three bytes, which covers every value Windows1252ToUnicode returns. Example: 0xE9
// becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string LegacyTextToUtf8(std::string bytes, uint8_t version)
{
    if (version >= 6)
        return bytes;
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<uint8_t>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii || IsValidUtf8(bytes))
        return bytes;
    std::string out;
    // Table bytes can need three output bytes, so the reservation is a hint, not a bound.
    out.reserve(bytes.size() * 2);
    for (char c : bytes)
        AppendUtf8(out, Windows1252ToUnicode(static_cast<uint8_t>(c)));
    return out;
}

} // namespace fnk::swf
