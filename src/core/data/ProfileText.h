#pragma once
// Reading and changing one key of an INI text the way the Windows profile
// functions do: "[section]" lines and "key=value" lines, section and key
// names compared without regard to ASCII case, names and values trimmed of
// blanks, a value in matching quotes given without them, at most 255
// characters returned. A change rewrites only the line of that key (or adds
// one); every other line, section and comment keeps its bytes.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnk {

/// Longest value a read returns (the profile functions fill a 256-byte buffer).
inline constexpr size_t kProfileValueMax = 255;
/// Lines longer than this are kept as they are but never match a section or key.
inline constexpr size_t kProfileLineMax = 64 * 1024;

/// The value of key in section, or nothing when the section or key is
/// absent (a key line without "=" counts as absent). The value is cut at a
/// NUL byte and to kProfileValueMax bytes.
std::optional<std::string> FindProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

/// True when section, key and value can be written as one line each: no
/// line breaks or NUL bytes anywhere, no "]" in the section, no "=" in the
/// key, and none of them beginning or ending with a blank (which a read
/// would trim away).
bool IsWritableProfileEntry(std::string_view section, std::string_view key, std::string_view value);

/// The text with key set to value in section. The first matching key line
/// of the first matching section gets the new value, keeping its own
/// spelling of the key; a missing key is added after the section's last
/// key line; a missing section is added at the end. Names are written
/// exactly as given. New lines use the text's own line ending (CRLF when
/// its first line ends so). Nothing when the entry is not writable.
std::optional<std::string> SetProfileValue(std::string_view text, std::string_view section,
                                           std::string_view key, std::string_view value);

/// The leading decimal integer of text as the C library reads it (blanks,
/// a sign, digits), 0 when there is none, clamped to the int range.
int LeadingInt(std::string_view text);

} // namespace fnk
