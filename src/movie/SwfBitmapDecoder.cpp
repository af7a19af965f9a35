#include "SwfBitmapDecoder.h"

#include "ByteReader.h"
#include "SwfConstants.h"
#include "swf/SwfInflate.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include <algorithm>
#include <stdexcept>

namespace fnk::swf {

namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

bool SizeAllowed(int w, int h)
{
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide;
}

QImage LoadImageBytes(const std::vector<uint8_t>& bytes, std::string* error)
{
    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    if (size.isValid() && !SizeAllowed(size.width(), size.height())) {
        SetError(error, "bitmap of " + std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                            " exceeds the size bound");
        return {};
    }
    QImage img = reader.read();
    if (img.isNull()) {
        SetError(error, "image data does not decode: " + reader.errorString().toStdString());
        return {};
    }
    if (!SizeAllowed(img.width(), img.height())) {
        SetError(error, "bitmap exceeds the size bound");
        return {};
    }
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

std::vector<uint8_t> SwfBitmapDecoder::CleanJpeg(std::span<const uint8_t> data)
{
    // An end marker directly followed by a start marker cannot occur inside
    // one JPEG stream (entropy data stuffs its FF bytes), so every such pair
    // is a seam between parts and is dropped.
    std::vector<uint8_t> out;
    out.reserve(data.size());
    size_t i = 0;
    while (i < data.size()) {
        if (i + 3 < data.size() && data[i] == 0xFF && data[i + 1] == 0xD9 && data[i + 2] == 0xFF &&
            data[i + 3] == 0xD8) {
            i += 4;
            continue;
        }
        out.push_back(data[i++]);
    }
    if (out.size() >= 2 && !(out[0] == 0xFF && out[1] == 0xD8))
        out.insert(out.begin(), {0xFF, 0xD8});
    return out;
}

std::vector<uint8_t> SwfBitmapDecoder::InflateBounded(std::span<const uint8_t> data, size_t limit)
{
    // The size is known: the output is allocated once.
    return swf::InflateBounded(data, limit, limit).bytes;
}

/// The image bytes of a DefineBits: its data joined with the movie's tables.
static std::vector<uint8_t> JoinedDefineBits(std::span<const uint8_t> data, std::span<const uint8_t> tables)
{
    std::vector<uint8_t> joined;
    if (!tables.empty()) {
        std::vector<uint8_t> t = SwfBitmapDecoder::CleanJpeg(tables);
        // Drop the tables' end marker and the image's start marker so the
        // two become one stream.
        if (t.size() >= 2 && t[t.size() - 2] == 0xFF && t.back() == 0xD9)
            t.resize(t.size() - 2);
        std::vector<uint8_t> d = SwfBitmapDecoder::CleanJpeg(data);
        size_t skip = (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8) ? 2 : 0;
        joined = t;
        joined.insert(joined.end(), d.begin() + static_cast<std::ptrdiff_t>(skip), d.end());
    } else {
        joined = SwfBitmapDecoder::CleanJpeg(data);
    }
    return joined;
}

QImage SwfBitmapDecoder::DecodeDefineBits(std::span<const uint8_t> data, std::span<const uint8_t> tables,
                                          std::string* error)
{
    return LoadImageBytes(JoinedDefineBits(data, tables), error);
}

/// The image file bytes of a DefineBitsJPEG2: PNG and GIF as they are,
/// JPEG cleaned of stray markers.
static std::vector<uint8_t> Jpeg2Bytes(std::span<const uint8_t> data)
{
    if (data.size() >= 8 && data[0] == 0x89 && data[1] == 'P')
        return {data.begin(), data.end()};
    if (data.size() >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F')
        return {data.begin(), data.end()};
    return SwfBitmapDecoder::CleanJpeg(data);
}

QImage SwfBitmapDecoder::DecodeJpeg2(std::span<const uint8_t> data, std::string* error)
{
    return LoadImageBytes(Jpeg2Bytes(data), error);
}

QImage SwfBitmapDecoder::DecodeJpeg3(std::span<const uint8_t> body, std::string* error)
{
    ByteReader r(body);
    uint32_t alphaOffset = r.U32LE();
    if (!r.Ok() || !r.Has(alphaOffset)) {
        SetError(error, "JPEG3 alpha offset past the end of the tag");
        return {};
    }
    QImage img = DecodeJpeg2(r.Bytes(alphaOffset), error);
    if (img.isNull())
        return img;
    std::span<const uint8_t> alphaZ = r.Rest();
    if (alphaZ.empty())
        return img;
    const size_t n = static_cast<size_t>(img.width()) * img.height();
    std::vector<uint8_t> alpha = InflateBounded(alphaZ, n);
    if (alpha.size() < n)
        return img;  // a short alpha plane is ignored: the image stays opaque
    // The colour data is stored premultiplied by the alpha plane already.
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    size_t k = 0;
    for (int y = 0; y < img.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x, ++k) {
            int a = alpha[k];
            row[x] = qRgba(std::min(qRed(row[x]), a), std::min(qGreen(row[x]), a), std::min(qBlue(row[x]), a), a);
        }
    }
    return img;
}

QImage SwfBitmapDecoder::DecodeLossless(std::span<const uint8_t> body, bool withAlpha, std::string* error)
{
    ByteReader r(body);
    uint8_t format = r.U8();
    int w = r.U16LE();
    int h = r.U16LE();
    if (!r.Ok()) {
        SetError(error, "lossless bitmap header cut short");
        return {};
    }
    if (!SizeAllowed(w, h)) {
        SetError(error, "lossless bitmap of " + std::to_string(w) + "x" + std::to_string(h) +
                            " is empty or exceeds the size bound");
        return {};
    }
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) {
        SetError(error, "no memory for the bitmap");
        return {};
    }
    if (format == 3) {
        size_t colours = size_t(r.U8()) + 1;
        if (!r.Ok()) {
            SetError(error, "colour table size missing");
            return {};
        }
        const size_t entry = withAlpha ? 4 : 3;
        const size_t stride = (size_t(w) + 3) & ~size_t(3);
        std::vector<uint8_t> data = InflateBounded(r.Rest(), colours * entry + stride * h);
        if (data.size() < colours * entry + stride * h) {
            SetError(error, "colour-mapped bitmap data cut short");
            return {};
        }
        std::vector<QRgb> table(256, qRgba(0, 0, 0, 0));
        for (size_t i = 0; i < colours; ++i) {
            const uint8_t* p = &data[i * entry];
            uint8_t a = withAlpha ? p[3] : 255;
            // Version 2 colours are premultiplied already; clamp bad ones.
            table[i] = qRgba(std::min(p[0], a), std::min(p[1], a), std::min(p[2], a), a);
        }
        const uint8_t* pix = data.data() + colours * entry;
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x)
                row[x] = table[pix[size_t(y) * stride + x]];
        }
        return img;
    }
    if (format == 4 || format == 5) {
        const size_t bpp = format == 4 ? 2 : 4;
        const size_t stride = (size_t(w) * bpp + 3) & ~size_t(3);
        std::vector<uint8_t> data = InflateBounded(r.Rest(), stride * h);
        if (data.size() < stride * h) {
            SetError(error, "bitmap pixel data cut short");
            return {};
        }
        for (int y = 0; y < h; ++y) {
            QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
            const uint8_t* p = data.data() + size_t(y) * stride;
            for (int x = 0; x < w; ++x) {
                if (format == 4) {
                    uint16_t v = static_cast<uint16_t>(p[x * 2] << 8 | p[x * 2 + 1]);
                    int rr = (v >> 10) & 31, gg = (v >> 5) & 31, bb = v & 31;
                    row[x] = qRgb(rr << 3 | rr >> 2, gg << 3 | gg >> 2, bb << 3 | bb >> 2);
                } else {
                    const uint8_t* q = p + x * 4;
                    uint8_t a = withAlpha ? q[0] : 255;
                    row[x] = qRgba(std::min(q[1], a), std::min(q[2], a), std::min(q[3], a), a);
                }
            }
        }
        return img;
    }
    SetError(error, "unknown lossless bitmap format " + std::to_string(format));
    return {};
}

namespace {

/// A JPEG4 body as a JPEG3 one: the deblocking value after the alpha
/// offset is dropped.
std::vector<uint8_t> Jpeg4AsJpeg3(std::span<const uint8_t> body)
{
    std::vector<uint8_t> v(body.begin(), body.begin() + 4);
    v.insert(v.end(), body.begin() + 6, body.end());
    return v;
}

} // namespace

bool SwfBitmapDecoder::Probe(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables,
                             QSize* size, std::string* error)
{
    *size = QSize();
    if (code == TagCode::DefineBitsLossless || code == TagCode::DefineBitsLossless2) {
        ByteReader r(body);
        r.U8();
        const int w = r.U16LE();
        const int h = r.U16LE();
        if (!r.Ok()) {
            SetError(error, "lossless bitmap header cut short");
            return false;
        }
        if (!SizeAllowed(w, h)) {
            SetError(error, "lossless bitmap of " + std::to_string(w) + "x" + std::to_string(h) +
                                " is empty or exceeds the size bound");
            return false;
        }
        *size = QSize(w, h);
        return true;
    }
    std::vector<uint8_t> bytes;
    if (code == TagCode::DefineBits) {
        bytes = JoinedDefineBits(body, tables);
    } else if (code == TagCode::DefineBitsJpeg2) {
        bytes = Jpeg2Bytes(body);
    } else {
        if (code == TagCode::DefineBitsJpeg4 && body.size() < 6) {
            SetError(error, "JPEG4 header cut short");
            return false;
        }
        ByteReader r(body);
        const uint32_t alphaOffset = r.U32LE();
        const size_t skip = code == TagCode::DefineBitsJpeg4 ? 6 : 4;
        if (!r.Ok() || alphaOffset > body.size() - skip) {
            SetError(error, "JPEG3 alpha offset past the end of the tag");
            return false;
        }
        bytes = Jpeg2Bytes(body.subspan(skip, alphaOffset));
    }
    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    if (declared.isValid()) {
        if (!SizeAllowed(declared.width(), declared.height())) {
            SetError(error, "bitmap of " + std::to_string(declared.width()) + "x" +
                                std::to_string(declared.height()) + " exceeds the size bound");
            return false;
        }
        *size = declared;
    }
    return true;
}

QImage SwfBitmapDecoder::Decode(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables,
                                std::string* error)
{
    switch (code) {
    case TagCode::DefineBits:
        return DecodeDefineBits(body, tables, error);
    case TagCode::DefineBitsJpeg2:
        return DecodeJpeg2(body, error);
    case TagCode::DefineBitsJpeg3:
        return DecodeJpeg3(body, error);
    case TagCode::DefineBitsJpeg4:
        if (body.size() < 6) {
            SetError(error, "JPEG4 header cut short");
            return {};
        }
        return DecodeJpeg3(Jpeg4AsJpeg3(body), error);
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2:
        return DecodeLossless(body, code == TagCode::DefineBitsLossless2, error);
    default:
        SetError(error, "not a bitmap tag");
        return {};
    }
}

bool BitmapMemory::Reserve(size_t bytes)
{
    std::lock_guard lock(m_mutex);
    if (bytes > m_limit - m_used) {
        ++m_refusals;
        return false;
    }
    m_used += bytes;
    ++m_decodes;
    return true;
}

void BitmapMemory::Release(size_t bytes)
{
    std::lock_guard lock(m_mutex);
    m_used -= std::min(bytes, m_used);
}

size_t BitmapMemory::Used() const
{
    std::lock_guard lock(m_mutex);
    return m_used;
}

int BitmapMemory::Decodes() const
{
    std::lock_guard lock(m_mutex);
    return m_decodes;
}

int BitmapMemory::Refusals() const
{
    std::lock_guard lock(m_mutex);
    return m_refusals;
}

LazyBitmap::LazyBitmap(TagCode code, std::vector<uint8_t> data, std::shared_ptr<const std::vector<uint8_t>> jpegTables,
                       std::shared_ptr<BitmapMemory> memory)
    : m_code(code), m_data(std::move(data)), m_tables(std::move(jpegTables)), m_memory(std::move(memory))
{
    std::string error;
    const std::span<const uint8_t> tables = m_tables ? std::span<const uint8_t>(*m_tables) : std::span<const uint8_t>();
    if (!SwfBitmapDecoder::Probe(m_code, m_data, tables, &m_size, &error))
        throw std::invalid_argument(error);
}

LazyBitmap::~LazyBitmap()
{
    if (m_reserved)
        m_memory->Release(m_reserved);
}

const QImage& LazyBitmap::Image() const
{
    std::call_once(m_once, [this] {
        Decode();
        m_decoded = true;
    });
    return m_image;
}

std::string LazyBitmap::Error() const
{
    return m_error;
}

void LazyBitmap::Decode() const
{
    // The image's bytes are reserved before decoding when the header gives
    // the size, so a refused bitmap is never decoded at all.
    const size_t known = m_size.isValid() ? size_t(m_size.width()) * size_t(m_size.height()) * 4 : 0;
    if (known && !m_memory->Reserve(known)) {
        m_error = "decoded bitmaps of the movie would pass " + std::to_string(m_memory->Limit()) + " bytes";
        return;
    }
    const std::span<const uint8_t> tables = m_tables ? std::span<const uint8_t>(*m_tables) : std::span<const uint8_t>();
    QImage image = SwfBitmapDecoder::Decode(m_code, m_data, tables, &m_error);
    if (image.isNull()) {
        if (known)
            m_memory->Release(known);
        if (m_error.empty())
            m_error = "no image";
        return;
    }
    const auto actual = static_cast<size_t>(image.sizeInBytes());
    if (known) {
        m_reserved = known;
        if (actual > known) {
            if (!m_memory->Reserve(actual - known)) {
                m_memory->Release(known);
                m_reserved = 0;
                m_error = "decoded bitmaps of the movie would pass " + std::to_string(m_memory->Limit()) + " bytes";
                return;
            }
            m_reserved = actual;
        }
    } else if (!m_memory->Reserve(actual)) {
        m_error = "decoded bitmaps of the movie would pass " + std::to_string(m_memory->Limit()) + " bytes";
        return;
    } else {
        m_reserved = actual;
    }
    m_image = std::move(image);
}

} // namespace fnk::swf
