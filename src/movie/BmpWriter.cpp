/*
 * Serialises a QImage as a 32-bit bottom-up BMP. It converts the image to Qt's RGB32 layout and
 * writes both headers through ByteWriter. It then emits the rows from last to first, each pixel as
 * blue, green, red and 0xFF.
 */
#include "BmpWriter.h"

#include "ByteWriter.h"

namespace fnk::swf {

std::vector<uint8_t> BmpWriter::Write32(const QImage& image)
{
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    const uint32_t w = static_cast<uint32_t>(img.width()), h = static_cast<uint32_t>(img.height());
    // Each row is w*4 bytes, already a multiple of four, so rows need no padding; e.g. 96 x 122
    // gives 46848 pixel bytes.
    const uint32_t pixelBytes = w * h * 4;
    ByteWriter out;
    out.U16LE(kType);
    out.U32LE(kFileHeaderSize + kInfoHeaderSize + pixelBytes);
    out.U16LE(0);
    out.U16LE(0);
    out.U32LE(kFileHeaderSize + kInfoHeaderSize);
    out.U32LE(kInfoHeaderSize);
    out.U32LE(w);
    out.U32LE(h);
    out.U16LE(1);
    out.U16LE(32);
    for (int i = 0; i < 6; ++i)
        out.U32LE(0);  // compression, image size, resolutions, colours used/important
    // Counts y from h-1 down to 0, so the top scan line comes last, as a positive height requires.
    for (uint32_t y = h; y-- > 0;) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(static_cast<int>(y)));
        for (uint32_t x = 0; x < w; ++x) {
            out.U8(static_cast<uint8_t>(qBlue(row[x])));
            out.U8(static_cast<uint8_t>(qGreen(row[x])));
            out.U8(static_cast<uint8_t>(qRed(row[x])));
            // Opaque: readers that honour the fourth byte see the picture.
            out.U8(0xFF);
        }
    }
    return out.Take();
}

} // namespace fnk::swf
