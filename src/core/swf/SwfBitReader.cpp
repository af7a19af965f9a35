/*
 * Pulls SWF bit fields one bit at a time from a buffered byte, and refills that byte from the
 * ByteReader when it is spent.
 */
#include "swf/SwfBitReader.h"

namespace fnk::swf {

uint32_t BitReader::UB(unsigned n)
{
    if (n > 32)
        n = 32;
    uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        if (m_bitCount == 0) {
            m_bits = m_bytes.U8();
            m_bitCount = 8;
        }
        --m_bitCount;
        v = (v << 1) | ((m_bits >> m_bitCount) & 1u);
    }
    return static_cast<uint32_t>(v);
}

int32_t BitReader::SB(unsigned n)
{
    if (n == 0)
        return 0;
    if (n > 32)
        n = 32;
    uint32_t v = UB(n);
    // For n = 3 and bits 101, v is 5; its top bit is set, so every bit above bit 2 becomes one,
    // giving -3.
    if (n < 32 && (v & (1u << (n - 1))))
        v |= ~((1u << n) - 1u);
    return static_cast<int32_t>(v);
}

Rect BitReader::ReadRect()
{
    Align();
    unsigned n = UB(5);
    Rect r;
    r.xMin = SB(n);
    r.xMax = SB(n);
    r.yMin = SB(n);
    r.yMax = SB(n);
    Align();
    return r;
}

} // namespace fnk::swf
