#pragma once
// Writes pictures as 32-bit BMP file images: a 14-byte file header, the
// 40-byte information header (positive height: rows stored bottom-up, one
// plane, 32 bits, every other field 0) and the pixel rows as blue, green,
// red and a fourth byte.

#include <QImage>

#include <cstdint>
#include <vector>

namespace fnk::swf {

class BmpWriter {
public:
    static constexpr uint32_t kFileHeaderSize = 14;
    static constexpr uint32_t kInfoHeaderSize = 40;
    static constexpr uint16_t kType = 0x4D42;  // "BM"

    /// The BMP bytes of an image (drawn over black where it is not opaque).
    static std::vector<uint8_t> Write32(const QImage& image);
};

} // namespace fnk::swf
