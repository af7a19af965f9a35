/*
 * Decodes a BMP held in memory into 32-bit ARGB pixels, top row first. LoadFromMemory checks the
 * file header, then the information header in its core or info forms. It reads the colour masks
 * and palette, and confirms every pixel row is present before allocating the output. Each failure
 * goes through Fail, which clears the image and records a message with a byte offset. LoadFromFile
 * reads a size-bounded file and passes the bytes on. The members are set only after the whole
 * image has decoded.
 */
#include "CDibImage.h"

#include "AtomicFile.h"
#include "ByteReader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>

namespace {

enum Compression : uint32_t {
    kRgb = 0,             // plain pixels
    kBitFields = 3,       // 16 or 32 bits with red, green and blue masks
    kAlphaBitFields = 6,  // the same with an alpha mask
};

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;

/// One colour channel given by a bit mask, scaled to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    // Largest value of the mask's bits once shifted down, used by Get to scale a channel to
    // 0..255.
    uint64_t max = 0;

    explicit Channel(uint32_t m = 0) : mask(m)
    {
        if (mask == 0)
            return;
        shift = std::countr_zero(mask);
        const uint32_t bits = mask >> shift;
        // Example: mask 0x03E0 gives shift 5, bits 0x1F and max 31. A raw 31 maps to 255 and a raw
        // 16 to 4080/31 = 131.
        max = (uint64_t{1} << (32 - std::countl_zero(bits))) - 1;
    }
    uint32_t Get(uint32_t v) const
    {
        if (mask == 0)
            return 0;
        const uint64_t raw = (v & mask) >> shift;
        return static_cast<uint32_t>(raw * 255 / max);
    }
};

} // namespace

void CDibImage::Clear()
{
    m_width = m_height = 0;
    m_bitCount = m_paletteSize = 0;
    m_stride = 0;
    m_topDown = false;
    m_pixels.clear();
    // Returns the memory of a failed or replaced image, not just its size.
    m_pixels.shrink_to_fit();
}

bool CDibImage::Fail(const std::string& what, uint64_t offset)
{
    Clear();
    m_error = what + " (at byte " + std::to_string(offset) + ")";
    return false;
}

bool CDibImage::LoadFromFile(const std::filesystem::path& path)
{
    const auto bytes = fnk::ReadFileBounded(path, kMaxFileBytes);
    if (!bytes) {
        Clear();
        m_error = "cannot read " + path.string() + " (missing, unreadable or larger than "
                  + std::to_string(kMaxFileBytes) + " bytes)";
        return false;
    }
    return LoadFromMemory(*bytes);
}

bool CDibImage::LoadFromMemory(std::span<const uint8_t> bytes)
{
    Clear();
    m_error.clear();
    fnk::ByteReader r(bytes);

    // File header.
    const uint16_t type = r.U16LE();
    r.U32LE();   // file size: often wrong in the wild, the real size counts
    r.U16LE();
    r.U16LE();
    const uint32_t pixelOffset = r.U32LE();
    if (!r.Ok())
        return Fail("shorter than the 14-byte file header", r.FailOffset());
    if (type != kType)
        return Fail("not a BMP (the type is not \"BM\")", 0);

    // Information header.
    const uint32_t headerSize = r.U32LE();
    if (!r.Ok())
        return Fail("the information header is missing", r.FailOffset());
    const bool core = headerSize == kCoreHeaderSize;
    // Accepted sizes are 12 (core), 40, 52 and 56 (with three or four masks inside), 108 and 124;
    // any other fails.
    if (!core && headerSize != kInfoHeaderSize && headerSize != 52 && headerSize != 56 && headerSize != 108
        && headerSize != 124)
        return Fail("unknown information header size " + std::to_string(headerSize), kFileHeaderSize);
    // Checks the rest of the header after its 4-byte size field. A 12-byte core header needs 8
    // more bytes before the fields below are read.
    if (!r.Has(headerSize - 4))
        return Fail("the information header is cut short", r.Offset());

    int64_t width = 0, height = 0;
    uint16_t planes = 0, bitCount = 0;
    uint32_t compression = kRgb, colorsUsed = 0;
    std::array<uint32_t, 4> masks{};   // red, green, blue, alpha
    if (core) {
        // The core header stores unsigned 16-bit sizes, so its height is never negative and the
        // image is read bottom-up.
        width = r.U16LE();
        height = r.U16LE();
        planes = r.U16LE();
        bitCount = r.U16LE();
    } else {
        width = r.I32LE();
        height = r.I32LE();
        planes = r.U16LE();
        bitCount = r.U16LE();
        compression = r.U32LE();
        r.U32LE();   // image size: may be 0 for uncompressed pixels
        r.U32LE();
        r.U32LE();
        colorsUsed = r.U32LE();
        r.U32LE();
        if (headerSize >= 52) {
            masks[0] = r.U32LE();
            masks[1] = r.U32LE();
            masks[2] = r.U32LE();
            if (headerSize >= 56)
                masks[3] = r.U32LE();
        }
        // Skips header fields beyond those read, so the masks or palette are read from the byte
        // after the header.
        r.Seek(kFileHeaderSize + headerSize);
    }

    if (planes != 1)
        return Fail("the plane count is " + std::to_string(planes) + ", not 1", kFileHeaderSize + (core ? 8 : 12));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return Fail("unsupported bit count " + std::to_string(bitCount), kFileHeaderSize + (core ? 10 : 14));
    const bool masked = compression == kBitFields || compression == kAlphaBitFields;
    if (compression != kRgb && !(masked && (bitCount == 16 || bitCount == 32)))
        return Fail("unsupported compression " + std::to_string(compression) + " for " + std::to_string(bitCount)
                        + " bits",
                    kFileHeaderSize + 16);
    // A negative height marks rows stored top first; rows is its magnitude.
    const bool topDown = height < 0;
    const int64_t rows = topDown ? -height : height;
    if (width <= 0 || rows <= 0 || width > kMaxDimension || rows > kMaxDimension)
        return Fail("unacceptable size " + std::to_string(width) + " x " + std::to_string(height),
                    kFileHeaderSize + 4);
    if (width * rows > kMaxPixels)
        return Fail("too many pixels: " + std::to_string(width) + " x " + std::to_string(rows), kFileHeaderSize + 4);

    // Masks that follow a 40-byte header.
    if (masked && headerSize == kInfoHeaderSize) {
        // With a 40-byte header the masks follow the header instead of lying inside it; 52 and
        // 56-byte headers supplied them above.
        masks[0] = r.U32LE();
        masks[1] = r.U32LE();
        masks[2] = r.U32LE();
        if (compression == kAlphaBitFields)
            masks[3] = r.U32LE();
        if (!r.Ok())
            return Fail("the colour masks are cut short", r.FailOffset());
    }
    // Plain 16 and 32-bit pixels get default 5-5-5 and 8-8-8 masks, so the masked decoder below
    // handles them too.
    if (!masked) {
        if (bitCount == 16)
            masks = {0x7C00, 0x03E0, 0x001F, 0};
        else if (bitCount == 32 || bitCount == 24)
            masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    }
    // After these two steps, an alpha mask is kept only for masked images with alpha-bitfields
    // compression or a header of 56 bytes or more.
    if (compression != kAlphaBitFields && headerSize < 56)
        masks[3] = 0;
    if (!masked)
        masks[3] = 0;   // the fourth byte of plain 32-bit pixels is unused

    // Colour table.
    std::vector<uint32_t> palette;
    if (bitCount <= 8) {
        const uint32_t full = 1u << bitCount;
        // A colorsUsed of 0, or not below 2^bitCount, means a full table. For example, 8 bits with
        // colorsUsed 16 reads 16 entries.
        const uint32_t count = colorsUsed != 0 && colorsUsed < full ? colorsUsed : full;
        // Core palette entries are 3 bytes (blue, green, red); others add a fourth byte that is
        // skipped.
        const size_t entrySize = core ? 3 : 4;
        const size_t tableOffset = r.Offset();
        if (!r.Has(count * entrySize))
            return Fail("the colour table of " + std::to_string(count) + " entries is cut short", tableOffset);
        palette.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t b = r.U8(), g = r.U8(), red = r.U8();
            if (!core)
                r.U8();
            palette.push_back(0xFF000000u | uint32_t{red} << 16 | uint32_t{g} << 8 | b);
        }
        m_paletteSize = static_cast<int>(count);
    }
    // The pixels may not start inside the headers and palette already read.
    if (pixelOffset < r.Offset())
        return Fail("the pixel offset " + std::to_string(pixelOffset) + " lies inside the headers", 10);

    // Pixel rows: all of them must be present before anything is allocated.
    const int64_t stride = (width * bitCount + 31) / 32 * 4;
    // Rows are padded to 4 bytes. A 10-pixel 24-bit row takes (240 + 31) / 32 * 4 = 32 bytes, and
    // pixelBytes is that times the row count.
    const uint64_t pixelBytes = static_cast<uint64_t>(stride) * static_cast<uint64_t>(rows);
    // Compares the remaining bytes after the offset, so offset plus length is never summed.
    if (pixelOffset > bytes.size() || bytes.size() - pixelOffset < pixelBytes)
        return Fail("the pixel rows need " + std::to_string(pixelBytes) + " bytes from offset "
                        + std::to_string(pixelOffset) + " but the image has "
                        + std::to_string(bytes.size()),
                    pixelOffset);

    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    std::vector<uint32_t> out(static_cast<size_t>(width * rows));
    const uint8_t* base = bytes.data() + pixelOffset;
    // An index past a short palette gives opaque black instead of reading outside the table.
    const auto paletteColour = [&palette](uint32_t index) {
        return index < palette.size() ? palette[index] : 0xFF000000u;
    };
    for (int64_t fileRow = 0; fileRow < rows; ++fileRow) {
        const uint8_t* src = base + fileRow * stride;
        // A bottom-up file stores the last image row first, so file row 0 lands at y = rows - 1.
        const int64_t y = topDown ? fileRow : rows - 1 - fileRow;
        uint32_t* dst = out.data() + y * width;
        for (int64_t x = 0; x < width; ++x) {
            uint32_t c = 0;
            switch (bitCount) {
            // 1-bit pixels take the high bit first: pixel x is bit 7 - (x & 7) of byte x / 8.
            case 1: c = paletteColour((src[x >> 3] >> (7 - (x & 7))) & 1u); break;
            // For 4-bit pixels, even x is the high nibble and odd x the low one.
            case 4: c = paletteColour((src[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xFu); break;
            case 8: c = paletteColour(src[x]); break;
            // 24-bit pixels are stored blue, green, red and are always opaque.
            case 24: c = 0xFF000000u | uint32_t{src[3 * x + 2]} << 16 | uint32_t{src[3 * x + 1]} << 8 | src[3 * x]; break;
            case 16:
            case 32: {
                uint32_t v = 0;
                if (bitCount == 16)
                    v = uint32_t{src[2 * x]} | uint32_t{src[2 * x + 1]} << 8;
                else
                    v = uint32_t{src[4 * x]} | uint32_t{src[4 * x + 1]} << 8 | uint32_t{src[4 * x + 2]} << 16
                        | uint32_t{src[4 * x + 3]} << 24;
                // Pixels without an alpha mask are opaque.
                const uint32_t a = alpha.mask ? alpha.Get(v) : 255u;
                c = a << 24 | red.Get(v) << 16 | green.Get(v) << 8 | blue.Get(v);
                break;
            }
            default: break;
            }
            dst[x] = c;
        }
    }

    // m_height holds the positive row count, and the stored order is kept in m_topDown.
    m_width = static_cast<int32_t>(width);
    m_height = static_cast<int32_t>(rows);
    m_bitCount = bitCount;
    m_stride = stride;
    m_topDown = topDown;
    m_pixels = std::move(out);
    return true;
}
