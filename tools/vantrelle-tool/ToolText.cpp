/*
 * Converts between CP932 bytes and UTF-8 text with iconv, and prints bytes as hex. Each conversion
 * opens and closes its own iconv descriptor, so calls share no state. Decoding always returns
 * text, while encoding reports any failure through its result.
 */
#include "ToolText.h"

#include <iconv.h>

#include <cerrno>

namespace tool {

std::string Cp932ToUtf8(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    // When iconv cannot open the CP932 converter, the input bytes come back unchanged instead of
    // decoded.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return bytes;
    std::string out;
    std::string in = bytes;
    char* src = in.data();
    size_t left = in.size();
    char buffer[256];
    while (left > 0) {
        char* dst = buffer;
        size_t room = sizeof buffer;
        const size_t rc = iconv(cd, &src, &left, &dst, &room);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // E2BIG only means the 256-byte buffer filled, so the loop drains it and goes on; any
        // other error skips one input byte, emits U+FFFD and resets the converter's shift state.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out += "\xEF\xBF\xBD";
            ++src;
            --left;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

bool Utf8ToCp932(const std::string& text, std::string& out)
{
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = text;
    char* src = in.data();
    size_t left = in.size();
    // A single iconv call must convert everything: room is two bytes per input byte plus 16, and
    // running out of it also returns false.
    std::string result(in.size() * 2 + 16, '\0');
    char* dst = result.data();
    size_t room = result.size();
    const size_t rc = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return false;
    // room holds the bytes iconv left unused, so trimming by it keeps only what was written.
    result.resize(result.size() - room);
    out = std::move(result);
    return true;
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        // High nibble first, so byte 0x3A gives "3a".
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace tool
