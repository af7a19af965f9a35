#pragma once
// The short Japanese messages of the packages: a greeting for every day
// (with the date and a word for the season) and for the Free Fennocks, and
// their conversion to the CP932 bytes that package headers carry.

#include <string>

namespace content {

class Greetings {
public:
    /// The greeting of a day yyyymmdd, UTF-8.
    static std::string ForDay(int date);
    /// The greeting of Free Fennock n, UTF-8.
    static std::string ForFree(int n);
    /// The greeting of an item package, UTF-8.
    static std::string ForItems(const std::string& theme);
    /// UTF-8 text as CP932 bytes. Throws std::runtime_error when the text
    /// holds a character CP932 cannot show.
    static std::string ToCp932(const std::string& utf8);
};

} // namespace content
