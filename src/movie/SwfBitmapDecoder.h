#pragma once
// Decodes the bitmap tags of SWF into premultiplied ARGB images: JPEG
// (DefineBits with the shared JPEGTables, DefineBitsJPEG2, DefineBitsJPEG3
// with its zlib alpha plane) and lossless (DefineBitsLossless 1 and 2).
// Images larger than kMaxBitmapSide on a side are refused.

#include <QImage>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fnk::swf {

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
    /// Inflates at most `limit` bytes; returns fewer when the stream ends.
    static std::vector<uint8_t> InflateBounded(std::span<const uint8_t> data, size_t limit);
};

} // namespace fnk::swf
