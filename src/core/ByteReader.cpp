/*
 * Implements every get on one pattern: it asks Take whether n bytes remain, and Take only checks
 * and records failure, leaving the caller to read and advance m_pos. Failure is sticky, so later
 * gets return zero or empty while m_failOffset keeps where the first one started.
 */
#include "ByteReader.h"

namespace fnk {

bool ByteReader::Take(size_t n)
{
    if (m_failed)
        return false;
    // Written as a subtraction because m_pos never exceeds the size, so a huge n cannot overflow.
    // Example: size 10, offset 8, n 4 fails with failOffset 8.
    if (n > m_bytes.size() - m_pos) {
        m_failed = true;
        m_failOffset = m_pos;
        return false;
    }
    return true;
}

void ByteReader::Fail() noexcept
{
    // Only the first failure sets the offset.
    if (!m_failed) {
        m_failed = true;
        m_failOffset = m_pos;
    }
}

uint8_t ByteReader::U8()
{
    if (!Take(1))
        return 0;
    return m_bytes[m_pos++];
}

uint16_t ByteReader::U16LE()
{
    if (!Take(2))
        return 0;
    // Low byte first: bytes 34 12 (hex) give 0x1234.
    uint16_t v = static_cast<uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return v;
}

uint32_t ByteReader::U32LE()
{
    if (!Take(4))
        return 0;
    uint32_t v = uint32_t(m_bytes[m_pos]) | (uint32_t(m_bytes[m_pos + 1]) << 8)
        | (uint32_t(m_bytes[m_pos + 2]) << 16) | (uint32_t(m_bytes[m_pos + 3]) << 24);
    m_pos += 4;
    return v;
}

uint16_t ByteReader::U16BE()
{
    if (!Take(2))
        return 0;
    // High byte first: the same bytes 34 12 give 0x3412.
    uint16_t v = static_cast<uint16_t>((m_bytes[m_pos] << 8) | m_bytes[m_pos + 1]);
    m_pos += 2;
    return v;
}

uint32_t ByteReader::U32BE()
{
    if (!Take(4))
        return 0;
    uint32_t v = (uint32_t(m_bytes[m_pos]) << 24) | (uint32_t(m_bytes[m_pos + 1]) << 16)
        | (uint32_t(m_bytes[m_pos + 2]) << 8) | uint32_t(m_bytes[m_pos + 3]);
    m_pos += 4;
    return v;
}

std::span<const uint8_t> ByteReader::Bytes(size_t n)
{
    if (!Take(n))
        return {};
    auto s = m_bytes.subspan(m_pos, n);
    m_pos += n;
    return s;
}

std::string ByteReader::String(size_t n)
{
    // After a failure Bytes returns an empty span, giving an empty string.
    auto s = Bytes(n);
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string ByteReader::CString()
{
    if (m_failed)
        return {};
    // Scans from the current offset; with no zero byte the reader fails at that offset and m_pos
    // does not move.
    for (size_t i = m_pos; i < m_bytes.size(); ++i) {
        if (m_bytes[i] == 0) {
            std::string s(reinterpret_cast<const char*>(m_bytes.data() + m_pos), i - m_pos);
            m_pos = i + 1;
            return s;
        }
    }
    Fail();
    return {};
}

bool ByteReader::Skip(size_t n)
{
    if (!Take(n))
        return false;
    m_pos += n;
    return true;
}

bool ByteReader::Seek(size_t offset)
{
    if (m_failed)
        return false;
    // An offset equal to the size is allowed and leaves the reader at its end.
    if (offset > m_bytes.size()) {
        Fail();
        return false;
    }
    m_pos = offset;
    return true;
}

std::span<const uint8_t> ByteReader::Rest() const noexcept
{
    if (m_failed)
        return {};
    return m_bytes.subspan(m_pos);
}

} // namespace fnk
