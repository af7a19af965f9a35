/*
 * Reads and writes filter lists in their binary movie form and applies each filter to a
 * premultiplied ARGB layer. ReadFilterList decodes the records and clamps them through
 * NormalizeFilter; AppendFilterList writes the same layout back. ApplyFilter dispatches on the
 * kind. Shadows, glows and bevels work on float alpha planes that are blurred by repeated box
 * passes, turned into a premultiplied effect colour per pixel and then composited with the layer.
 * Blur works on all four channels, while colour matrix and convolution work on straight colour.
 * FilterReach gives how far an effect can spread past the content, and FilterCost gives a rough
 * amount of work. `scale` converts stage pixels to canvas pixels.
 */
#include "SwfFilters.h"

#include "ByteReader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace fnk::swf {

namespace {

// Signed 16.16 fixed point: 0x00018000 reads as 1.5. Fixed8 is signed 8.8, so 0x0180 also reads as
// 1.5, and Float reinterprets the 32 bits as IEEE single precision.
double Fixed(ByteReader& r) { return static_cast<int32_t>(r.U32LE()) / 65536.0; }
double Fixed8(ByteReader& r) { return static_cast<int16_t>(r.U16LE()) / 256.0; }
float Float(ByteReader& r) { return std::bit_cast<float>(r.U32LE()); }

Rgba ReadRgba(ByteReader& r)
{
    Rgba c;
    c.r = r.U8();
    c.g = r.U8();
    c.b = r.U8();
    c.a = r.U8();
    return c;
}

// Little-endian writers, the mirror of the ByteReader calls above.
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    PutU16(out, uint16_t(v));
    PutU16(out, uint16_t(v >> 16));
}

// Values are rounded to the nearest 1/65536, or 1/256 for Fixed8, so a read-write round trip can
// shift a value by that much. For example, 4.0 is written as 262144.
void PutFixed(std::vector<uint8_t>& out, double v) { PutU32(out, uint32_t(int32_t(std::lround(v * 65536.0)))); }
void PutFixed8(std::vector<uint8_t>& out, double v) { PutU16(out, uint16_t(int16_t(std::lround(v * 256.0)))); }
void PutFloat(std::vector<uint8_t>& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }
void PutRgba(std::vector<uint8_t>& out, Rgba c) { out.insert(out.end(), {c.r, c.g, c.b, c.a}); }

double Finite(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

// ------------------------------------------------------------ pixel planes

/// One channel of a layer as floats in 0..1 (alpha, or premultiplied colour).
using Plane = std::vector<float>;

struct Size2 {
    int w = 0, h = 0;
};

/// One box pass: each sample becomes the mean of a window of `radius`
/// samples either side, the outermost weighted by the fraction of the
/// radius; outside the plane lies zero. Along rows, or along columns
/// (walked row by row, with a running sum per column).
void BoxPass(const Plane& src, Plane& dst, Size2 s, double radius, bool alongRows, std::vector<double>& acc)
{
    // Example: with radius 1.5, n is 1, frac is 0.5 and norm is 1/4. The window is
    // in[x-1]+in[x]+in[x+1] plus half of in[x-2] and in[x+2], a total weight of 4, so a flat plane
    // stays flat.
    const int n = static_cast<int>(std::floor(radius));
    const double frac = radius - n;
    const double norm = 1.0 / (2.0 * radius + 1.0);
    if (alongRows) {
        // Each row copied between zeros reaching past the window.
        const int pad = n + 2;
        std::vector<float> line(size_t(s.w) + 2 * size_t(pad), 0.0f);
        for (int y = 0; y < s.h; ++y) {
            std::copy_n(src.data() + size_t(y) * s.w, s.w, line.data() + pad);
            const float* in = line.data() + pad;
            float* out = dst.data() + size_t(y) * s.w;
            double sum = 0;
            // This primes the sum of the whole-sample window for x=0.
            for (int i = -n; i <= n; ++i)
                sum += in[i];
            for (int x = 0; x < s.w; ++x) {
                out[x] = static_cast<float>((sum + frac * (double(in[x - n - 1]) + in[x + n + 1])) * norm);
                // The window slides one step: the sample entering at x+n+1 is added and the one
                // leaving at x-n is dropped.
                sum += double(in[x + n + 1]) - in[x - n];
            }
        }
        return;
    }
    // For the columns, acc holds the sum of rows y-n..y+n of each column. row() returns null for
    // rows outside the plane, and those count as zero.
    acc.assign(size_t(s.w), 0.0);
    auto row = [&](int y) { return y >= 0 && y < s.h ? src.data() + size_t(y) * s.w : nullptr; };
    for (int y = -n; y <= n; ++y)
        if (const float* r = row(y))
            for (int x = 0; x < s.w; ++x)
                acc[size_t(x)] += r[x];
    for (int y = 0; y < s.h; ++y) {
        const float* above = row(y - n - 1);
        const float* below = row(y + n + 1);
        float* out = dst.data() + size_t(y) * s.w;
        for (int x = 0; x < s.w; ++x) {
            const double edge = (above ? above[x] : 0.0f) + (below ? below[x] : 0.0f);
            out[x] = static_cast<float>((acc[size_t(x)] + frac * edge) * norm);
        }
        // This readies acc for y+1 by adding row y+n+1 and dropping row y-n.
        if (below)
            for (int x = 0; x < s.w; ++x)
                acc[size_t(x)] += below[x];
        if (const float* leaving = row(y - n))
            for (int x = 0; x < s.w; ++x)
                acc[size_t(x)] -= leaving[x];
    }
}

/// Blurs a plane: `passes` box passes each way (horizontal then vertical).
void Blur(Plane& p, Size2 s, double rx, double ry, int passes)
{
    // Zero passes leave the plane unchanged. After each swap the latest result is in `p`, so `p`
    // always ends blurred. An axis with a zero radius is skipped.
    Plane tmp(p.size());
    std::vector<double> acc;
    for (int i = 0; i < passes; ++i) {
        if (rx > 0) {
            BoxPass(p, tmp, s, rx, true, acc);
            p.swap(tmp);
        }
        if (ry > 0) {
            BoxPass(p, tmp, s, ry, false, acc);
            p.swap(tmp);
        }
    }
}

/// Box radius in canvas pixels of a blur length in stage pixels: the box
/// spans the whole length, so half of it lies either side.
double Radius(double blur, double scale) { return std::max(0.0, (blur * scale - 1.0) / 2.0); }

// Only the alpha channel is taken, scaled to 0..1. The layer is premultiplied ARGB32, as
// ApplyFilter checks.
Plane AlphaOf(const QImage& img, Size2 s)
{
    Plane a(size_t(s.w) * s.h);
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < s.w; ++x)
            a[size_t(y) * s.w + x] = qAlpha(row[x]) / 255.0f;
    }
    return a;
}

/// The plane moved by (dx, dy) whole pixels; what comes in is `fill`.
Plane Shifted(const Plane& p, Size2 s, int dx, int dy, float fill)
{
    // A zero shift returns a plain copy.
    if (dx == 0 && dy == 0)
        return p;
    Plane out(p.size(), fill);
    for (int y = 0; y < s.h; ++y) {
        // Pixel (x,y) takes the source at (x-dx,y-dy), so a positive dx moves content right.
        // Pixels with no source keep `fill`.
        const int sy = y - dy;
        if (sy < 0 || sy >= s.h)
            continue;
        for (int x = 0; x < s.w; ++x) {
            const int sx = x - dx;
            if (sx >= 0 && sx < s.w)
                out[size_t(y) * s.w + x] = p[size_t(sy) * s.w + sx];
        }
    }
    return out;
}

// Maps 0..1 to 0..255 with rounding and clamping: 0.5 gives 128.
int Channel(float v) { return v <= 0 ? 0 : v >= 1 ? 255 : static_cast<int>(v * 255.0f + 0.5f); }

/// Premultiplied colour of `c` at coverage `a` (0..1).
struct Premul {
    float r = 0, g = 0, b = 0, a = 0;
};

// The colour's own alpha is scaled by the coverage and the channels are premultiplied by the
// result. Opaque red at coverage 0.5 gives a=0.5 and r=0.5.
Premul Tint(Rgba c, float cover)
{
    const float a = cover * (c.a / 255.0f);
    return {c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a};
}

Premul Load(QRgb p)
{
    constexpr float k = 1.0f / 255.0f;
    return {float(qRed(p)) * k, float(qGreen(p)) * k, float(qBlue(p)) * k, float(qAlpha(p)) * k};
}

// Colour channels are capped at alpha so the stored pixel stays a valid premultiplied value.
QRgb Store(Premul p)
{
    const int a = Channel(p.a);
    return qRgba(std::min(Channel(p.r), a), std::min(Channel(p.g), a), std::min(Channel(p.b), a), a);
}

// Source-over on premultiplied values: what shows through `top` is `under` scaled by 1 minus top's
// alpha.
Premul Over(Premul top, Premul under)
{
    const float k = 1 - top.a;
    return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}

Premul Scaled(Premul p, float k) { return {p.r * k, p.g * k, p.b * k, p.a * k}; }

/// How the effect (shadow, glow, bevel) and the object are put together.
/// `inside`: the effect shows only where the object has ink; `outside`:
/// only where it has none; else everywhere (a full bevel).
void Composite(QImage& layer, Size2 s, const Plane& source, const std::vector<Premul>& effect, bool inside,
               bool outside, bool knockout, bool compositeSource, bool onTop)
{
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < s.w; ++x) {
            const size_t i = size_t(y) * s.w + x;
            Premul e = effect[i];
            // Where the effect is clear and the object is kept, the layer pixel is left exactly as
            // it was.
            if (e.a <= 0 && compositeSource && !knockout)
                continue;  // nothing of the effect here: the object stays
            const float a = source[i];
            // `inside` masks the effect by the object's alpha, and `outside` masks it by the
            // complement of that alpha.
            if (inside)
                e = Scaled(e, a);
            else if (outside)
                e = Scaled(e, 1 - a);
            Premul out;
            // With knockout, or without compositing the source, the pixel becomes the effect alone
            // and the object itself disappears.
            if (knockout || !compositeSource)
                out = e;
            else if (inside || onTop)
                out = Over(e, Load(row[x]));
            else
                out = Over(Load(row[x]), e);
            row[x] = Store(out);
        }
    }
}

/// 256 premultiplied colours of a gradient by ratio.
std::array<Premul, 256> Ramp(const std::vector<GradientStop>& stops)
{
    std::array<Premul, 256> lut{};
    if (stops.empty())
        return lut;
    for (int r = 0; r < 256; ++r) {
        // Each ratio takes the first stop at or past it, reading the stops in the order given.
        // Before the first stop the first colour is used, and past the last stop the last colour.
        // A repeated ratio takes the later stop, which makes a hard edge.
        size_t k = 0;
        while (k < stops.size() && stops[k].ratio < r)
            ++k;
        Rgba c;
        if (k == stops.size()) {
            c = stops.back().color;
        } else if (k == 0 || stops[k].ratio == stops[k - 1].ratio) {
            c = stops[k].color;
        } else {
            const GradientStop& a = stops[k - 1];
            const GradientStop& b = stops[k];
            // Example: with stops 0 red and 255 blue, ratio 51 gives t=0.2, so about a fifth of
            // the way to blue.
            const double t = double(r - a.ratio) / (b.ratio - a.ratio);
            auto mix = [t](uint8_t u, uint8_t v) { return uint8_t(std::lround(u + (v - u) * t)); };
            c = {mix(a.color.r, b.color.r), mix(a.color.g, b.color.g), mix(a.color.b, b.color.b),
                 mix(a.color.a, b.color.a)};
        }
        lut[size_t(r)] = Tint(c, 1);
    }
    return lut;
}

/// Drop shadow, glow and gradient glow: the object's alpha (inverted for
/// an inner one), blurred, strengthened and moved, then tinted.
void ApplyShadow(QImage& layer, Size2 s, const SwfFilter& f, double scale)
{
    // The unblurred alpha is kept apart because compositing masks by the object's real shape.
    const Plane source = AlphaOf(layer, s);
    const bool gradient = f.kind == FilterKind::GradientGlow;
    // Only the plain glow stays in place. Drop shadows and gradient glows are moved by angle and
    // distance.
    const bool shifted = f.kind != FilterKind::Glow;
    Plane a = source;
    if (f.inner)
        for (float& v : a)
            v = 1 - v;
    Blur(a, s, Radius(f.blurX, scale), Radius(f.blurY, scale), f.passes);
    if (shifted) {
        const int dx = static_cast<int>(std::lround(std::cos(f.angle) * f.distance * scale));
        const int dy = static_cast<int>(std::lround(std::sin(f.angle) * f.distance * scale));
        // For an inner effect, what moves in from past the edge counts as outside the object and
        // so as full shadow.
        a = Shifted(a, s, dx, dy, f.inner ? 1.0f : 0.0f);
    }
    const auto lut = gradient ? Ramp(f.gradient) : std::array<Premul, 256>{};
    std::vector<Premul> effect(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Example: blurred alpha 0.3 with strength 2 gives coverage 0.6. The result is clamped to
        // 1.
        const float v = std::clamp(a[i] * static_cast<float>(f.strength), 0.0f, 1.0f);
        // A gradient glow picks its colour from the ramp by the coverage in 0..255.
        effect[i] = gradient ? lut[size_t(Channel(v))] : Tint(f.color, v);
    }
    const bool full = gradient && f.onTop;
    // An inner effect shows only inside the object. An outer one is masked to outside only with
    // knockout; otherwise the object is drawn over it. A gradient glow set on top covers
    // everything.
    Composite(layer, s, source, effect, f.inner && !full, !f.inner && !full && f.knockout, f.knockout,
              f.compositeSource, full);
}

/// Bevel and gradient bevel: the blurred alpha looked up on either side
/// along the angle. Where it falls away in the angle's direction lies the
/// shadow, where it rises the highlight.
void ApplyBevel(QImage& layer, Size2 s, const SwfFilter& f, double scale)
{
    const Plane source = AlphaOf(layer, s);
    Plane a = source;
    Blur(a, s, Radius(f.blurX, scale), Radius(f.blurY, scale), f.passes);
    const int dx = static_cast<int>(std::lround(std::cos(f.angle) * f.distance * scale));
    const int dy = static_cast<int>(std::lround(std::sin(f.angle) * f.distance * scale));
    // Pixel p takes the blurred alpha at p-d in `before` and at p+d in `after`, d being the shift
    // along the angle.
    const Plane before = Shifted(a, s, dx, dy, 0);   // the alpha a distance against the angle
    const Plane after = Shifted(a, s, -dx, -dy, 0);  // ... and along it
    std::array<Premul, 256> lut;
    if (f.kind == FilterKind::GradientBevel) {
        lut = Ramp(f.gradient);
    } else {
        // The ramp runs from the highlight at 0, to nothing at 128, to the shadow colour at 255.
        Rgba clear = f.highlight;
        clear.a = 0;
        lut = Ramp({{0, f.highlight}, {128, clear}, {255, f.color}});
        // Entry 128 is cleared outright, so flat areas where before equals after get no effect.
        lut[128] = {};
    }
    std::vector<Premul> effect(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Example: before 1 and after 0 at strength 1 give v=1 and index 255, the shadow colour.
        // v=-1 gives index 1, next to the highlight, and v=0 gives 128, which is nothing.
        const float v = std::clamp((before[i] - after[i]) * static_cast<float>(f.strength), -1.0f, 1.0f);
        effect[i] = lut[size_t(std::clamp(static_cast<int>(std::lround(128 + v * 127)), 0, 255))];
    }
    const bool full = f.onTop;
    // Unlike a shadow, an outer bevel is masked to outside the object even without knockout.
    Composite(layer, s, source, effect, f.inner && !full, !f.inner && !full, f.knockout, f.compositeSource, full);
}

void ApplyBlur(QImage& layer, Size2 s, const SwfFilter& f, double scale)
{
    // All four premultiplied channels are blurred the same way, so colour stays in step with
    // alpha, and Store caps any rounding overshoot.
    std::array<Plane, 4> planes;
    for (auto& p : planes)
        p.resize(size_t(s.w) * s.h);
    for (int y = 0; y < s.h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(layer.constScanLine(y));
        for (int x = 0; x < s.w; ++x) {
            const size_t i = size_t(y) * s.w + x;
            planes[0][i] = qRed(row[x]) / 255.0f;
            planes[1][i] = qGreen(row[x]) / 255.0f;
            planes[2][i] = qBlue(row[x]) / 255.0f;
            planes[3][i] = qAlpha(row[x]) / 255.0f;
        }
    }
    for (auto& p : planes)
        Blur(p, s, Radius(f.blurX, scale), Radius(f.blurY, scale), f.passes);
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < s.w; ++x) {
            const size_t i = size_t(y) * s.w + x;
            row[x] = Store({planes[0][i], planes[1][i], planes[2][i], planes[3][i]});
        }
    }
}

/// Straight (not premultiplied) channels of a pixel, 0..255.
std::array<float, 4> Straight(QRgb p)
{
    const int a = qAlpha(p);
    if (a == 0)
        return {0, 0, 0, 0};
    const float k = 255.0f / a;
    return {qRed(p) * k, qGreen(p) * k, qBlue(p) * k, float(a)};
}

// Alpha is clamped to 0..255 and the colour is premultiplied by it, with each channel capped at
// alpha.
QRgb FromStraight(float r, float g, float b, float a)
{
    const int ia = std::clamp(static_cast<int>(std::lround(a)), 0, 255);
    auto ch = [ia](float v) {
        return std::clamp(static_cast<int>(std::lround(std::clamp(v, 0.0f, 255.0f) * ia / 255.0f)), 0, ia);
    };
    return qRgba(ch(r), ch(g), ch(b), ia);
}

void ApplyColorMatrix(QImage& layer, Size2 s, const SwfFilter& f)
{
    const auto& m = f.colorMatrix;
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < s.w; ++x) {
            // The 4×5 matrix is row-major: each output channel is its row dotted with straight
            // (r,g,b,a) in 0..255, plus the fifth entry as an offset. An identity matrix with zero
            // offsets leaves the pixel unchanged.
            const auto c = Straight(row[x]);
            float out[4];
            for (int k = 0; k < 4; ++k)
                out[k] = m[size_t(k) * 5] * c[0] + m[size_t(k) * 5 + 1] * c[1] + m[size_t(k) * 5 + 2] * c[2] +
                         m[size_t(k) * 5 + 3] * c[3] + m[size_t(k) * 5 + 4];
            row[x] = FromStraight(out[0], out[1], out[2], out[3]);
        }
    }
}

void ApplyConvolution(QImage& layer, Size2 s, const SwfFilter& f)
{
    // The matrix must be non-empty and match its stated size, or the layer is left alone.
    if (f.matrixX <= 0 || f.matrixY <= 0 || f.matrix.size() != size_t(f.matrixX) * size_t(f.matrixY))
        return;
    // The sums read a copy, so pixels already written do not feed into their neighbours.
    const QImage src = layer.copy();
    // A zero divisor counts as 1.
    const float divisor = f.divisor != 0 ? f.divisor : 1.0f;
    // The kernel is centred at half its size: a 3-wide matrix covers offsets -1..1.
    const int cx = f.matrixX / 2, cy = f.matrixY / 2;
    const std::array<float, 4> outside = {float(f.defaultColor.r), float(f.defaultColor.g), float(f.defaultColor.b),
                                          float(f.defaultColor.a)};
    for (int y = 0; y < s.h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < s.w; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < f.matrixY; ++j) {
                int sy = y + j - cy;
                const bool rowOutside = sy < 0 || sy >= s.h;
                // With clamp, samples past the edge repeat the nearest edge pixel. Without it they
                // take defaultColor, and the row is not read, even though its index is clamped.
                if (rowOutside && f.clamp)
                    sy = std::clamp(sy, 0, s.h - 1);
                const auto* srow = reinterpret_cast<const QRgb*>(src.constScanLine(std::clamp(sy, 0, s.h - 1)));
                for (int i = 0; i < f.matrixX; ++i) {
                    const float w = f.matrix[size_t(j) * f.matrixX + i];
                    // Zero weights are skipped, which changes nothing but saves work.
                    if (w == 0)
                        continue;
                    int sx = x + i - cx;
                    const bool out = (rowOutside || sx < 0 || sx >= s.w) && !f.clamp;
                    const auto c = out ? outside : Straight(srow[std::clamp(sx, 0, s.w - 1)]);
                    for (int k = 0; k < 4; ++k)
                        sum[k] += w * c[size_t(k)];
                }
            }
            const auto self = Straight(row[x]);
            // preserveAlpha keeps the pixel's own alpha. Only the colour is convolved.
            const float alpha = f.preserveAlpha ? self[3] : sum[3] / divisor + f.bias;
            row[x] = FromStraight(sum[0] / divisor + f.bias, sum[1] / divisor + f.bias, sum[2] / divisor + f.bias,
                                  alpha);
        }
    }
}

} // namespace

void NormalizeFilter(SwfFilter& f)
{
    // Every number is brought into a finite, bounded range before rendering: a NaN blur becomes 0,
    // and too many passes become kMaxFilterPasses.
    const SwfFilter d;
    f.blurX = std::clamp(Finite(f.blurX, 0), 0.0, kMaxFilterBlur);
    f.blurY = std::clamp(Finite(f.blurY, 0), 0.0, kMaxFilterBlur);
    f.distance = std::clamp(Finite(f.distance, 0), -kMaxFilterDistance, kMaxFilterDistance);
    f.angle = Finite(f.angle, 0);
    f.strength = std::clamp(Finite(f.strength, 0), 0.0, 255.0);
    f.passes = std::clamp(f.passes, 0, kMaxFilterPasses);
    if (f.gradient.size() > kMaxFilterGradientStops)
        f.gradient.resize(kMaxFilterGradientStops);
    // A matrix whose dimensions are out of range or inconsistent is emptied. ApplyConvolution then
    // returns early because matrixX is 0.
    if (f.matrixX < 0 || f.matrixY < 0 || f.matrixX > kMaxConvolutionSide || f.matrixY > kMaxConvolutionSide ||
        f.matrix.size() != size_t(f.matrixX) * size_t(f.matrixY)) {
        f.matrixX = f.matrixY = 0;
        f.matrix.clear();
    }
    for (float& v : f.matrix)
        v = std::isfinite(v) ? v : 0.0f;
    f.divisor = std::isfinite(f.divisor) ? f.divisor : 1.0f;
    f.bias = std::isfinite(f.bias) ? f.bias : 0.0f;
    for (float& v : f.colorMatrix)
        v = std::isfinite(v) ? v : 0.0f;
}

bool ReadFilterList(ByteReader& r, std::vector<SwfFilter>& out)
{
    // The first byte holds the number of filters. A kind above 7, or any read failure, fails the
    // whole list.
    const unsigned count = r.U8();
    for (unsigned n = 0; n < count && r.Ok(); ++n) {
        SwfFilter f;
        const uint8_t kind = r.U8();
        if (kind > 7 || !r.Ok())
            return false;
        f.kind = FilterKind(kind);
        bool keep = true;
        switch (f.kind) {
        case FilterKind::DropShadow:
        case FilterKind::Glow: {
            f.color = ReadRgba(r);
            f.blurX = Fixed(r);
            f.blurY = Fixed(r);
            if (f.kind == FilterKind::DropShadow) {
                f.angle = Fixed(r);
                f.distance = Fixed(r);
            } else {
                f.distance = 0;
            }
            f.strength = Fixed8(r);
            const uint8_t bits = r.U8();
            // The flag byte holds inner in 0x80, knockout in 0x40 and composite source in 0x20,
            // with the passes in the low five bits.
            f.inner = bits & 0x80;
            f.knockout = bits & 0x40;
            f.compositeSource = bits & 0x20;
            f.passes = bits & 0x1F;
            break;
        }
        case FilterKind::Blur: {
            f.blurX = Fixed(r);
            f.blurY = Fixed(r);
            // For a blur, the passes are in the top five bits and the low three bits are ignored.
            f.passes = r.U8() >> 3;
            break;
        }
        case FilterKind::Bevel:
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel: {
            if (f.kind == FilterKind::Bevel) {
                // Movies hold the highlight first: with the usual angle it
                // is the colour that lies up and to the left.
                f.highlight = ReadRgba(r);
                f.color = ReadRgba(r);
            } else {
                // The layout is a count, then that many colours, then that many ratio bytes, which
                // are paired by index.
                const unsigned colours = r.U8();
                std::vector<Rgba> cs;
                for (unsigned i = 0; i < colours && r.Ok(); ++i)
                    cs.push_back(ReadRgba(r));
                for (unsigned i = 0; i < colours && r.Ok(); ++i)
                    f.gradient.push_back({r.U8(), cs[i]});
                // Too many stops are still read so the reader stays in place for the next filter,
                // but this filter is dropped.
                keep = colours <= kMaxFilterGradientStops;
            }
            f.blurX = Fixed(r);
            f.blurY = Fixed(r);
            f.angle = Fixed(r);
            f.distance = Fixed(r);
            f.strength = Fixed8(r);
            const uint8_t bits = r.U8();
            f.inner = bits & 0x80;
            f.knockout = bits & 0x40;
            f.compositeSource = bits & 0x20;
            f.onTop = bits & 0x10;
            // For these kinds, 0x10 is on-top and only the low four bits hold the passes.
            f.passes = bits & 0x0F;
            break;
        }
        case FilterKind::Convolution: {
            f.matrixX = r.U8();
            f.matrixY = r.U8();
            f.divisor = Float(r);
            f.bias = Float(r);
            const size_t cells = size_t(f.matrixX) * size_t(f.matrixY);
            if (!r.Has(cells * 4))
                return false;
            // An oversized matrix is read through so the next filter stays aligned, but its cells
            // are not kept and the filter is dropped.
            keep = f.matrixX <= kMaxConvolutionSide && f.matrixY <= kMaxConvolutionSide;
            for (size_t i = 0; i < cells; ++i) {
                const float v = Float(r);
                if (keep)
                    f.matrix.push_back(v);
            }
            f.defaultColor = ReadRgba(r);
            const uint8_t bits = r.U8();
            // 0x02 is clamp and 0x01 is preserve alpha; the other bits are ignored.
            f.clamp = bits & 0x02;
            f.preserveAlpha = bits & 0x01;
            break;
        }
        case FilterKind::ColorMatrix:
            for (float& v : f.colorMatrix)
                v = Float(r);
            break;
        }
        if (!r.Ok())
            return false;
        // Filters beyond kMaxFiltersPerObject are read in full but not kept.
        if (keep && out.size() < kMaxFiltersPerObject) {
            NormalizeFilter(f);
            out.push_back(std::move(f));
        }
    }
    return r.Ok();
}

// Writes the layout ReadFilterList reads. The count is a byte, so at most 255 filters and 255
// gradient stops are written. A glow writes no angle or distance, which matches the reader.
void AppendFilterList(std::vector<uint8_t>& out, const std::vector<SwfFilter>& filters)
{
    out.push_back(uint8_t(std::min<size_t>(filters.size(), 255)));
    for (size_t n = 0; n < filters.size() && n < 255; ++n) {
        const SwfFilter& f = filters[n];
        out.push_back(uint8_t(f.kind));
        const uint8_t flags = uint8_t((f.inner ? 0x80 : 0) | (f.knockout ? 0x40 : 0) | (f.compositeSource ? 0x20 : 0));
        switch (f.kind) {
        case FilterKind::DropShadow:
        case FilterKind::Glow:
            PutRgba(out, f.color);
            PutFixed(out, f.blurX);
            PutFixed(out, f.blurY);
            if (f.kind == FilterKind::DropShadow) {
                PutFixed(out, f.angle);
                PutFixed(out, f.distance);
            }
            PutFixed8(out, f.strength);
            out.push_back(uint8_t(flags | (f.passes & 0x1F)));
            break;
        case FilterKind::Blur:
            PutFixed(out, f.blurX);
            PutFixed(out, f.blurY);
            // The passes go back into the top five bits, as the blur's reader expects.
            out.push_back(uint8_t((f.passes & 0x1F) << 3));
            break;
        case FilterKind::Bevel:
        case FilterKind::GradientGlow:
        case FilterKind::GradientBevel:
            if (f.kind == FilterKind::Bevel) {
                PutRgba(out, f.highlight);
                PutRgba(out, f.color);
            } else {
                const size_t n = std::min<size_t>(f.gradient.size(), 255);
                out.push_back(uint8_t(n));
                for (size_t i = 0; i < n; ++i)
                    PutRgba(out, f.gradient[i].color);
                for (size_t i = 0; i < n; ++i)
                    out.push_back(f.gradient[i].ratio);
            }
            PutFixed(out, f.blurX);
            PutFixed(out, f.blurY);
            PutFixed(out, f.angle);
            PutFixed(out, f.distance);
            PutFixed8(out, f.strength);
            out.push_back(uint8_t(flags | (f.onTop ? 0x10 : 0) | (f.passes & 0x0F)));
            break;
        case FilterKind::Convolution:
            // The sizes are written as bytes. Normalized filters keep them within
            // kMaxConvolutionSide, so the matrix cells that follow match them.
            out.push_back(uint8_t(f.matrixX));
            out.push_back(uint8_t(f.matrixY));
            PutFloat(out, f.divisor);
            PutFloat(out, f.bias);
            for (float v : f.matrix)
                PutFloat(out, v);
            PutRgba(out, f.defaultColor);
            out.push_back(uint8_t((f.clamp ? 0x02 : 0) | (f.preserveAlpha ? 0x01 : 0)));
            break;
        case FilterKind::ColorMatrix:
            for (float v : f.colorMatrix)
                PutFloat(out, v);
            break;
        }
    }
}

QMargins FilterReach(const SwfFilter& f, double scale)
{
    switch (f.kind) {
    case FilterKind::ColorMatrix:
        return {};
    case FilterKind::Convolution:
        return {f.matrixX / 2, f.matrixY / 2, f.matrixX / 2, f.matrixY / 2};
    default:
        break;
    }
    // Each box pass reaches the radius plus the partial outer sample. Example: blurX 5 at scale 2
    // gives radius 4.5, so one pass reaches ceil(5.5)+1 = 7 pixels.
    const int rx = static_cast<int>(std::ceil((Radius(f.blurX, scale) + 1) * f.passes)) + 1;
    const int ry = static_cast<int>(std::ceil((Radius(f.blurY, scale) + 1) * f.passes)) + 1;
    double dx = 0, dy = 0;
    // A moved shadow spreads further only on the side it moves toward. A bevel looks both ways
    // along the angle, so it reaches both sides. Blur and glow are never moved.
    if (f.kind != FilterKind::Blur && f.kind != FilterKind::Glow) {
        dx = std::cos(f.angle) * f.distance * scale;
        dy = std::sin(f.angle) * f.distance * scale;
    }
    const bool both = f.kind == FilterKind::Bevel || f.kind == FilterKind::GradientBevel;
    const int left = rx + static_cast<int>(std::ceil(std::max(0.0, both ? std::fabs(dx) : -dx)));
    const int right = rx + static_cast<int>(std::ceil(std::max(0.0, both ? std::fabs(dx) : dx)));
    const int top = ry + static_cast<int>(std::ceil(std::max(0.0, both ? std::fabs(dy) : -dy)));
    const int bottom = ry + static_cast<int>(std::ceil(std::max(0.0, both ? std::fabs(dy) : dy)));
    return {left, top, right, bottom};
}

double FilterCost(const SwfFilter& f, double pixels)
{
    // A rough count of work by pixels: a 3×3 convolution over 1000 pixels gives 36000, and a blur
    // pays more per pass because it blurs four planes.
    switch (f.kind) {
    case FilterKind::ColorMatrix:
        return pixels * 4;
    case FilterKind::Convolution:
        return pixels * 4 * std::max(1, f.matrixX * f.matrixY);
    case FilterKind::Blur:
        return pixels * (4 + 8.0 * f.passes);
    default:
        return pixels * (8 + 2.0 * f.passes);
    }
}

void ApplyFilter(QImage& layer, const SwfFilter& f, double scale)
{
    // Any other format, or a null layer, is left untouched, because all the pixel code reads QRgb
    // values as premultiplied ARGB.
    if (layer.isNull() || layer.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const Size2 s{layer.width(), layer.height()};
    switch (f.kind) {
    case FilterKind::Blur:
        ApplyBlur(layer, s, f, scale);
        break;
    case FilterKind::DropShadow:
    case FilterKind::Glow:
    case FilterKind::GradientGlow:
        ApplyShadow(layer, s, f, scale);
        break;
    case FilterKind::Bevel:
    case FilterKind::GradientBevel:
        ApplyBevel(layer, s, f, scale);
        break;
    case FilterKind::ColorMatrix:
        ApplyColorMatrix(layer, s, f);
        break;
    case FilterKind::Convolution:
        ApplyConvolution(layer, s, f);
        break;
    }
}

} // namespace fnk::swf
