#pragma once
// Texts inside package, trade and day files are CP932 bytes, as peers wrote
// them; the tool reads and prints UTF-8.

#include <string>

namespace tool {

/// Decodes CP932 bytes to UTF-8; a byte that does not decode becomes U+FFFD.
std::string Cp932ToUtf8(const std::string& bytes);

/// Encodes UTF-8 text as CP932; false when the text is not UTF-8 or has a
/// character CP932 lacks.
bool Utf8ToCp932(const std::string& text, std::string& out);

/// The bytes as lower-case hexadecimal digits, two per byte.
std::string Hex(const std::string& bytes);

} // namespace tool
