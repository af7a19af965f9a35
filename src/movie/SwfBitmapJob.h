#pragma once
// Decoding of one bitmap tag in steps, each charged the bitmap pixels it
// makes, so that a large bitmap can be decoded a share at a time over
// several frames. Lossless pixel data is inflated as a stream, a few rows
// at a time, straight into the image (the zlib state is kept between
// steps). An image file (JPEG, PNG, GIF) is decoded in one step; a JPEG
// larger than one step may decode is decoded at half size (or less), and
// a PNG or GIF that large is refused. The alpha plane of a JPEG with alpha
// is inflated row by row after it, then put on the image in one last step.
// Run to the end in one call, a job is the one-shot decoder.

#include "SwfConstants.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace fnk::swf {

class BitmapDecodeJob {
public:
    /// `body` is the tag after the character id and must outlive the job;
    /// `tables` is the movie's JPEGTables (copied); `declared` is the size
    /// the data's header gives, or an invalid size when it does not say.
    BitmapDecodeJob(TagCode code, std::span<const uint8_t> body, std::span<const uint8_t> tables, QSize declared);
    ~BitmapDecodeJob();
    BitmapDecodeJob(const BitmapDecodeJob&) = delete;
    BitmapDecodeJob& operator=(const BitmapDecodeJob&) = delete;

    /// The size of the image the job makes: the declared size, or a
    /// fraction of it for a large JPEG; invalid when unknown before decoding.
    QSize OutputSize() const { return m_output; }
    /// Pixels the next step is charged (a step is never split); 0 once
    /// the job is finished.
    int64_t NextStepPixels() const;
    /// Runs steps while their pixels fit in `budget`, and always at least
    /// one; returns the pixels charged.
    int64_t Advance(int64_t budget);
    /// Runs every step left.
    void Finish() { Advance(INT64_MAX); }
    bool Finished() const { return m_stage == Stage::Done; }
    /// The image once finished (premultiplied ARGB), moved out; null when
    /// the data did not decode (see Error).
    QImage TakeImage();
    const std::string& Error() const { return m_error; }

private:
    enum class Stage { Start, Rows, Image, Alpha, ApplyAlpha, Done };
    enum class Kind { Lossless, ImageFile };
    struct Inflater;

    int64_t StartLossless();
    int64_t LosslessRows(int64_t allowance);
    int64_t DecodeImageFile();
    int64_t AlphaRows(int64_t allowance);
    int64_t ApplyAlpha();
    void Fail(std::string why);

    Kind m_kind = Kind::Lossless;
    Stage m_stage = Stage::Start;
    std::string m_error;
    QSize m_declared;
    QSize m_output;
    QImage m_image;

    // Lossless data.
    std::span<const uint8_t> m_body;
    bool m_withAlpha = false;
    int m_format = 0;
    size_t m_colours = 0;
    size_t m_stride = 0;
    int m_row = 0;
    std::vector<uint32_t> m_table;
    std::vector<uint8_t> m_chunk;
    std::unique_ptr<Inflater> m_inflater;

    // Image files.
    std::vector<uint8_t> m_fileBytes;
    bool m_isJpeg = false;
    int m_scale = 1;
    std::span<const uint8_t> m_alphaData;
    QSize m_alphaSource;            ///< the alpha plane's size (the full image's)
    std::vector<uint8_t> m_alpha;   ///< one value per output pixel
    std::vector<uint32_t> m_sums;
};

} // namespace fnk::swf
