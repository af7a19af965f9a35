#pragma once
// Small text conversions of the logic.

#include <string>
#include <string_view>

namespace fnk {

/// The number the leading decimal digits of text give, as a C decimal
/// conversion reads it: leading blanks and one sign are skipped, reading
/// stops at the first non-digit, no digits give 0, and a value beyond the
/// int range is clamped to it.
int LeadingNumber(std::string_view text);

/// Text for a URL query value: letters, digits and "-._~" stay as they
/// are, every other byte becomes "%XX".
std::string EncodeQueryValue(std::string_view value);

} // namespace fnk
