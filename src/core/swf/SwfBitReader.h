#pragma once
// Reads SWF bit fields (most significant bit first) on top of a ByteReader.
// Bytes are taken from the ByteReader one at a time, so its bounds checks and
// its sticky failure cover bit fields too. Byte-aligned reads must call
// Align() first; the SWF structures say where that happens.

#include "ByteReader.h"
#include "swf/SwfRect.h"

#include <cstdint>

namespace fnk::swf {

class BitReader {
public:
    explicit BitReader(ByteReader& bytes) : m_bytes(bytes) {}

    /// Unsigned field of n bits (0..32; wider requests read 32).
    uint32_t UB(unsigned n);
    /// Signed field of n bits (0..32), sign-extended.
    int32_t SB(unsigned n);
    /// 16.16 fixed-point field of n bits.
    double FB(unsigned n) { return SB(n) / 65536.0; }
    bool Flag() { return UB(1) != 0; }
    /// Drops the rest of the current byte.
    void Align() { m_bitCount = 0; }
    bool Ok() const { return m_bytes.Ok(); }

    /// A RECT: a 5-bit field width, then four signed fields, byte aligned
    /// before and after.
    Rect ReadRect();

    ByteReader& Bytes() { return m_bytes; }

private:
    ByteReader& m_bytes;
    uint32_t m_bits = 0;
    unsigned m_bitCount = 0;
};

} // namespace fnk::swf
