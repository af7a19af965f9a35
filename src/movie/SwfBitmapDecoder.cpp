/*
 * Decodes the image data of SWF bitmap tags and meters their memory. DefineBits and JPEG2 data are
 * made into standalone image file bytes by repairing marker seams and joining DefineBits with the
 * movie's tables, then read through Qt's image reader. JPEG3, JPEG4 and lossless tags go through
 * BitmapDecodeJob. LazyBitmap probes a tag's size when built and decodes on demand, in budgeted
 * steps or all at once. Decoded bytes are charged to a shared BitmapMemory that refuses a decode
 * past its limit.
 */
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
    // Both sides must be at least 1 and at most kMaxBitmapSide.
    return w > 0 && h > 0 && w <= kMaxBitmapSide && h <= kMaxBitmapSide;
}

QImage LoadImageBytes(const std::vector<uint8_t>& bytes, std::string* error)
{
    // fromRawData wraps the vector without copying, so the vector must outlive the reader; here
    // both live for this call only.
    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Reading the header first refuses an oversized declared image before its pixels are decoded;
    // the size is checked again after reading because a header may declare none.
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
    // Decoded pictures are handed out in one pixel format, premultiplied ARGB32.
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
    // e.g. FF D8 a FF D9 FF D8 b FF D9 becomes FF D8 a b FF D9.
    while (i < data.size()) {
        if (i + 3 < data.size() && data[i] == 0xFF && data[i + 1] == 0xD9 && data[i + 2] == 0xFF &&
            data[i + 3] == 0xD8) {
            i += 4;
            continue;
        }
        out.push_back(data[i++]);
    }
    // A start marker is prepended when the cleaned bytes lack one; results under two bytes are
    // returned as they are.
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
        // CleanJpeg adds a start marker to any result of two bytes or more, so skip is 0 only for
        // data under two bytes.
        size_t skip = (d.size() >= 2 && d[0] == 0xFF && d[1] == 0xD8) ? 2 : 0;
        // e.g. tables FF D8 T FF D9 and data FF D8 I FF D9 join as FF D8 T I FF D9.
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
    // PNG is recognised by 0x89 'P' and at least 8 bytes, GIF by "GIF" and at least 6; anything
    // else is treated as JPEG.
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

namespace {

QImage RunJob(TagCode code, std::span<const uint8_t> body, std::string* error)
{
    // A one-off job with no tables and no known output size, run to its end at once.
    BitmapDecodeJob job(code, body, {}, QSize());
    job.Finish();
    QImage img = job.TakeImage();
    // The job's message is copied only when no image came out.
    if (img.isNull())
        SetError(error, job.Error());
    return img;
}

} // namespace

QImage SwfBitmapDecoder::DecodeJpeg3(std::span<const uint8_t> body, std::string* error)
{
    return RunJob(TagCode::DefineBitsJpeg3, body, error);
}

QImage SwfBitmapDecoder::DecodeLossless(std::span<const uint8_t> body, bool withAlpha, std::string* error)
{
    return RunJob(withAlpha ? TagCode::DefineBitsLossless2 : TagCode::DefineBitsLossless, body, error);
}

bool SwfBitmapDecoder::ImageFileBytes(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables,
                                      std::vector<uint8_t>* bytes, std::span<const uint8_t>* alphaData,
                                      std::string* error)
{
    *alphaData = {};
    // DefineBits and JPEG2 carry no alpha, so alphaData stays empty for them.
    if (code == TagCode::DefineBits) {
        *bytes = JoinedDefineBits(body, tables);
        return true;
    }
    if (code == TagCode::DefineBitsJpeg2) {
        *bytes = Jpeg2Bytes(body);
        return true;
    }
    if (code != TagCode::DefineBitsJpeg3 && code != TagCode::DefineBitsJpeg4) {
        SetError(error, "not a bitmap tag");
        return false;
    }
    // JPEG4 has a deblocking value after the alpha offset.
    const size_t skip = code == TagCode::DefineBitsJpeg4 ? 6 : 4;
    // A body shorter than its header is refused before the offset is read, which also keeps
    // body.size() - skip from wrapping.
    if (body.size() < skip) {
        SetError(error, code == TagCode::DefineBitsJpeg4 ? "JPEG4 header cut short"
                                                         : "JPEG3 alpha offset past the end of the tag");
        return false;
    }
    ByteReader r(body);
    const uint32_t alphaOffset = r.U32LE();
    // The offset counts image bytes after the header; e.g. a 100-byte JPEG3 body allows offsets up
    // to 96, giving image bytes 4 to 4+offset and alpha after them.
    if (!r.Ok() || alphaOffset > body.size() - skip) {
        SetError(error, "JPEG3 alpha offset past the end of the tag");
        return false;
    }
    *bytes = Jpeg2Bytes(body.subspan(skip, alphaOffset));
    *alphaData = body.subspan(skip + alphaOffset);
    return true;
}

bool SwfBitmapDecoder::Probe(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables,
                             QSize* size, std::string* error)
{
    *size = QSize();
    // The lossless header is a format byte, then width and height as 16-bit little-endian values,
    // so the size is known without inflating pixels.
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
    std::span<const uint8_t> alphaData;
    if (!ImageFileBytes(code, body, tables, &bytes, &alphaData, error))
        return false;
    QByteArray array = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&array);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    // When the reader finds no size in the header, Probe still succeeds and the size stays
    // invalid.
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
    // DefineBits and JPEG2 are read here through Qt; the other bitmap tags go through a decode
    // job.
    switch (code) {
    case TagCode::DefineBits:
        return DecodeDefineBits(body, tables, error);
    case TagCode::DefineBitsJpeg2:
        return DecodeJpeg2(body, error);
    case TagCode::DefineBitsJpeg3:
    case TagCode::DefineBitsJpeg4:
    case TagCode::DefineBitsLossless:
    case TagCode::DefineBitsLossless2:
        return RunJob(code, body, error);
    default:
        SetError(error, "not a bitmap tag");
        return {};
    }
}

bool BitmapMemory::Reserve(size_t bytes)
{
    std::lock_guard lock(m_mutex);
    // Comparing against the remaining room avoids computing m_used + bytes; e.g. with limit 100
    // and 60 used, 40 is accepted and 41 refused and counted.
    if (bytes > m_limit - m_used) {
        ++m_refusals;
        return false;
    }
    m_used += bytes;
    // Counts granted reservations, not finished images.
    ++m_decodes;
    return true;
}

void BitmapMemory::Release(size_t bytes)
{
    std::lock_guard lock(m_mutex);
    // Releasing more than is held clamps the total at zero.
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
    // A missing table pointer becomes an empty span.
    const std::span<const uint8_t> tables = m_tables ? std::span<const uint8_t>(*m_tables) : std::span<const uint8_t>();
    // Probing here makes a bitmap with a cut-short header or an oversized declared size fail when
    // it is built, as std::invalid_argument carrying the probe's message.
    if (!SwfBitmapDecoder::Probe(m_code, m_data, tables, &m_size, &error))
        throw std::invalid_argument(error);
}

LazyBitmap::~LazyBitmap()
{
    // Returns to the shared budget whatever this bitmap still holds.
    if (m_reserved)
        m_memory->Release(m_reserved);
}

const QImage& LazyBitmap::Image() const
{
    // The atomic flag is read without the lock: once set, m_image never changes again. Otherwise
    // decoding is finished under the lock, and a failed decode leaves the image null.
    if (!m_decoded.load()) {
        std::lock_guard lock(m_mutex);
        FinishLocked();
    }
    return m_image;
}

int64_t LazyBitmap::NextStepPixels() const
{
    std::lock_guard lock(m_mutex);
    // Nothing remains once decoding has ended, whether it succeeded or not.
    if (m_decoded.load())
        return 0;
    return JobLocked().NextStepPixels();
}

int64_t LazyBitmap::Advance(int64_t budget) const
{
    std::lock_guard lock(m_mutex);
    return AdvanceLocked(budget);
}

std::string LazyBitmap::Error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

BitmapDecodeJob& LazyBitmap::JobLocked() const
{
    // The job is made on first use and reset whenever decoding ends; each reset comes with
    // m_decoded set, and every caller checks that flag first, so no second job is made.
    if (!m_job) {
        const std::span<const uint8_t> tables =
            m_tables ? std::span<const uint8_t>(*m_tables) : std::span<const uint8_t>();
        m_job = std::make_unique<BitmapDecodeJob>(m_code, m_data, tables, m_size);
    }
    return *m_job;
}

void LazyBitmap::FinishLocked() const
{
    // Steps with an unlimited budget until one of AdvanceLocked's endings sets m_decoded.
    while (!m_decoded.load())
        AdvanceLocked(INT64_MAX);
}

int64_t LazyBitmap::AdvanceLocked(int64_t budget) const
{
    if (m_decoded.load())
        return 0;
    BitmapDecodeJob& job = JobLocked();
    // Whatever the outcome, m_decoded is set last: Image() reads m_image
    // without the lock once it is set.
    const auto refuse = [this] {
        m_error = "decoded bitmaps of the movie would pass " + std::to_string(m_memory->Limit()) + " bytes";
        m_job.reset();
        m_decoded = true;
    };
    // The reservation is taken once, on the first step of an unfinished job.
    if (!m_started && !job.Finished()) {
        m_started = true;
        // The image's bytes are reserved before decoding when the size is
        // known, so a refused bitmap is never decoded at all.
        const QSize out = job.OutputSize();
        // Four bytes per pixel, e.g. 96 x 122 reserves 46848 bytes; an unknown size reserves
        // nothing yet.
        const size_t known = out.isValid() ? size_t(out.width()) * size_t(out.height()) * 4 : 0;
        if (known) {
            if (!m_memory->Reserve(known)) {
                refuse();
                return 0;
            }
            m_reserved = known;
        }
    }
    const int64_t spent = job.Advance(budget);
    if (!job.Finished())
        return spent;
    QImage image = job.TakeImage();
    m_error = job.Error();
    m_job.reset();
    // A failed decode gives back its reservation, so the budget holds only live images, and keeps
    // the job's message or "no image".
    if (image.isNull()) {
        if (m_reserved)
            m_memory->Release(m_reserved);
        m_reserved = 0;
        if (m_error.empty())
            m_error = "no image";
        m_decoded = true;
        return spent;
    }
    // The image may need more than was reserved, or nothing was reserved; only the difference is
    // asked for, e.g. 46848 reserved and 50000 actual asks for 3152. On refusal the whole
    // reservation is returned and no image is kept.
    const auto actual = static_cast<size_t>(image.sizeInBytes());
    if (actual > m_reserved && !m_memory->Reserve(actual - m_reserved)) {
        if (m_reserved)
            m_memory->Release(m_reserved);
        m_reserved = 0;
        refuse();
        return spent;
    }
    // Keeps the larger of reserved and actual, so the destructor releases exactly what was taken.
    m_reserved = std::max(m_reserved, actual);
    m_image = std::move(image);
    m_decoded = true;
    return spent;
}

} // namespace fnk::swf
