#pragma once
// Text of movies of SWF version 5 and earlier. Those movies carry strings as
// bytes of the author's system code page, which the player reads in its own
// (the Western Windows code page, Windows-1252). Version 6 and later carry
// UTF-8. Bytes that already form valid UTF-8 are kept as they are, so text
// written as UTF-8 into an old movie reads back unchanged.

#include <cstdint>
#include <string>

namespace fnk::swf {

/// True when the bytes form valid UTF-8 (no overlong forms, no surrogates).
bool IsValidUtf8(const std::string& bytes);

/// One Windows-1252 byte as a Unicode code point (the five unassigned bytes
/// 0x81, 0x8D, 0x8F, 0x90 and 0x9D map to the C1 controls of the same value).
char32_t Windows1252ToUnicode(uint8_t byte);

/// The string of a movie of `version` as UTF-8: unchanged for version 6 and
/// later and for valid UTF-8; otherwise each byte read as Windows-1252.
std::string LegacyTextToUtf8(std::string bytes, uint8_t version);

} // namespace fnk::swf
