#pragma once
// The error an SWF reader raises for a file it cannot use at all: what is
// wrong and the byte offset (in the uncompressed file) where it was found.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace fnk::swf {

class SwfParseError : public std::runtime_error {
public:
    SwfParseError(const std::string& what, size_t offset)
        : std::runtime_error(what + " (at byte " + std::to_string(offset) + ")"), m_offset(offset) {}
    size_t Offset() const noexcept { return m_offset; }

private:
    size_t m_offset;
};

} // namespace fnk::swf
