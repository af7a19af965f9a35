/*
 * Decodes one bitmap tag as a chain of stages, each step charged in bitmap pixels. The constructor
 * picks the route: lossless tags begin at Start, which reads the header and colour table and opens
 * a streaming Inflater over the rest, then Rows fills the image a few rows per step. Every other
 * tag begins at Image, which hands the file bytes to QImageReader in one step; when an alpha plane
 * exists, Alpha then inflates and box-averages it row by row and ApplyAlpha puts it on the image.
 * Advance drives the stages under a budget, asking NextStepPixels whether the next step still
 * fits. The inflater, row cursor and scratch buffers carry over between steps, and Fail or a
 * finished stage releases them.
 */
#include "SwfBitmapJob.h"

#include "ByteReader.h"
#include "SwfBitmapDecoder.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace fnk::swf {

namespace {

// Both sides must be positive and at most kMaxBitmapSide, so a 0-wide header is refused as well as
// an oversized one.
bool SizeAllowed(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide;
}

/// Inflated bytes of lossless data handed out in one piece at most.
constexpr size_t kChunkBytes = 256 * 1024;

// Only the leading signature bytes are looked at; anything that matches neither PNG nor GIF is
// treated as JPEG.
bool IsPngOrGif(std::span<const uint8_t> bytes)
{
    return (bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P') ||
           (bytes.size() >= 6 && bytes[0] == 'G' && bytes[1] == 'I' && bytes[2] == 'F');
}

} // namespace

/// A zlib stream read a piece at a time; the whole input is at hand.
struct BitmapDecodeJob::Inflater {
    // `open` stays false when inflateInit fails, and Read then reports failure without setting
    // `damaged`.
    z_stream zs{};
    bool open = false;
    // Input not yet handed to zlib; it is fed in pieces because avail_in is an unsigned int.
    const uint8_t* next = nullptr;
    size_t left = 0;
    bool damaged = false;

    explicit Inflater(std::span<const uint8_t> in) : next(in.data()), left(in.size())
    {
        open = inflateInit(&zs) == Z_OK;
    }
    ~Inflater()
    {
        if (open)
            inflateEnd(&zs);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    /// Fills `out` whole; false when the stream ends first, its input runs
    /// out or zlib finds it invalid (`damaged`).
    bool Read(std::span<uint8_t> out)
    {
        if (!open)
            return false;
        uint8_t* to = out.data();
        size_t want = out.size();
        while (want > 0) {
            // Input is refilled only once zlib has consumed the previous piece, so no byte is
            // handed over twice.
            if (zs.avail_in == 0 && left > 0) {
                const size_t piece = std::min<size_t>(left, UINT_MAX);
                zs.next_in = const_cast<Bytef*>(next);
                zs.avail_in = static_cast<uInt>(piece);
                next += piece;
                left -= piece;
            }
            // Output is capped the same way as input, because avail_out is also an unsigned int.
            const size_t room = std::min<size_t>(want, UINT_MAX);
            zs.next_out = to;
            zs.avail_out = static_cast<uInt>(room);
            const int rc = inflate(&zs, Z_NO_FLUSH);
            const size_t made = room - zs.avail_out;
            to += made;
            want -= made;
            // Success is judged on bytes produced before the return code, so a stream that ends
            // exactly at the buffer's end still counts as read.
            if (want == 0)
                return true;
            // Z_BUF_ERROR means no progress was possible; it is treated as data cut short, not
            // damaged.
            if (rc == Z_STREAM_END || rc == Z_BUF_ERROR)
                return false;
            if (rc != Z_OK) {
                damaged = true;
                return false;
            }
            // Guards against looping forever when zlib makes no output and no input is left.
            if (made == 0 && zs.avail_in == 0 && left == 0)
                return false;
        }
        return true;
    }
};

BitmapDecodeJob::BitmapDecodeJob(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables,
                                 QSize declared)
    : m_declared(declared), m_output(declared), m_body(body)
{
    if (code == TagCode::DefineBitsLossless || code == TagCode::DefineBitsLossless2) {
        m_kind = Kind::Lossless;
        m_withAlpha = code == TagCode::DefineBitsLossless2;
        m_stage = Stage::Start;
        return;
    }
    m_kind = Kind::ImageFile;
    m_stage = Stage::Image;
    std::string error;
    // For JPEG-type tags the file bytes (and any alpha plane) are extracted up front, so later
    // steps never touch `tables`, which is why it need not outlive the job.
    if (!SwfBitmapDecoder::ImageFileBytes(code, body, tables, &m_fileBytes, &m_alphaData, &error)) {
        Fail(error);
        return;
    }
    m_isJpeg = !IsPngOrGif(m_fileBytes);
    // With no declared size the scale stays 1 and the decode is charged a full step's worth of
    // pixels.
    if (!m_declared.isValid())
        return;
    const int64_t pixels = int64_t(m_declared.width()) * m_declared.height();
    if (pixels <= kMaxBitmapPixelsPerStep)
        return;
    // Only JPEG can be decoded reduced, so an oversized PNG or GIF is refused here, before any
    // pixels are decoded.
    if (!m_isJpeg) {
        Fail("a PNG or GIF bitmap of " + std::to_string(m_declared.width()) + "x" +
             std::to_string(m_declared.height()) + " is larger than is decoded at once");
        return;
    }
    // A JPEG decodes at 1/2, 1/4 or 1/8 of its size for much less work
    // than whole; the smallest reduction that fits one step is taken.
    for (m_scale = 2; m_scale < 8; m_scale *= 2) {
        // Sides are rounded up: a 1001-wide image at scale 2 gives (1001 + 1) / 2 = 501. When 1/4
        // does not fit, the loop exits with scale 8 without testing it.
        const int64_t w = (m_declared.width() + m_scale - 1) / m_scale;
        const int64_t h = (m_declared.height() + m_scale - 1) / m_scale;
        if (w * h <= kMaxBitmapPixelsPerStep)
            break;
    }
    m_output = QSize((m_declared.width() + m_scale - 1) / m_scale, (m_declared.height() + m_scale - 1) / m_scale);
}

BitmapDecodeJob::~BitmapDecodeJob() = default;

// Ends the job from any stage: Finished() turns true and TakeImage yields a null image, with the
// reason in Error().
void BitmapDecodeJob::Fail(std::string why)
{
    m_error = std::move(why);
    m_image = QImage();
    m_inflater.reset();
    m_chunk = {};
    m_alpha = {};
    m_sums = {};
    m_stage = Stage::Done;
}

QImage BitmapDecodeJob::TakeImage()
{
    return Finished() ? std::move(m_image) : QImage();
}

int64_t BitmapDecodeJob::NextStepPixels() const
{
    switch (m_stage) {
    case Stage::Start:
        // Reading the header is charged nothing, so Advance always runs Start and goes on to the
        // first rows.
        return 0;
    case Stage::Rows:
        // One row is the smallest share charged; the max keeps the cost nonzero before the image
        // exists.
        return std::max(1, m_image.width());
    case Stage::Image:
        return m_output.isValid() ? int64_t(m_output.width()) * m_output.height() : kMaxBitmapPixelsPerStep;
    case Stage::Alpha:
        // One output row consumes `m_scale` full-width rows of the alpha plane, so that is its
        // cost.
        return int64_t(m_alphaSource.width()) * m_scale;
    case Stage::ApplyAlpha:
        return int64_t(m_image.width()) * m_image.height();
    case Stage::Done:
        return 0;
    }
    return 0;
}

int64_t BitmapDecodeJob::Advance(int64_t budget)
{
    int64_t spent = 0;
    while (m_stage != Stage::Done) {
        const int64_t next = NextStepPixels();
        // Stops only after some work was done, so a step costlier than the whole budget still runs
        // once when nothing has been spent yet.
        if (spent > 0 && next > budget - spent)
            break;
        // A row stage gets at least its own minimum share. Example: budget 100, spent 0, next 500
        // gives allowance 500, so one row of 500 pixels is decoded.
        const int64_t allowance = std::max(budget - spent, next);
        switch (m_stage) {
        case Stage::Start: spent += StartLossless(); break;
        case Stage::Rows: spent += LosslessRows(allowance); break;
        case Stage::Image: spent += DecodeImageFile(); break;
        case Stage::Alpha: spent += AlphaRows(allowance); break;
        case Stage::ApplyAlpha: spent += ApplyAlpha(); break;
        case Stage::Done: break;
        }
    }
    return spent;
}

int64_t BitmapDecodeJob::StartLossless()
{
    ByteReader r(m_body);
    m_format = r.U8();
    const int w = r.U16LE();
    const int h = r.U16LE();
    if (!r.Ok()) {
        Fail("lossless bitmap header cut short");
        return 0;
    }
    if (!SizeAllowed(w, h)) {
        Fail("lossless bitmap of " + std::to_string(w) + "x" + std::to_string(h) +
             " is empty or exceeds the size bound");
        return 0;
    }
    size_t bpp = 0;
    // Format 3 is colour-mapped with one index byte per pixel; rows are padded to four bytes, so
    // width 5 gives stride 8.
    if (m_format == 3) {
        m_colours = size_t(r.U8()) + 1;
        if (!r.Ok()) {
            Fail("colour table size missing");
            return 0;
        }
        m_stride = (size_t(w) + 3) & ~size_t(3);
    } else if (m_format == 4 || m_format == 5) {
        bpp = m_format == 4 ? 2 : 4;
        // Formats 4 and 5 store 2 and 4 bytes per pixel; width 5 gives 10 bytes padded to 12, or
        // exactly 20.
        m_stride = (size_t(w) * bpp + 3) & ~size_t(3);
    } else {
        Fail("unknown lossless bitmap format " + std::to_string(m_format));
        return 0;
    }
    m_image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    if (m_image.isNull()) {
        Fail("no memory for the bitmap");
        return 0;
    }
    m_output = m_image.size();
    m_inflater = std::make_unique<Inflater>(r.Rest());
    if (m_format == 3) {
        const size_t entry = m_withAlpha ? 4 : 3;
        std::vector<uint8_t> colours(m_colours * entry);
        if (!m_inflater->Read(colours)) {
            Fail(m_inflater->damaged ? "colour-mapped bitmap data damaged" : "colour-mapped bitmap data cut short");
            return 0;
        }
        // All 256 entries are filled, so an index past the declared colour count reads transparent
        // black instead of running off the table.
        m_table.assign(256, qRgba(0, 0, 0, 0));
        for (size_t i = 0; i < m_colours; ++i) {
            const uint8_t* p = &colours[i * entry];
            const uint8_t a = m_withAlpha ? p[3] : 255;
            // Version 2 colours are premultiplied already; clamp bad ones.
            m_table[i] = qRgba(std::min(p[0], a), std::min(p[1], a), std::min(p[2], a), a);
        }
    }
    m_row = 0;
    m_stage = Stage::Rows;
    return 0;
}

int64_t BitmapDecodeJob::LosslessRows(int64_t allowance)
{
    const int w = m_image.width();
    const int h = m_image.height();
    // Rows per step come from the allowance (at least one), capped by the rows left.
    const int64_t wanted = std::max<int64_t>(1, allowance / w);
    const int rows = static_cast<int>(std::min<int64_t>(wanted, h - m_row));
    // Inflation goes through a buffer of at most kChunkBytes: with a 4000-byte stride that is 65
    // rows per read, and a stride above the limit still reads one row.
    const int perChunk = static_cast<int>(std::max<size_t>(1, kChunkBytes / m_stride));
    m_chunk.resize(m_stride * size_t(std::min(rows, perChunk)));
    for (int done = 0; done < rows;) {
        const int n = std::min(rows - done, perChunk);
        if (!m_inflater->Read(std::span<uint8_t>(m_chunk.data(), m_stride * size_t(n)))) {
            Fail(m_inflater->damaged ? (m_format == 3 ? "colour-mapped bitmap data damaged"
                                                      : "bitmap pixel data damaged")
                                     : (m_format == 3 ? "colour-mapped bitmap data cut short"
                                                      : "bitmap pixel data cut short"));
            // Rows already written are still charged even though the job has failed.
            return int64_t(done) * w;
        }
        for (int k = 0; k < n; ++k) {
            QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(m_row + done + k));
            const uint8_t* p = m_chunk.data() + size_t(k) * m_stride;
            if (m_format == 3) {
                for (int x = 0; x < w; ++x)
                    row[x] = m_table[p[x]];
            } else if (m_format == 4) {
                for (int x = 0; x < w; ++x) {
                    // Pixels are big-endian 5-5-5; each 5-bit channel is widened by copying its
                    // top bits into the low ones, so 31 becomes 255 and 16 becomes 132.
                    const uint16_t v = static_cast<uint16_t>(p[x * 2] << 8 | p[x * 2 + 1]);
                    const int rr = (v >> 10) & 31, gg = (v >> 5) & 31, bb = v & 31;
                    row[x] = qRgb(rr << 3 | rr >> 2, gg << 3 | gg >> 2, bb << 3 | bb >> 2);
                }
            } else {
                for (int x = 0; x < w; ++x) {
                    const uint8_t* q = p + x * 4;
                    // Byte 0 is alpha only in version 2; version 1 ignores it and is opaque.
                    // Channels are clamped to alpha to stay valid premultiplied.
                    const uint8_t a = m_withAlpha ? q[0] : 255;
                    row[x] = qRgba(std::min(q[1], a), std::min(q[2], a), std::min(q[3], a), a);
                }
            }
        }
        done += n;
    }
    m_row += rows;
    // The zlib state and scratch buffers are dropped as soon as the last row is written.
    if (m_row == h) {
        m_inflater.reset();
        m_chunk = {};
        m_table = {};
        m_stage = Stage::Done;
    }
    return int64_t(rows) * w;
}

int64_t BitmapDecodeJob::DecodeImageFile()
{
    const int64_t cost = NextStepPixels();
    // Wraps the bytes without copying; m_fileBytes stays alive until the reader is done inside
    // this call.
    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(m_fileBytes.data()),
                                               static_cast<qsizetype>(m_fileBytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header size is checked before decoding, so an oversized file is refused without its
    // pixels being decoded.
    const QSize size = reader.size();
    if (size.isValid() && !SizeAllowed(size.width(), size.height())) {
        Fail("bitmap of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
             " exceeds the size bound");
        return cost;
    }
    // Asks the reader for the reduced size chosen in the constructor; the result is checked
    // against m_output below.
    if (m_scale > 1)
        reader.setScaledSize(m_output);
    QImage img = reader.read();
    if (img.isNull()) {
        Fail("image data does not decode: " + reader.errorString().toStdString());
        return cost;
    }
    // Checked again after decoding because the header may not have given a size, and a PNG or GIF
    // with no declared size is only bounded here.
    if (!SizeAllowed(img.width(), img.height()) ||
        (!m_isJpeg && int64_t(img.width()) * img.height() > kMaxBitmapPixelsPerStep) ||
        (m_scale > 1 && img.size() != m_output)) {
        Fail("bitmap exceeds the size bound");
        return cost;
    }
    // 0xffRRGGBB is already premultiplied ARGB: no copy is needed.
    if (img.format() == QImage::Format_RGB32)
        img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    else
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_image = std::move(img);
    m_output = m_image.size();
    m_fileBytes = {};
    // The alpha plane is stored at the full declared size even when the colour image was reduced.
    m_alphaSource = m_scale > 1 ? m_declared : m_image.size();
    if (m_alphaData.empty()) {
        m_stage = Stage::Done;
        return cost;
    }
    m_inflater = std::make_unique<Inflater>(m_alphaData);
    m_alpha.assign(size_t(m_image.width()) * m_image.height(), 0);
    m_sums.assign(size_t(m_image.width()), 0);
    // Room for the `m_scale` plane rows that make up one output row.
    m_chunk.resize(size_t(m_alphaSource.width()) * m_scale);
    m_row = 0;
    m_stage = Stage::Alpha;
    return cost;
}

int64_t BitmapDecodeJob::AlphaRows(int64_t allowance)
{
    // Each output row takes `m_scale` rows of the plane, averaged over
    // boxes of m_scale x m_scale (plain copies at full size).
    const int sw = m_alphaSource.width();
    const int sh = m_alphaSource.height();
    const int ow = m_image.width();
    const int oh = m_image.height();
    const int64_t perRow = int64_t(sw) * m_scale;
    // Output rows this step: allowance over the plane bytes each one costs, at least one, capped
    // by the rows left.
    const int rows = static_cast<int>(std::min<int64_t>(std::max<int64_t>(1, allowance / perRow), oh - m_row));
    int64_t spent = 0;
    for (int k = 0; k < rows; ++k, ++m_row) {
        const int y0 = m_row * m_scale;
        // The last output row may have fewer than `m_scale` plane rows left when the height does
        // not divide evenly.
        const int n = std::min(m_scale, sh - y0);
        if (n <= 0 || !m_inflater->Read(std::span<uint8_t>(m_chunk.data(), size_t(sw) * n))) {
            // A short or damaged alpha plane is ignored: the image stays opaque.
            m_inflater.reset();
            m_alpha = {};
            m_sums = {};
            m_chunk = {};
            m_stage = Stage::Done;
            // Charges the plane rows this failed attempt asked for.
            return spent + int64_t(sw) * std::max(n, 0);
        }
        spent += int64_t(sw) * n;
        uint8_t* out = m_alpha.data() + size_t(m_row) * ow;
        if (m_scale == 1) {
            std::copy_n(m_chunk.data(), ow, out);
            continue;
        }
        // Column sums are reset per output row; each plane column adds into the output column x /
        // m_scale.
        std::fill(m_sums.begin(), m_sums.end(), 0u);
        for (int r = 0; r < n; ++r) {
            const uint8_t* src = m_chunk.data() + size_t(r) * sw;
            for (int x = 0; x < sw; ++x)
                m_sums[size_t(x / m_scale)] += src[x];
        }
        for (int ox = 0; ox < ow; ++ox) {
            // The box's real pixel count, smaller at the right and bottom edges: with width 1001
            // and scale 2, the last column holds 1 x n pixels.
            const int count = std::min(m_scale, sw - ox * m_scale) * n;
            // Rounded average: a sum of 3 over 2 pixels gives (3 + 1) / 2 = 2.
            out[ox] = static_cast<uint8_t>(count > 0 ? (m_sums[size_t(ox)] + count / 2) / count : 255);
        }
    }
    if (m_row == oh) {
        m_inflater.reset();
        m_sums = {};
        m_chunk = {};
        m_stage = Stage::ApplyAlpha;
    }
    return spent;
}

int64_t BitmapDecodeJob::ApplyAlpha()
{
    // The colour data is stored premultiplied by the alpha plane already.
    size_t k = 0;
    for (int y = 0; y < m_image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_image.scanLine(y));
        for (int x = 0; x < m_image.width(); ++x, ++k) {
            const int a = m_alpha[k];
            // Clamping each channel to its alpha keeps the pixel valid premultiplied ARGB even
            // when the stored colour exceeds the alpha.
            row[x] = qRgba(std::min(qRed(row[x]), a), std::min(qGreen(row[x]), a), std::min(qBlue(row[x]), a), a);
        }
    }
    m_alpha = {};
    m_stage = Stage::Done;
    // The whole merge is one step charged at the full image area.
    return int64_t(m_image.width()) * m_image.height();
}

} // namespace fnk::swf
