#pragma once
// UTF-8 text as ActionScript sees it: string positions and lengths count
// UTF-16 units. Bytes that are not UTF-8 are taken as Latin-1.

#include <string>

namespace fnk::swf {

std::u16string ToUtf16(const std::string& utf8);
std::string FromUtf16(const std::u16string& u);
size_t Utf16Length(const std::string& utf8);
/// The lower-case form of one UTF-16 unit, for the letters the player folds
/// when names ignore case (ASCII, Latin-1, Latin Extended-A, the digraphs
/// DŽ, LJ, NJ and DZ, Greek and Cyrillic); others are left alone.
char16_t FoldCase(char16_t c);
/// A name with its case folded so (ASCII names need no conversion).
std::string FoldCase(const std::string& utf8);

} // namespace fnk::swf
