/*
 * Packs bit fields most significant bit first into an accumulator that goes to the ByteWriter each
 * time eight bits fill it. Flush pads a partial byte with zeros. The record writers flush before
 * and after, so each RECT, MATRIX or CXFORM starts and ends on a byte, and they size each field
 * group with SignedBits.
 */
#include "SwfBitWriter.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace fnk::swf {

void SwfBitWriter::UB(uint32_t value, unsigned n)
{
    // Emits the low n bits of value from bit n-1 down; higher bits are ignored, so SB keeps a
    // negative value's two's-complement low bits.
    for (unsigned i = n; i-- > 0;) {
        m_acc = (m_acc << 1) | ((value >> i) & 1u);
        if (++m_accBits == 8) {
            m_out.U8(static_cast<uint8_t>(m_acc));
            m_acc = 0;
            m_accBits = 0;
        }
    }
}

void SwfBitWriter::Flush()
{
    if (m_accBits > 0) {
        // e.g. three pending bits 101 become the byte 10100000.
        m_out.U8(static_cast<uint8_t>(m_acc << (8 - m_accBits)));
        m_acc = 0;
        m_accBits = 0;
    }
}

unsigned SwfBitWriter::SignedBits(std::initializer_list<int64_t> values)
{
    unsigned bits = 1;
    for (int64_t v : values) {
        unsigned need = 1;
        // Negatives are complemented, so -1 and 0 need 1 bit and -2 needs 2; a sign bit is counted
        // on top, so 5 (101) needs 4.
        int64_t x = v < 0 ? ~v : v;
        while (x > 0) {
            ++need;
            x >>= 1;
        }
        bits = std::max(bits, need);
    }
    return bits;
}

unsigned SwfBitWriter::UnsignedBits(uint32_t value)
{
    unsigned need = 0;
    while (value > 0) {
        ++need;
        value >>= 1;
    }
    return need;
}

void SwfBitWriter::WriteRect(const Rect& r)
{
    Flush();
    unsigned n = SignedBits({r.xMin, r.xMax, r.yMin, r.yMax});
    UB(n, 5);
    SB(r.xMin, n);
    SB(r.xMax, n);
    SB(r.yMin, n);
    SB(r.yMax, n);
    Flush();
}

// 16.16 fixed point, e.g. 1.5 becomes 98304.
static int32_t Fixed16(double v) { return static_cast<int32_t>(std::lround(v * 65536.0)); }

void SwfBitWriter::WriteMatrix(const Matrix& m)
{
    Flush();
    bool hasScale = m.a != 1 || m.d != 1;
    Flag(hasScale);
    if (hasScale) {
        int32_t a = Fixed16(m.a), d = Fixed16(m.d);
        unsigned n = SignedBits({a, d});
        UB(n, 5);
        SB(a, n);
        SB(d, n);
    }
    bool hasRotate = m.b != 0 || m.c != 0;
    Flag(hasRotate);
    if (hasRotate) {
        int32_t b = Fixed16(m.b), c = Fixed16(m.c);
        unsigned n = SignedBits({b, c});
        UB(n, 5);
        SB(b, n);
        SB(c, n);
    }
    int32_t tx = static_cast<int32_t>(std::lround(m.tx));
    int32_t ty = static_cast<int32_t>(std::lround(m.ty));
    // A zero translation is written as bit count 0 with no value bits.
    unsigned n = (tx == 0 && ty == 0) ? 0 : SignedBits({tx, ty});
    UB(n, 5);
    SB(tx, n);
    SB(ty, n);
    Flush();
}

void SwfBitWriter::WriteColorTransform(const ColorTransform& t, bool withAlpha)
{
    Flush();
    // Multipliers go to 8.8 fixed point (0.5 becomes 128); additions are rounded to integers.
    auto mul = [](double v) { return static_cast<int32_t>(std::lround(v * 256.0)); };
    auto add = [](double v) { return static_cast<int32_t>(std::lround(v)); };
    bool hasMul = t.rMul != 1 || t.gMul != 1 || t.bMul != 1 || (withAlpha && t.aMul != 1);
    bool hasAdd = t.rAdd != 0 || t.gAdd != 0 || t.bAdd != 0 || (withAlpha && t.aAdd != 0);
    // All eight values size the shared count, including alpha and any group that is not written.
    unsigned n = SignedBits({mul(t.rMul), mul(t.gMul), mul(t.bMul), mul(t.aMul),
                             add(t.rAdd), add(t.gAdd), add(t.bAdd), add(t.aAdd)});
    // The count field is four bits wide, so 15 is the most it can hold.
    if (n > 15)
        n = 15;
    Flag(hasAdd);
    Flag(hasMul);
    UB(n, 4);
    if (hasMul) {
        SB(mul(t.rMul), n);
        SB(mul(t.gMul), n);
        SB(mul(t.bMul), n);
        if (withAlpha)
            SB(mul(t.aMul), n);
    }
    if (hasAdd) {
        SB(add(t.rAdd), n);
        SB(add(t.gAdd), n);
        SB(add(t.bAdd), n);
        if (withAlpha)
            SB(add(t.aAdd), n);
    }
    Flush();
}

} // namespace fnk::swf
