#include "SwfBitReader.h"

namespace fnk::swf {

uint32_t SwfBitReader::UB(unsigned n)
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

int32_t SwfBitReader::SB(unsigned n)
{
    if (n == 0)
        return 0;
    if (n > 32)
        n = 32;
    uint32_t v = UB(n);
    if (n < 32 && (v & (1u << (n - 1))))
        v |= ~((1u << n) - 1u);
    return static_cast<int32_t>(v);
}

Rect SwfBitReader::ReadRect()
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

Matrix SwfBitReader::ReadMatrix()
{
    Align();
    Matrix m;
    if (Flag()) {
        unsigned n = UB(5);
        m.a = FB(n);
        m.d = FB(n);
    }
    if (Flag()) {
        unsigned n = UB(5);
        m.b = FB(n);
        m.c = FB(n);
    }
    unsigned n = UB(5);
    m.tx = SB(n);
    m.ty = SB(n);
    Align();
    return m;
}

ColorTransform SwfBitReader::ReadColorTransform(bool withAlpha)
{
    Align();
    ColorTransform t;
    bool hasAdd = Flag();
    bool hasMul = Flag();
    unsigned n = UB(4);
    if (hasMul) {
        t.rMul = SB(n) / 256.0;
        t.gMul = SB(n) / 256.0;
        t.bMul = SB(n) / 256.0;
        if (withAlpha)
            t.aMul = SB(n) / 256.0;
    }
    if (hasAdd) {
        t.rAdd = SB(n);
        t.gAdd = SB(n);
        t.bAdd = SB(n);
        if (withAlpha)
            t.aAdd = SB(n);
    }
    Align();
    return t;
}

} // namespace fnk::swf
