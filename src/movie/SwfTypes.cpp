/*
 * Composes affine matrices and applies or composes colour transforms; every operation returns a
 * new value and leaves its operands untouched.
 */
#include "SwfTypes.h"

#include <algorithm>
#include <cmath>

namespace fnk::swf {

Matrix Matrix::Then(const Matrix& o) const
{
    Matrix r;
    // The result is o applied after this: with this = Translate(10, 0) and o = Scale(2, 2), tx
    // becomes 2·10 = 20 and a becomes 2.
    r.a = o.a * a + o.c * b;
    r.b = o.b * a + o.d * b;
    r.c = o.a * c + o.c * d;
    r.d = o.b * c + o.d * d;
    r.tx = o.a * tx + o.c * ty + o.tx;
    r.ty = o.b * tx + o.d * ty + o.ty;
    return r;
}

static uint8_t ClampChannel(double v)
{
    // Written as !(v > 0) so that NaN also gives 0.
    if (!(v > 0))
        return 0;
    if (v >= 255)
        return 255;
    return static_cast<uint8_t>(std::lround(v));
}

Rgba ColorTransform::Apply(Rgba c) const
{
    return {ClampChannel(c.r * rMul + rAdd), ClampChannel(c.g * gMul + gAdd),
            ClampChannel(c.b * bMul + bAdd), ClampChannel(c.a * aMul + aAdd)};
}

ColorTransform ColorTransform::Compose(const ColorTransform& in) const
{
    ColorTransform r;
    r.rMul = rMul * in.rMul;
    r.gMul = gMul * in.gMul;
    r.bMul = bMul * in.bMul;
    r.aMul = aMul * in.aMul;
    r.rAdd = in.rAdd * rMul + rAdd;
    r.gAdd = in.gAdd * gMul + gAdd;
    r.bAdd = in.bAdd * bMul + bAdd;
    r.aAdd = in.aAdd * aMul + aAdd;
    return r;
}

} // namespace fnk::swf
