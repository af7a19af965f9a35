#pragma once
// Small hand-made movies that cost as much to draw or to hold as a movie can
// be made to: nested masks and blend layers, overdraw, long paths, bitmap
// recolouring, many large compressed bitmaps and single bitmaps of the
// largest size (lossless, JPEG, JPEG with alpha, PNG). Written with the
// project's SWF writer; used by the movie benchmarks and the movie tests.

#include "ByteWriter.h"
#include "SwfConstants.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <zlib.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace movie_bombs {

using namespace fnk::swf;

/// The calendar's movie canvas.
constexpr int kWidth = 372;
constexpr int kHeight = 660;
constexpr int32_t kStageW = kWidth * 20;
constexpr int32_t kStageH = kHeight * 20;

struct Bomb {
    std::string name;
    std::vector<uint8_t> movie;
};

/// PlaceObject3 of a character with a blend mode, optionally as a mask.
inline void PlaceBlended(SwfTimelineWriter& t, uint16_t depth, uint16_t id, uint8_t blend, uint16_t clipDepth = 0)
{
    fnk::ByteWriter w;
    w.U8(static_cast<uint8_t>(0x02 | (clipDepth ? 0x40 : 0)));
    w.U8(blend ? 0x02 : 0x00);
    w.U16LE(depth);
    w.U16LE(id);
    if (clipDepth)
        w.U16LE(clipDepth);
    if (blend)
        w.U8(blend);
    t.RawTag(uint16_t(TagCode::PlaceObject3), w.Data());
}

inline uint16_t StageRect(SwfWriter& w, Rgba colour)
{
    SwfShapeBuilder b;
    b.Rectangle({0, kStageW, 0, kStageH}, b.AddSolidFill(colour), 0);
    return w.DefineShape(b.Build());
}

inline uint16_t Sprite(SwfWriter& w, const std::function<void(SwfTimelineWriter&)>& fill)
{
    SwfTimelineWriter t;
    fill(t);
    t.ShowFrame();
    return w.DefineSprite(t);
}

/// Each level masks two copies of the level below and puts two more on
/// top with blend modes: 4^levels stage-sized leaves under nested layers.
inline Bomb NestedMasks(int levels = 6)
{
    SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
    uint16_t id = Sprite(w, [&](SwfTimelineWriter& t) { t.Place(1, StageRect(w, {200, 40, 40, 255})); });
    for (int level = 0; level < levels; ++level) {
        const uint16_t below = id;
        id = Sprite(w, [&](SwfTimelineWriter& t) {
            PlaceBlended(t, 1, below, 0, 3);
            PlaceBlended(t, 2, below, 0);
            PlaceBlended(t, 3, below, 3);
            PlaceBlended(t, 4, below, 9);
        });
    }
    w.Timeline().Place(1, id);
    w.Timeline().ShowFrame();
    return {"nested masks and blends", w.Finish(true)};
}

/// Stage-sized objects, each drawn through its own blend layer.
inline Bomb BlendFlood(int count = 4000)
{
    SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
    const uint16_t rect = StageRect(w, {10, 20, 30, 255});
    for (int i = 0; i < count; ++i)
        PlaceBlended(w.Timeline(), static_cast<uint16_t>(i + 1), rect, static_cast<uint8_t>(3 + i % 12));
    w.Timeline().ShowFrame();
    return {"blend flood", w.Finish(true)};
}

/// Stage-sized gradient rectangles repeated through sprites: 16 x 16 x 64.
inline Bomb Overdraw()
{
    SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
    SwfShapeBuilder b;
    FillStyle g;
    g.kind = uint8_t(FillKind::RadialGradient);
    g.matrix = Matrix::Scale(0.5, 0.8).Then(Matrix::Translate(kStageW / 2.0, kStageH / 2.0));
    g.gradient.stops = {{0, {255, 0, 0, 255}}, {128, {0, 255, 0, 128}}, {255, {0, 0, 255, 255}}};
    b.Rectangle({0, kStageW, 0, kStageH}, b.AddFill(g), 0);
    const uint16_t shape = w.DefineShape(b.Build());
    const uint16_t inner = Sprite(w, [&](SwfTimelineWriter& t) {
        for (uint16_t d = 1; d <= 64; ++d)
            t.Place(d, shape);
    });
    const uint16_t middle = Sprite(w, [&](SwfTimelineWriter& t) {
        for (uint16_t d = 1; d <= 16; ++d)
            t.Place(d, inner);
    });
    for (uint16_t d = 1; d <= 16; ++d)
        w.Timeline().Place(d, middle);
    w.Timeline().ShowFrame();
    return {"overdraw", w.Finish(true)};
}

/// One shape of 70 stage-high zigzag edges (just under the crossings one
/// draw may have) with a stroke, drawn 256 times.
inline Bomb LongPaths()
{
    SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
    SwfShapeBuilder b;
    b.SetStyles(0, b.AddSolidFill({0, 0, 0, 255}), b.AddSolidLine(40, {0, 0, 255, 255}));
    b.MoveTo(0, 0);
    for (int i = 0; i < 70; ++i)
        b.LineTo((i * 37) % kStageW, (i % 2) ? kStageH : 0);
    b.LineTo(0, 0);
    const uint16_t shape = w.DefineShape(b.Build());
    const uint16_t sprite = Sprite(w, [&](SwfTimelineWriter& t) {
        for (uint16_t d = 1; d <= 16; ++d)
            t.Place(d, shape);
    });
    for (uint16_t d = 1; d <= 16; ++d)
        w.Timeline().Place(d, sprite);
    w.Timeline().ShowFrame();
    return {"long paths", w.Finish(true)};
}

/// zlib of `bytes` copies of one 32-bit pixel (lossless bitmap data).
inline std::vector<uint8_t> CompressedPixels(size_t pixels, uint32_t argbBigEndian)
{
    std::vector<uint8_t> raw(pixels * 4);
    for (size_t i = 0; i < pixels; ++i) {
        raw[i * 4] = uint8_t(argbBigEndian >> 24);
        raw[i * 4 + 1] = uint8_t(argbBigEndian >> 16);
        raw[i * 4 + 2] = uint8_t(argbBigEndian >> 8);
        raw[i * 4 + 3] = uint8_t(argbBigEndian);
    }
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

/// DefineBitsLossless2 body after the id: a side x side bitmap of one colour.
inline std::vector<uint8_t> SolidBitmapBody(int side, uint32_t argb)
{
    fnk::ByteWriter w;
    w.U8(5);
    w.U16LE(static_cast<uint16_t>(side));
    w.U16LE(static_cast<uint16_t>(side));
    std::vector<uint8_t> body = w.Data();
    const auto pixels = CompressedPixels(size_t(side) * size_t(side), argb);
    body.insert(body.end(), pixels.begin(), pixels.end());
    return body;
}

/// `count` compressed side x side bitmaps, each placed on the stage.
inline Bomb ManyBitmaps(int count = 40, int side = 4096)
{
    SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
    const auto body = SolidBitmapBody(side, 0xFF4080C0u);
    for (int i = 0; i < count; ++i) {
        const uint16_t id = w.DefineRaw(uint16_t(TagCode::DefineBitsLossless2), body);
        Placement p;
        p.depth = static_cast<uint16_t>(i + 1);
        p.characterId = id;
        p.matrix = Matrix::Scale(20.0 * kWidth / side, 20.0 * kHeight / side);
        w.Timeline().Place(p);
    }
    w.Timeline().ShowFrame();
    return {"many large bitmaps", w.Finish(true)};
}

/// A 2048 x 2048 bitmap drawn 200 times, each under another colour transform.
inline Bomb RecolouredBitmaps(int count = 200)
{
    SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
    const uint16_t id = w.DefineRaw(uint16_t(TagCode::DefineBitsLossless2), SolidBitmapBody(2048, 0xFF808080u));
    for (int i = 0; i < count; ++i) {
        Placement p;
        p.depth = static_cast<uint16_t>(i + 1);
        p.characterId = id;
        p.matrix = Matrix::Scale(20.0 * kWidth / 2048, 20.0 * kHeight / 2048);
        ColorTransform cx;
        cx.rMul = 0.5 + i / 400.0;
        cx.gAdd = i % 50;
        p.colorTransform = cx;
        w.Timeline().Place(p);
    }
    w.Timeline().ShowFrame();
    return {"recoloured bitmaps", w.Finish(true)};
}

/// zlib of any bytes.
inline std::vector<uint8_t> Compressed(const std::vector<uint8_t>& raw)
{
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

/// A width x height picture of soft diagonal bands with grain from a
/// fixed seed (`grain` levels): as costly to decode as a JPEG of its size
/// under 1 MB gets.
inline QImage GrainyPicture(int width, int height, int grain)
{
    QImage img(width, height, QImage::Format_RGB32);
    uint32_t seed = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int n = grain > 1 ? int((seed >> 16) % uint32_t(grain)) : 0;
            row[x] = qRgb((x / 16 + n) & 255, (y / 16 + n) & 255, ((x + y) / 32) & 255);
        }
    }
    return img;
}

/// A picture saved as JPEG or PNG ("JPG", "PNG") file bytes.
inline std::vector<uint8_t> ImageFile(const QImage& img, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!img.save(&buffer, format, quality))
        throw std::runtime_error("image could not be written");
    return {bytes.begin(), bytes.end()};
}

/// A DefineBitsJPEG3 body after the id: a JPEG and its zlib alpha plane.
inline std::vector<uint8_t> Jpeg3Body(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& alpha)
{
    fnk::ByteWriter w;
    w.U32LE(static_cast<uint32_t>(jpeg.size()));
    std::vector<uint8_t> body = w.Data();
    body.insert(body.end(), jpeg.begin(), jpeg.end());
    const auto z = Compressed(alpha);
    body.insert(body.end(), z.begin(), z.end());
    return body;
}

/// One bitmap tag (its body after the id) drawn over the whole stage.
inline Bomb OneBitmap(std::string name, TagCode code, const std::vector<uint8_t>& body, int width, int height,
                      bool compress = true)
{
    SwfWriter w(8, {0, kStageW, 0, kStageH}, 12);
    const uint16_t id = w.DefineRaw(uint16_t(code), body);
    Placement p;
    p.depth = 1;
    p.characterId = id;
    p.matrix = Matrix::Scale(20.0 * kWidth / width, 20.0 * kHeight / height);
    w.Timeline().Place(p);
    w.Timeline().ShowFrame();
    return {std::move(name), w.Finish(compress)};
}

/// One bitmap each of the largest size, of each kind, drawn over the
/// stage: lossless (64 MB of pixels inflated), JPEG in DefineBits,
/// DefineBitsJPEG2 and DefineBitsJPEG3 (with an alpha plane), and PNG in
/// DefineBitsJPEG2. Each is under 1 MB.
inline std::vector<Bomb> HugeBitmaps(int side = kMaxBitmapSide)
{
    std::vector<Bomb> bombs;
    bombs.push_back(OneBitmap("huge lossless bitmap", TagCode::DefineBitsLossless2, SolidBitmapBody(side, 0xFF4080C0u),
                              side, side));
    const QImage picture = GrainyPicture(side, side, 8);
    const auto jpeg = ImageFile(picture, "JPG", 70);
    bombs.push_back(OneBitmap("huge JPEG bitmap (DefineBits)", TagCode::DefineBits, jpeg, side, side));
    bombs.push_back(OneBitmap("huge JPEG bitmap (JPEG2)", TagCode::DefineBitsJpeg2, jpeg, side, side));
    std::vector<uint8_t> alpha(size_t(side) * size_t(side));
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = uint8_t(255 - (i / size_t(side)) * 127 / size_t(side));
    bombs.push_back(OneBitmap("huge JPEG bitmap with alpha (JPEG3)", TagCode::DefineBitsJpeg3, Jpeg3Body(jpeg, alpha),
                              side, side));
    bombs.push_back(OneBitmap("huge PNG bitmap (JPEG2)", TagCode::DefineBitsJpeg2,
                              ImageFile(GrainyPicture(side, side, 1), "PNG"), side, side));
    return bombs;
}

/// The movies that must draw within the frame budget (each under 1 MB).
inline std::vector<Bomb> DrawingBombs()
{
    return {NestedMasks(), BlendFlood(), Overdraw(), LongPaths(), RecolouredBitmaps()};
}

} // namespace movie_bombs
