/*
 * Appends fixed-width integers byte by byte in the chosen order. PatchU32LE rewrites four bytes
 * already appended, so a length written as a placeholder can be filled in later.
 */
#include "ByteWriter.h"

#include <stdexcept>

namespace fnk {

void ByteWriter::U16LE(uint16_t v)
{
    m_bytes.push_back(static_cast<uint8_t>(v));
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
}

void ByteWriter::U32LE(uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::U16BE(uint16_t v)
{
    m_bytes.push_back(static_cast<uint8_t>(v >> 8));
    m_bytes.push_back(static_cast<uint8_t>(v));
}

void ByteWriter::U32BE(uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void ByteWriter::PatchU32LE(size_t offset, uint32_t v)
{
    // Tests offset first so size minus offset cannot wrap. Example: with ten bytes, offset 6 fits,
    // while offset 7 leaves three and throws.
    if (offset > m_bytes.size() || m_bytes.size() - offset < 4)
        throw std::out_of_range("ByteWriter::PatchU32LE past the end");
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace fnk
