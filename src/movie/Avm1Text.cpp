/*
 * Converts between the UTF-8 strings the VM stores and the UTF-16 units that ActionScript counts
 * positions in, and folds letter case for names compared without case. ToUtf16 decodes UTF-8
 * sequences and falls back to one code point per byte (Latin-1) wherever a sequence is malformed
 * or cut short. Code points above 0xFFFF become surrogate pairs, which FromUtf16 joins again.
 * Utf16Length and the string FoldCase skip the conversion entirely when every byte is ASCII.
 */
#include "Avm1Text.h"

namespace fnk::swf {

std::u16string ToUtf16(const std::string& s)
{
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp = c;
        // Lead bytes 0xC2–0xDF take one continuation byte, 0xE0–0xEF two, 0xF0–0xF7 three;
        // 0x80–0xC1 and 0xF8 and above start no sequence.
        size_t extra = c >= 0xF0 && c < 0xF8 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 && c < 0xE0 ? 1 : 0;
        if (c >= 0xF8)
            extra = 0;
        bool ok = false;
        if (extra > 0) {
            ok = true;
            // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 continuations: 0xC3 0xA9
            // gives (0xC3 & 0x1F) << 6 | 0x29 = 0xE9.
            char32_t v = c & (0x3F >> extra);
            for (size_t k = 1; k <= extra; ++k) {
                if (i + k >= s.size()) {
                    ok = false;
                    break;
                }
                unsigned char d = static_cast<unsigned char>(s[i + k]);
                if ((d & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                v = v << 6 | (d & 0x3F);
            }
            if (ok) {
                cp = v;
                i += extra + 1;
            }
        }
        // A bad or truncated sequence consumes only its lead byte, which is taken as that Latin-1
        // code point, so the following bytes are decoded afresh.
        if (!ok) {
            cp = c;
            ++i;
        }
        // 0x1F600 becomes 0xF600, then high 0xD800 + 0x3D = 0xD83D and low 0xDC00 + 0x200 =
        // 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

std::string FromUtf16(const std::u16string& u)
{
    std::string out;
    out.reserve(u.size());
    for (size_t i = 0; i < u.size(); ++i) {
        char32_t cp = u[i];
        // Only a high surrogate directly followed by a low one is joined; an unpaired surrogate is
        // written as its own three-byte form.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < u.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (u[i + 1] - 0xDC00);
            ++i;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | cp >> 6));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | cp >> 12));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | cp >> 18));
            out.push_back(static_cast<char>(0x80 | (cp >> 12 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

size_t Utf16Length(const std::string& s)
{
    bool ascii = true;
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    return ascii ? s.size() : ToUtf16(s).size();
}

char16_t FoldCase(char16_t c)
{
    // In these blocks capital and small letters alternate, so a capital on an even code folds to
    // the next code; 0x100 gives 0x101.
    auto pairEven = [](char16_t x) { return (x & 1) == 0 ? char16_t(x + 1) : x; };  // upper on even codes
    auto pairOdd = [](char16_t x) { return (x & 1) == 1 ? char16_t(x + 1) : x; };   // upper on odd codes
    if (c >= 'A' && c <= 'Z')
        return char16_t(c + 32);
    if (c < 0xC0)
        return c;
    if (c <= 0xDE)
        return c == 0xD7 ? c : char16_t(c + 32);
    if (c >= 0x100 && c <= 0x137)
        return pairEven(c);
    if (c >= 0x139 && c <= 0x148)
        return pairOdd(c);
    if (c >= 0x14A && c <= 0x177)
        return pairEven(c);
    // Ÿ (0x178) has its small form back in Latin-1 at 0xFF.
    if (c == 0x178)
        return 0xFF;
    if (c >= 0x179 && c <= 0x17E)
        return pairOdd(c);
    // The digraphs: capital and title case fold to the small one.
    if (c == 0x1C4 || c == 0x1C5 || c == 0x1C7 || c == 0x1C8 || c == 0x1CA || c == 0x1CB || c == 0x1F1 || c == 0x1F2)
        return char16_t((c == 0x1C4 || c == 0x1C7 || c == 0x1CA || c == 0x1F1) ? c + 2 : c + 1);
    // 0x3A2 has no capital letter, so it is passed over; 0x391 folds to 0x3B1.
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2)
        return char16_t(c + 32);
    // The Cyrillic capitals 0x400–0x40F have their small forms 80 codes up, 0x450–0x45F.
    if (c >= 0x400 && c <= 0x40F)
        return char16_t(c + 80);
    if (c >= 0x410 && c <= 0x42F)
        return char16_t(c + 32);
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x4FF))
        return pairEven(c);
    if (c >= 0x4C1 && c <= 0x4CE)
        return pairOdd(c);
    return c;
}

std::string FoldCase(const std::string& s)
{
    bool ascii = true;
    for (char ch : s)
        ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
    if (ascii) {
        std::string out = s;
        for (char& ch : out)
            if (ch >= 'A' && ch <= 'Z')
                ch = static_cast<char>(ch + 32);
        return out;
    }
    std::u16string u = ToUtf16(s);
    for (char16_t& c : u)
        c = FoldCase(c);
    return FromUtf16(u);
}

} // namespace fnk::swf
