#pragma once
// Decodes the bitmap tags of SWF into premultiplied ARGB images: JPEG
// (DefineBits with the shared JPEGTables, DefineBitsJPEG2, DefineBitsJPEG3
// with its zlib alpha plane) and lossless (DefineBitsLossless 1 and 2).
// Images larger than kMaxBitmapSide on a side are refused. Lossless data
// and JPEG alpha planes are decoded by BitmapDecodeJob.

#include "SwfBitmapJob.h"
#include "SwfConstants.h"

#include <QImage>

#include <cstdint>
#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace fnk::swf {

/// The decoded bitmap memory of one movie. Each decode reserves its
/// image's bytes first; one that would pass the bound is refused.
class BitmapMemory {
public:
    explicit BitmapMemory(size_t limit) : m_limit(limit) {}

    bool Reserve(size_t bytes);
    void Release(size_t bytes);
    size_t Limit() const { return m_limit; }
    /// Bytes of decoded images held now.
    size_t Used() const;
    /// Decodes done (each bitmap at most once).
    int Decodes() const;
    /// Decodes refused for the bound.
    int Refusals() const;

private:
    mutable std::mutex m_mutex;
    size_t m_limit;
    size_t m_used = 0;
    int m_decodes = 0;
    int m_refusals = 0;
};

/// A bitmap tag's data, decoded when its image is first asked for and then
/// kept. Its size is read from the data's header when it is made. Decoding
/// may also be done a bounded share at a time (Advance), so that a large
/// bitmap takes several frames instead of stalling one; the image is
/// handed out only once it is whole, and the bitmap is decoded once.
class LazyBitmap {
public:
    LazyBitmap(TagCode code, std::vector<uint8_t> data, std::shared_ptr<const std::vector<uint8_t>> jpegTables,
               std::shared_ptr<BitmapMemory> memory);
    ~LazyBitmap();
    LazyBitmap(const LazyBitmap&) = delete;
    LazyBitmap& operator=(const LazyBitmap&) = delete;

    /// Width and height from the header (0 x 0 when the header does not say).
    QSize Size() const { return m_size; }
    /// Premultiplied ARGB, decoding whatever is left first; null when it
    /// does not decode or the movie's bitmap memory is spent. A large JPEG
    /// comes at a fraction of Size() (drawn stretched to Size()).
    const QImage& Image() const;
    /// True once the image has been decoded (or refused).
    bool Decoded() const { return m_decoded.load(); }
    /// Bitmap pixels the next share of decoding costs (it is never split);
    /// 0 once decoded.
    int64_t NextStepPixels() const;
    /// Decodes shares while they fit in `budget` pixels, and always at
    /// least one; returns the pixels charged. Decoded() tells when done.
    int64_t Advance(int64_t budget) const;
    /// Why the image is null (empty before the first decode).
    std::string Error() const;

private:
    BitmapDecodeJob& JobLocked() const;
    int64_t AdvanceLocked(int64_t budget) const;
    void FinishLocked() const;

    TagCode m_code;
    std::vector<uint8_t> m_data;
    std::shared_ptr<const std::vector<uint8_t>> m_tables;
    std::shared_ptr<BitmapMemory> m_memory;
    QSize m_size;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<BitmapDecodeJob> m_job;
    mutable bool m_started = false;
    mutable QImage m_image;
    mutable std::string m_error;
    mutable size_t m_reserved = 0;
    mutable std::atomic<bool> m_decoded{false};
};

class SwfBitmapDecoder {
public:
    /// DefineBits: image data joined with the movie's JPEGTables.
    static QImage DecodeDefineBits(std::span<const uint8_t> data, std::span<const uint8_t> tables, std::string* error);
    /// DefineBitsJPEG2 (JPEG, PNG or GIF bytes).
    static QImage DecodeJpeg2(std::span<const uint8_t> data, std::string* error);
    /// DefineBitsJPEG3 body after the character id.
    static QImage DecodeJpeg3(std::span<const uint8_t> body, std::string* error);
    /// DefineBitsLossless(2) body after the character id.
    static QImage DecodeLossless(std::span<const uint8_t> body, bool withAlpha, std::string* error);

    /// Removes the stray end/start marker pairs (FF D9 FF D8) that many
    /// encoders put between tables and image, leaving one clean stream.
    static std::vector<uint8_t> CleanJpeg(std::span<const uint8_t> data);
    /// The size a bitmap tag body (after the character id) declares, read
    /// without decoding its pixels: an invalid size when the header does not
    /// say; false (and the reason) when the bitmap is refused outright.
    static bool Probe(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables, QSize* size,
                      std::string* error);
    /// Decodes a bitmap tag body after the character id.
    static QImage Decode(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables,
                         std::string* error);

    /// The image file of a JPEG-type tag body (DefineBits joined with the
    /// tables, DefineBitsJPEG2/3/4 cleaned of stray markers) and, for
    /// JPEG3/4, its zlib alpha plane; false (and the reason) when the body
    /// is cut short.
    static bool ImageFileBytes(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables,
                               std::vector<uint8_t>* bytes, std::span<const uint8_t>* alphaData, std::string* error);

    /// Inflates at most `limit` bytes; returns fewer when the stream ends.
    static std::vector<uint8_t> InflateBounded(std::span<const uint8_t> data, size_t limit);
};

} // namespace fnk::swf
