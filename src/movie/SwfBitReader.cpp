/*
 * Reads MATRIX and CXFORM records, each aligned to a byte at start and end. Scale and rotate are
 * optional pairs that share one bit count per pair. Colour transforms share one count across all
 * their fields.
 */
#include "SwfBitReader.h"

namespace fnk::swf {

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
        // Multipliers are 8.8 fixed point, so 256 reads as 1.0 and 128 as 0.5.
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
