#pragma once
// CDibImage reads BMP images: 1, 4 and 8 bits with a colour table, 16 bits
// (5-5-5, or any masks given as bit fields), 24 bits and 32 bits, rows
// stored bottom-up (positive height) or top-down (negative height), with
// the classic 12-byte core header or the 40-byte information header and
// its larger variants.
//
// BMPs arrive inside packages and trade files that strangers mail, so the
// reader treats every byte as hostile: each size read from the file is
// checked against the bytes really present before anything is allocated,
// dimensions are bounded, and arithmetic is done in 64 bits. A failure
// leaves the image empty and says what was wrong and at which offset.
//
// Free of Qt: the decoded pixels are 0xAARRGGBB words, top row first, so
// the fuzz target and the windows' bitmap class share one reader.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

class CDibImage {
public:
    /// Largest width or height accepted.
    static constexpr int32_t kMaxDimension = 16384;
    /// Largest number of pixels accepted (64 MiB of decoded pixels).
    static constexpr int64_t kMaxPixels = 16 * 1024 * 1024;
    /// Largest file read from disk.
    static constexpr uint64_t kMaxFileBytes = 256u * 1024 * 1024;

    static constexpr uint16_t kType = 0x4D42;   // "BM"
    static constexpr uint32_t kFileHeaderSize = 14;

    /// Reads a whole BMP file image (file header included).
    bool LoadFromMemory(std::span<const uint8_t> bytes);
    bool LoadFromFile(const std::filesystem::path& path);

    bool IsEmpty() const noexcept { return m_pixels.empty(); }
    int32_t Width() const noexcept { return m_width; }
    int32_t Height() const noexcept { return m_height; }
    /// Bits per pixel of the file (0 when empty).
    int BitCount() const noexcept { return m_bitCount; }
    /// Entries of the colour table (2, 16 or 256 for 1, 4 and 8 bits, or
    /// fewer when the file says so; 0 for the other depths).
    int PaletteSize() const noexcept { return m_paletteSize; }
    /// Bytes per row in the file: (width x bits + 31) / 32 x 4.
    int64_t Stride() const noexcept { return m_stride; }
    /// Whether the file stored its rows top row first.
    bool TopDown() const noexcept { return m_topDown; }
    /// Pixels as 0xAARRGGBB, top row first, width x height of them.
    const std::vector<uint32_t>& Pixels() const noexcept { return m_pixels; }
    /// Why the last load failed (empty after a success).
    const std::string& Error() const noexcept { return m_error; }

    void Clear();

private:
    bool Fail(const std::string& what, uint64_t offset);

    int32_t m_width = 0;
    int32_t m_height = 0;
    int m_bitCount = 0;
    int m_paletteSize = 0;
    int64_t m_stride = 0;
    bool m_topDown = false;
    std::vector<uint32_t> m_pixels;
    std::string m_error;
};
