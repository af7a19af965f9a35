// Large bitmaps are decoded a bounded share per frame, over several frames,
// and drawn once whole exactly as a one-shot picture draws them; a stream
// that breaks off or goes bad part way leaves the bitmap out and holds no
// memory; a large JPEG decodes at half size and still looks right.

#include "../../bench/MovieBombs.h"

#include "MovieGuiApp.h"
#include "MovieSnapshot.h"
#include "SwfBitmapDecoder.h"
#include "SwfCharacterLibrary.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace fnk::swf;
using namespace movie_bombs;

namespace {

/// Raw lossless pixel data and the premultiplied image it stands for.
struct Pixels {
    uint8_t format = 5;
    int width = 0, height = 0;
    std::vector<uint8_t> raw;   ///< colour table (format 3) and rows, padded
    QImage expected;
};

/// Pixels of a lossless bitmap in `format` (3: colour-mapped with alpha,
/// 4: 15-bit, 5: premultiplied ARGB), varied along both axes.
Pixels MakePixels(uint8_t format, int w, int h)
{
    Pixels p;
    p.format = format;
    p.width = w;
    p.height = h;
    p.expected = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (format == 3) {
        std::vector<QRgb> table(256);
        for (int i = 0; i < 256; ++i) {
            const uint8_t a = uint8_t(i | 0x80);
            const uint8_t r = uint8_t(i & a), g = uint8_t((i * 3) & a), b = uint8_t((255 - i) & a);
            table[i] = qRgba(r, g, b, a);
            p.raw.insert(p.raw.end(), {r, g, b, a});
        }
        const size_t stride = (size_t(w) + 3) & ~size_t(3);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.expected.scanLine(y));
            for (size_t x = 0; x < stride; ++x) {
                const uint8_t index = uint8_t(x / 8 + size_t(y) / 8);
                p.raw.push_back(index);
                if (x < size_t(w))
                    row[x] = table[index];
            }
        }
    } else if (format == 4) {
        const size_t stride = (size_t(w) * 2 + 3) & ~size_t(3);
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.expected.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const int r = (x / 32) & 31, g = (y / 32) & 31, b = (x + y) & 31;
                const uint16_t v = uint16_t(r << 10 | g << 5 | b);
                p.raw.insert(p.raw.end(), {uint8_t(v >> 8), uint8_t(v)});
                row[x] = qRgb(r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
            }
            p.raw.resize(p.raw.size() + stride - size_t(w) * 2, 0);
        }
    } else {
        p.raw.resize(size_t(w) * size_t(h) * 4);
        uint8_t* out = p.raw.data();
        for (int y = 0; y < h; ++y) {
            auto* row = reinterpret_cast<QRgb*>(p.expected.scanLine(y));
            for (int x = 0; x < w; ++x, out += 4) {
                const uint8_t a = uint8_t(128 + (x * 7 + y) % 128);
                const uint8_t r = uint8_t((x / 16) & 127), g = uint8_t((y / 16) & 127), b = uint8_t((x ^ y) & 127);
                out[0] = a, out[1] = r, out[2] = g, out[3] = b;
                row[x] = qRgba(r, g, b, a);
            }
        }
    }
    return p;
}

/// A DefineBitsLossless(2) body after the id, from the pixels' zlib data.
std::vector<uint8_t> LosslessBody(const Pixels& p, const std::vector<uint8_t>& z)
{
    fnk::ByteWriter w;
    w.U8(p.format);
    w.U16LE(uint16_t(p.width));
    w.U16LE(uint16_t(p.height));
    if (p.format == 3)
        w.U8(255);
    std::vector<uint8_t> body = w.Data();
    body.insert(body.end(), z.begin(), z.end());
    return body;
}

TagCode LosslessTag(const Pixels& p)
{
    return p.format == 4 ? TagCode::DefineBitsLossless : TagCode::DefineBitsLossless2;
}

/// Fast zlib of the pixels, optionally flushed to a byte boundary after
/// `splitAt` bytes of input (so the stream can be cut or spoiled there).
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw, size_t splitAt, size_t* splitOut = nullptr)
{
    z_stream zs{};
    EXPECT_EQ(deflateInit(&zs, 1), Z_OK);
    std::vector<uint8_t> out(deflateBound(&zs, uLong(raw.size())) + 64);
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = uInt(std::min(splitAt, raw.size()));
    EXPECT_EQ(deflate(&zs, Z_FULL_FLUSH), Z_OK);
    if (splitOut)
        *splitOut = zs.total_out;
    zs.avail_in = uInt(raw.size() - std::min(splitAt, raw.size()));
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

struct Frames {
    QImage last;
    int count = 0;              ///< frames drawn until nothing was deferred
    int64_t mostDecoded = 0;    ///< most bitmap pixels one frame decoded
    int64_t totalDecoded = 0;
};

/// Draws the first frame again and again, as a playing (or stopped) movie
/// does, until no bitmap is left for a later frame.
Frames PlayUntilDrawn(const std::shared_ptr<const SwfCharacterLibrary>& lib, int maxFrames = 40)
{
    SwfPlayer player(lib, [](const std::string&, const std::string&) {});
    Frames f;
    f.last = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    for (f.count = 1; f.count <= maxFrames; ++f.count) {
        RenderStats stats;
        SwfRenderer::RenderInto(player, f.last, true, &stats, BitmapDecoding::Frame);
        f.mostDecoded = std::max(f.mostDecoded, stats.decodedPixels);
        f.totalDecoded += stats.decodedPixels;
        if (stats.deferredBitmaps == 0)
            break;
    }
    return f;
}

QImage OneShotPicture(const std::vector<uint8_t>& movie)
{
    auto lib = SwfCharacterLibrary::Load(movie);
    SwfPlayer player(lib, [](const std::string&, const std::string&) {});
    return SwfRenderer::Render(player, QSize(kWidth, kHeight), false, BitmapDecoding::Picture);
}

const LazyBitmap& BitmapOf(const SwfCharacterLibrary& lib)
{
    const auto* b = std::get_if<BitmapCharacter>(lib.Find(1));
    EXPECT_NE(b, nullptr);
    return *b->bitmap;
}

/// Mean difference per channel of two images of one size.
double MeanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * a.width() * a.height());
}

// Lossless bitmaps of each format, from one that is a frame's worth to the
// largest: decoded in ceil(pixels / budget) frames, no frame over the
// budget, each pixel once; the bitmap is left out until whole and then
// drawn exactly as a one-shot picture draws it, with exactly the pixels
// of its data.
TEST(BitmapSteps, LargeLosslessBitmapsDecodeOverFramesAndDrawAsOneShot)
{
    MovieGuiApp::EnsureInstance();
    struct Row {
        uint8_t format;
        int width, height;
    };
    const std::vector<Row> rows = {
        {5, 2048, 2048},   // one frame's worth: decoded whole at once
        {5, 4096, 4096},   // the largest
        {3, 3000, 2000},
        {4, 2100, 2100},   // just over one frame's worth
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.format) + ": " + std::to_string(row.width) + "x" + std::to_string(row.height));
        const Pixels px = MakePixels(row.format, row.width, row.height);
        const std::vector<uint8_t> movie =
            OneBitmap("lossless", LosslessTag(px), LosslessBody(px, Deflate(px.raw, px.raw.size())), px.width,
                      px.height, false)
                .movie;
        const auto lib = SwfCharacterLibrary::Load(movie);
        const Frames f = PlayUntilDrawn(lib);
        const int64_t pixels = int64_t(row.width) * row.height;
        const int64_t frames = (pixels + kMaxBitmapPixelsPerStep - 1) / kMaxBitmapPixelsPerStep;
        EXPECT_EQ(f.count, frames);
        EXPECT_LE(f.mostDecoded, kMaxBitmapPixelsPerStep);
        EXPECT_EQ(f.totalDecoded, pixels);
        EXPECT_EQ(lib->DecodedBitmaps().Decodes(), 1);
        EXPECT_EQ(lib->DecodedBitmaps().Used(), size_t(pixels) * 4);
        EXPECT_EQ(f.last, OneShotPicture(movie));
        EXPECT_EQ(BitmapOf(*lib).Image(), px.expected);
    }
}

// The frame before the last of a large bitmap shows the background where
// the bitmap goes, not a part of it.
TEST(BitmapSteps, AnUnfinishedBitmapIsLeftOut)
{
    MovieGuiApp::EnsureInstance();
    const auto lib = SwfCharacterLibrary::Load(OneBitmap("lossless", TagCode::DefineBitsLossless2,
                                                         SolidBitmapBody(4096, 0xFF4080C0u), 4096, 4096)
                                                   .movie);
    const Frames first = PlayUntilDrawn(lib, 1);
    EXPECT_FALSE(BitmapOf(*lib).Decoded());
    for (const QPoint at : {QPoint(5, 5), QPoint(kWidth / 2, kHeight / 2), QPoint(kWidth - 5, kHeight - 5)})
        EXPECT_EQ(first.last.pixel(at), qRgb(255, 255, 255));
    const Frames rest = PlayUntilDrawn(lib);
    EXPECT_EQ(rest.count, 3);
    for (const QPoint at : {QPoint(5, 5), QPoint(kWidth / 2, kHeight / 2), QPoint(kWidth - 5, kHeight - 5)})
        EXPECT_EQ(rest.last.pixel(at), qRgb(0x40, 0x80, 0xC0));
}

// Pixel data cut off or spoiled part way: the frames before the fault
// decode their share, the bitmap is then left out with the reason, its
// memory is given back, and a one-shot decode says the same.
TEST(BitmapSteps, AStreamThatBreaksPartWayLeavesTheBitmapOut)
{
    MovieGuiApp::EnsureInstance();
    const Pixels px = MakePixels(5, 4096, 2600);
    size_t split = 0;
    const std::vector<uint8_t> z = Deflate(px.raw, px.raw.size() * 5 / 8, &split);
    struct Row {
        const char* what;
        std::vector<uint8_t> data;
        const char* error;
    };
    std::vector<uint8_t> cut(z.begin(), z.begin() + std::ptrdiff_t(split));
    std::vector<uint8_t> spoiled = cut;
    spoiled.insert(spoiled.end(), {0x07, 0x00, 0x00, 0x00});   // a block of the reserved type
    // A final empty block and the right check value: the stream ends whole, short.
    std::vector<uint8_t> stopped = cut;
    const uLong check = adler32(adler32(0, nullptr, 0), px.raw.data(), uInt(px.raw.size() * 5 / 8));
    stopped.insert(stopped.end(), {0x03, 0x00, uint8_t(check >> 24), uint8_t(check >> 16), uint8_t(check >> 8),
                                   uint8_t(check)});
    const std::vector<Row> rows = {
        {"cut off", cut, "bitmap pixel data cut short"},
        {"invalid block", spoiled, "bitmap pixel data damaged"},
        {"ends early", stopped, "bitmap pixel data cut short"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> body = LosslessBody(px, row.data);
        const auto lib =
            SwfCharacterLibrary::Load(OneBitmap("broken", TagCode::DefineBitsLossless2, body, 4096, 2600, false).movie);
        const Frames f = PlayUntilDrawn(lib);
        EXPECT_EQ(f.count, 2);   // a frame's worth decodes before the fault, in the next
        EXPECT_GT(f.totalDecoded, kMaxBitmapPixelsPerStep);
        EXPECT_LE(f.mostDecoded, kMaxBitmapPixelsPerStep);
        const LazyBitmap& bitmap = BitmapOf(*lib);
        EXPECT_TRUE(bitmap.Decoded());
        EXPECT_TRUE(bitmap.Image().isNull());
        EXPECT_EQ(bitmap.Error(), row.error);
        EXPECT_EQ(lib->DecodedBitmaps().Used(), 0u);
        EXPECT_EQ(f.last.pixel(kWidth / 2, kHeight / 2), qRgb(255, 255, 255));
        std::string error;
        EXPECT_TRUE(SwfBitmapDecoder::DecodeLossless(body, true, &error).isNull());
        EXPECT_EQ(error, row.error);
    }
}

// Large JPEGs (DefineBits, JPEG2, JPEG3 with its alpha plane) decode at
// half size: no frame decodes more than the budget, the bitmap covers the
// size its header gives, and the picture is the full decode's, halved.
TEST(BitmapSteps, LargeJpegsDecodeAtHalfSizeWithinTheBudget)
{
    MovieGuiApp::EnsureInstance();
    constexpr int kW = 4096, kH = 3000;
    const auto jpeg = ImageFile(GrainyPicture(kW, kH, 8), "JPG", 70);
    std::vector<uint8_t> alpha(size_t(kW) * kH);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = uint8_t((i % kW) * 255 / kW);
    struct Row {
        const char* what;
        TagCode code;
        std::vector<uint8_t> body;
        int minFrames;
    };
    const std::vector<Row> rows = {
        {"DefineBits", TagCode::DefineBits, jpeg, 1},
        {"JPEG2", TagCode::DefineBitsJpeg2, jpeg, 1},
        {"JPEG3", TagCode::DefineBitsJpeg3, Jpeg3Body(jpeg, alpha), 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<uint8_t> movie = OneBitmap(row.what, row.code, row.body, kW, kH, false).movie;
        const auto lib = SwfCharacterLibrary::Load(movie);
        const auto* character = std::get_if<BitmapCharacter>(lib->Find(1));
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(QSize(character->width, character->height), QSize(kW, kH));
        const Frames f = PlayUntilDrawn(lib);
        EXPECT_GE(f.count, row.minFrames);
        EXPECT_LT(f.count, 40);
        EXPECT_LE(f.mostDecoded, kMaxBitmapPixelsPerStep);
        const QImage& image = character->Image();
        ASSERT_EQ(image.size(), QSize(kW / 2, kH / 2));
        EXPECT_EQ(lib->DecodedBitmaps().Used(), size_t(kW / 2) * (kH / 2) * 4);
        EXPECT_EQ(f.last, OneShotPicture(movie));

        // The full-size decode, box-averaged by two, is the same picture.
        std::string error;
        const QImage full = SwfBitmapDecoder::Decode(row.code, row.body, {}, &error);
        ASSERT_EQ(full.size(), QSize(kW, kH)) << error;
        QImage halved(kW / 2, kH / 2, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < kH / 2; ++y)
            for (int x = 0; x < kW / 2; ++x) {
                int sum[4] = {};
                for (const QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                    const QRgb p = reinterpret_cast<const QRgb*>(full.constScanLine(2 * y + d.y()))[2 * x + d.x()];
                    sum[0] += qRed(p), sum[1] += qGreen(p), sum[2] += qBlue(p), sum[3] += qAlpha(p);
                }
                halved.setPixel(x, y, qRgba((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4, (sum[3] + 2) / 4));
            }
        EXPECT_LT(MeanDifference(image, halved), 3.0);
        // Drawn over the stage, it covers the stage.
        EXPECT_NE(f.last.pixel(kWidth - 3, kHeight - 3), qRgb(255, 255, 255));
    }
}

// A JPEG3 whose alpha plane breaks off part way stays opaque, as a short
// alpha plane always has; a PNG larger than one frame's worth is left
// out with the reason, and the movie still plays.
TEST(BitmapSteps, BrokenAlphaAndOversizedPng)
{
    MovieGuiApp::EnsureInstance();
    constexpr int kSide = 3000;
    const auto jpeg = ImageFile(GrainyPicture(kSide, kSide, 1), "JPG", 80);
    const std::vector<uint8_t> alpha(size_t(kSide) * kSide, 100);
    std::vector<uint8_t> body = Jpeg3Body(jpeg, alpha);
    body.resize(body.size() - (body.size() - jpeg.size() - 4) / 2);
    const auto lib = SwfCharacterLibrary::Load(OneBitmap("JPEG3", TagCode::DefineBitsJpeg3, body, kSide, kSide).movie);
    const Frames f = PlayUntilDrawn(lib);
    EXPECT_LE(f.mostDecoded, kMaxBitmapPixelsPerStep);
    const QImage& image = BitmapOf(*lib).Image();
    ASSERT_EQ(image.size(), QSize(kSide / 2, kSide / 2));
    EXPECT_EQ(qAlpha(image.pixel(10, 10)), 255);

    const auto png = ImageFile(GrainyPicture(2100, 2100, 1), "PNG");
    const auto pngLib =
        SwfCharacterLibrary::Load(OneBitmap("PNG", TagCode::DefineBitsJpeg2, png, 2100, 2100).movie);
    const Frames g = PlayUntilDrawn(pngLib);
    EXPECT_EQ(g.count, 1);
    EXPECT_TRUE(BitmapOf(*pngLib).Image().isNull());
    EXPECT_NE(BitmapOf(*pngLib).Error().find("larger than is decoded at once"), std::string::npos);
    EXPECT_EQ(pngLib->DecodedBitmaps().Used(), 0u);
}

// A one-shot picture (the first-frame snapshot) decodes a large bitmap
// before drawing, so it shows at once.
TEST(BitmapSteps, OneShotPicturesShowLargeBitmapsAtOnce)
{
    MovieGuiApp::EnsureInstance();
    const auto movie =
        OneBitmap("lossless", TagCode::DefineBitsLossless2, SolidBitmapBody(4096, 0xFF4080C0u), 4096, 4096).movie;
    std::string error;
    const QImage img = MovieSnapshot::RenderFirstFrame(movie, QSize(kWidth, kHeight), &error);
    ASSERT_FALSE(img.isNull()) << error;
    EXPECT_EQ(img.pixel(kWidth / 2, kHeight / 2), qRgb(0x40, 0x80, 0xC0));
}

} // namespace
