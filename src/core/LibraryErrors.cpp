/*
 * Implements the library's exceptions and the functions that throw them; each generic_exception
 * builds its what() text once at construction, appending the raising file and line when it is made
 * through ThrowInternal.
 */
#include "LibraryErrors.h"

#include <utility>

namespace {
// Reads the bytes from most to least significant, so the letters come out in written order
// whatever the machine's byte order.
std::string CodeLetters(int32_t code)
{
    const auto u = static_cast<uint32_t>(code);
    std::string s(4, ' ');
    s[0] = static_cast<char>((u >> 24) & 0xFF);
    s[1] = static_cast<char>((u >> 16) & 0xFF);
    s[2] = static_cast<char>((u >> 8) & 0xFF);
    s[3] = static_cast<char>(u & 0xFF);
    return s;
}
} // namespace

generic_exception::generic_exception(int32_t code)
    : m_code(code), m_what("generic_exception " + CodeLetters(code))
{
}

generic_exception::generic_exception(int32_t code, std::string file, int line)
    : m_code(code), m_file(std::move(file)), m_line(line),
      m_what("generic_exception " + CodeLetters(code) + " at " + m_file + ":" + std::to_string(line))
{
}

generic_exception::~generic_exception() = default;

const char* generic_exception::what() const noexcept { return m_what.c_str(); }

std::string generic_exception::CodeText() const { return CodeLetters(m_code); }

null_exception::null_exception() : std::logic_error("NULL EXCEPTION") {}

namespace fnk {

void ThrowCode(int32_t code) { throw generic_exception(code); }

void ThrowInternal(const generic_exception& e, const char* file, int line)
{
    // A null file name is turned into an empty one.
    throw generic_exception(e.GetCode(), file ? file : "", line);
}

void ThrowSubscript() { throw std::out_of_range(kSubscriptText); }

} // namespace fnk
