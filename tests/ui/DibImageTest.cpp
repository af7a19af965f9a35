// The BMP reader: every bit depth, colour tables, both row orders, bit
// field masks, the classic core header, and broken or hostile files that
// must fail cleanly before anything is allocated.
#include "CDibImage.h"
#include "CImageBitmap.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <vector>

namespace {

/// Builds BMP file images for the tests, field by field.
struct BmpBuilder {
    // The defaults make a valid 4 x 2, 24-bit, bottom-up file; Valid24 and the broken cases patch
    // that file at fixed offsets.
    int32_t width = 4;
    int32_t height = 2;   ///< negative: top-down
    uint16_t bits = 24;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    std::vector<uint32_t> palette;   ///< 0x00RRGGBB
    std::vector<uint32_t> masks;     ///< after a 40-byte header
    // 12 selects the core layout with 16-bit sizes and 3-byte colour entries; any other value
    // writes the 40-byte fields and pads with zeros up to it, so 124 gives 84 zero bytes after
    // them.
    uint32_t headerSize = 40;
    uint16_t planes = 1;
    /// Pixel value of (x, y) in file row order (y = 0 is the first stored row).
    std::function<uint32_t(int x, int y)> value = [](int, int) { return 0u; };

    // Little-endian: the low byte goes first.
    static void Put16(std::vector<uint8_t>& b, uint32_t v)
    {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    }
    // Low half first through Put16, so 0x12345678 is written as 78 56 34 12.
    static void Put32(std::vector<uint8_t>& b, uint32_t v)
    {
        Put16(b, v & 0xFFFF);
        Put16(b, v >> 16);
    }

    // Writes the information header, then the masks, the colour table and the padded pixel rows,
    // and puts the 14-byte file header in front; no field is checked, so the tests can build files
    // the reader has to reject.
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> info;
        if (headerSize == 12) {
            Put32(info, 12);
            // Put16 keeps only the low 16 bits, so a negative height comes out as its 16-bit two's
            // complement.
            Put16(info, uint32_t(width));
            Put16(info, uint32_t(height));
            Put16(info, planes);
            Put16(info, bits);
        } else {
            Put32(info, headerSize);
            Put32(info, uint32_t(width));
            Put32(info, uint32_t(height));
            Put16(info, planes);
            Put16(info, bits);
            Put32(info, compression);
            Put32(info, 0);
            Put32(info, 2835);
            Put32(info, 2835);
            // 0 leaves the table size to the bit count; the short-table cases set it to the number
            // of entries they write.
            Put32(info, colorsUsed);
            Put32(info, 0);
            // Pads 40 bytes up to headerSize; a size below 40 that is not 12 gets no padding and
            // no truncation.
            while (info.size() < headerSize)
                info.push_back(0);
        }
        // Masks go straight after the header, ahead of any colour table.
        for (uint32_t m : masks)
            Put32(info, m);
        // Each 0x00RRGGBB entry goes out as blue, green, red, then a zero byte, except in the core
        // header, whose entries are 3 bytes.
        for (uint32_t c : palette) {
            info.push_back(uint8_t(c));
            info.push_back(uint8_t(c >> 8));
            info.push_back(uint8_t(c >> 16));
            if (headerSize != 12)
                info.push_back(0);
        }
        // The number of stored rows is the absolute height; the sign only sets whether file row 0
        // is the top or the bottom.
        const int rows = height < 0 ? -height : height;
        // Rows are padded to whole 32-bit words: 4 pixels at 24 bits give (96 + 31) / 32 * 4 = 12
        // bytes, and 9 pixels at 1 bit give 4.
        const int stride = (width * bits + 31) / 32 * 4;
        // Zero-filled so that the ORs for 1 and 4 bits start from clear bytes and the padding
        // reads 0.
        std::vector<uint8_t> pixels(size_t(stride) * size_t(rows), 0);
        for (int y = 0; y < rows; ++y) {
            uint8_t* row = pixels.data() + size_t(y) * size_t(stride);
            for (int x = 0; x < width; ++x) {
                // y counts file rows, so a bottom-up case must give its bottom picture row for y =
                // 0.
                const uint32_t v = value(x, y);
                switch (bits) {
                // The leftmost pixel takes the high bit; pixel 8 lands in bit 7 of the second
                // byte.
                case 1: row[x / 8] |= uint8_t((v & 1) << (7 - x % 8)); break;
                // Even x takes the high nibble.
                case 4: row[x / 2] |= uint8_t((v & 0xF) << (x % 2 ? 0 : 4)); break;
                case 8: row[x] = uint8_t(v); break;
                case 16: row[2 * x] = uint8_t(v); row[2 * x + 1] = uint8_t(v >> 8); break;
                // A 0x00RRGGBB value is stored as blue, green, red.
                case 24: row[3 * x] = uint8_t(v); row[3 * x + 1] = uint8_t(v >> 8); row[3 * x + 2] = uint8_t(v >> 16); break;
                case 32:
                    for (int i = 0; i < 4; ++i)
                        row[4 * x + i] = uint8_t(v >> (8 * i));
                    break;
                }
            }
        }
        std::vector<uint8_t> out;
        // 0x4D42 written low byte first gives 'B' then 'M'.
        Put16(out, 0x4D42);
        // For the defaults: 14 + 40 + 2 rows of 12 = 78.
        Put32(out, uint32_t(14 + info.size() + pixels.size()));
        Put32(out, 0);
        // The pixel offset points just past the headers, masks and table: 54 for the defaults.
        Put32(out, uint32_t(14 + info.size()));
        out.insert(out.end(), info.begin(), info.end());
        out.insert(out.end(), pixels.begin(), pixels.end());
        return out;
    }
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Expected pixels are listed top row first whatever the storage order, matching how the test reads
// Pixels().
struct DepthCase {
    const char* name;
    BmpBuilder bmp;
    std::vector<uint32_t> expected;   ///< 0x00RRGGBB, top row first
};

std::vector<DepthCase> DepthCases()
{
    std::vector<DepthCase> cases;
    // A 4 x 2 picture: top row red, green, blue, white; bottom row reversed.
    const std::vector<uint32_t> expected{kRed, kGreen, kBlue, kWhite, kWhite, kBlue, kGreen, kRed};
    const std::vector<uint32_t> palette{kRed, kGreen, kBlue, kWhite};
    // Index of (x, file row y) for bottom-up storage (file row 0 = bottom).
    const auto bottomUpIndex = [](int x, int y) { return uint32_t(y == 1 ? x : 3 - x); };
    const auto topDownIndex = [](int x, int y) { return uint32_t(y == 0 ? x : 3 - x); };

    // Only 4 entries with colorsUsed 4, so the reader must size the table from that field rather
    // than from 2^bits.
    for (uint16_t bits : {uint16_t(4), uint16_t(8)}) {
        BmpBuilder b;
        b.bits = bits;
        b.palette = palette;
        b.colorsUsed = 4;
        b.value = bottomUpIndex;
        cases.push_back({bits == 4 ? "4 bits, short colour table" : "8 bits, short colour table", b, expected});
    }
    {
        BmpBuilder b;
        b.bits = 8;
        // The colours sit at entries 100 to 103 of a full table, so each index has to be looked up
        // rather than taken as a colour.
        b.palette.assign(256, 0);
        for (int i = 0; i < 4; ++i)
            b.palette[size_t(i) + 100] = palette[size_t(i)];
        b.value = [=](int x, int y) { return 100 + uint32_t(y == 1 ? x : 3 - x); };
        cases.push_back({"8 bits, full colour table", b, expected});
    }
    {
        BmpBuilder b;
        b.bits = 24;
        // Negative height: file row 0 is the top row, so it takes expected[0..3] directly.
        b.height = -2;
        b.value = [=](int x, int y) { return y == 0 ? expected[size_t(x)] : expected[size_t(4 + x)]; };
        cases.push_back({"24 bits, top-down", b, expected});
    }
    {
        BmpBuilder b;
        b.bits = 32;
        // Pixels carry 0xAB in their fourth byte; the comparison keeps only the low 24 bits.
        b.value = [=](int x, int y) { return 0xAB000000u | (y == 1 ? expected[size_t(x)] : expected[size_t(4 + x)]); };
        cases.push_back({"32 bits, fourth byte ignored", b, expected});
    }
    {
        BmpBuilder b;
        b.bits = 16;
        // Keeps the top 5 bits of each channel, e.g. red 0xFF0000 becomes 0x7C00; every channel
        // here is 0 or 0xFF, so the reader must turn 0x1F back into 0xFF for the match.
        const auto to555 = [](uint32_t c) {
            return ((c >> 19) & 0x1F) << 10 | ((c >> 11) & 0x1F) << 5 | ((c >> 3) & 0x1F);
        };
        b.value = [=](int x, int y) { return to555(y == 1 ? expected[size_t(x)] : expected[size_t(4 + x)]); };
        cases.push_back({"16 bits, 5-5-5", b, expected});
    }
    {
        BmpBuilder b;
        b.bits = 16;
        b.compression = 3;
        // Compression 3 makes the builder write these three masks after the 40-byte header.
        b.masks = {0xF800, 0x07E0, 0x001F};
        const auto to565 = [](uint32_t c) {
            // Green keeps 6 bits, taken from c >> 10.
            return ((c >> 19) & 0x1F) << 11 | ((c >> 10) & 0x3F) << 5 | ((c >> 3) & 0x1F);
        };
        b.height = -2;
        b.value = [=](int x, int y) { return to565(y == 0 ? expected[size_t(x)] : expected[size_t(4 + x)]); };
        cases.push_back({"16 bits, 5-6-5 bit fields, top-down", b, expected});
    }
    {
        BmpBuilder b;
        b.bits = 32;
        b.compression = 3;
        b.masks = {0x000000FF, 0x0000FF00, 0x00FF0000};   // red in the low byte
        b.value = [=](int x, int y) {
            const uint32_t c = y == 1 ? expected[size_t(x)] : expected[size_t(4 + x)];
            // Red and blue trade bytes in storage, and the masks above are what bring them back to
            // their places.
            return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
        };
        cases.push_back({"32 bits, swapped bit fields", b, expected});
    }
    {
        BmpBuilder b;
        // The core header has no colours-used field, so the table is filled out to the 256 entries
        // that 8 bits imply.
        b.headerSize = 12;
        b.bits = 8;
        b.palette = palette;
        b.palette.resize(256, 0);
        b.value = bottomUpIndex;
        cases.push_back({"8 bits, core header", b, expected});
    }
    {
        BmpBuilder b;
        // The reader must skip all 124 header bytes to reach the pixels.
        b.headerSize = 124;
        b.bits = 24;
        b.height = -2;
        b.value = [=](int x, int y) { return y == 0 ? expected[size_t(x)] : expected[size_t(4 + x)]; };
        cases.push_back({"24 bits, version 5 header", b, expected});
    }
    {
        // 1 bit: black and white only, 9 pixels wide so the row spills into
        // a second byte.
        BmpBuilder b;
        b.bits = 1;
        b.width = 9;
        b.height = 1;
        b.palette = {0x000000, kWhite};
        b.value = [](int x, int) { return uint32_t(x % 2); };
        std::vector<uint32_t> e;
        for (int x = 0; x < 9; ++x)
            e.push_back(x % 2 ? kWhite : 0);
        cases.push_back({"1 bit, row across two bytes", b, e});
    }
    (void)topDownIndex;
    return cases;
}

// For each case: size, bit count, the top-down flag from the height's sign, and every pixel in
// top-first order.
TEST(DibImageTest, ReadsEveryBitDepthAndRowOrder)
{
    for (const auto& c : DepthCases()) {
        SCOPED_TRACE(c.name);
        const auto bytes = c.bmp.Build();
        CDibImage dib;
        ASSERT_TRUE(dib.LoadFromMemory(bytes)) << dib.Error();
        EXPECT_EQ(dib.Width(), c.bmp.width);
        EXPECT_EQ(dib.Height(), std::abs(c.bmp.height));
        EXPECT_EQ(dib.BitCount(), c.bmp.bits);
        EXPECT_EQ(dib.TopDown(), c.bmp.height < 0);
        ASSERT_EQ(dib.Pixels().size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(dib.Pixels()[i] & 0xFFFFFFu, c.expected[i]) << "pixel " << i;
    }
}

TEST(DibImageTest, PaletteSizeAndStrideFollowTheFile)
{
    BmpBuilder b;
    b.bits = 4;
    b.width = 5;
    b.palette.assign(16, 0);
    CDibImage dib;
    ASSERT_TRUE(dib.LoadFromMemory(b.Build()));
    EXPECT_EQ(dib.PaletteSize(), 16);
    EXPECT_EQ(dib.Stride(), 4);   // (5 x 4 + 31) / 32 x 4

    b.bits = 24;
    b.palette.clear();
    ASSERT_TRUE(dib.LoadFromMemory(b.Build()));
    EXPECT_EQ(dib.PaletteSize(), 0);
    // (5 x 24 + 31) / 32 x 4 = 16: 15 pixel bytes plus 1 of padding.
    EXPECT_EQ(dib.Stride(), 16);
}

TEST(DibImageTest, IndexBeyondAShortColourTableReadsBlack)
{
    BmpBuilder b;
    b.bits = 8;
    b.palette = {kRed, kGreen};
    b.colorsUsed = 2;
    // Index 1 in the first column and 200, past the 2-entry table, in the rest.
    b.value = [](int x, int) { return uint32_t(x == 0 ? 1 : 200); };
    CDibImage dib;
    ASSERT_TRUE(dib.LoadFromMemory(b.Build()));
    EXPECT_EQ(dib.Pixels()[4] & 0xFFFFFFu, kGreen);   // bottom row stored first
    EXPECT_EQ(dib.Pixels()[5] & 0xFFFFFFu, 0u);
}

// The bytes are built on demand, and errorPart must appear somewhere in Error().
struct BrokenCase {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    const char* errorPart;
};

std::vector<uint8_t> Valid24()
{
    BmpBuilder b;
    return b.Build();
}

std::vector<BrokenCase> BrokenCases()
{
    // Returns a builder that overwrites bytes at the offset in a fresh valid file.
    const auto patched = [](size_t offset, std::vector<uint8_t> value) {
        return [=] {
            auto b = Valid24();
            std::copy(value.begin(), value.end(), b.begin() + long(offset));
            return b;
        };
    };
    // Returns a builder that keeps only the first bytes of a fresh valid file.
    const auto cut = [](size_t keep) {
        return [=] {
            auto b = Valid24();
            b.resize(keep);
            return b;
        };
    };
    // Offsets follow the builder: pixel offset at 10, header size at 14, width at 18, height at
    // 22, planes at 26, bits at 28, compression at 30; width 0x4001 fails on size alone, while
    // 0x4000 by 0x4000 passes that check and fails on the pixel count, and the cut at 14 + 40 + 12
    // keeps one of the two 12-byte rows.
    return {
        {"empty", [] { return std::vector<uint8_t>{}; }, "14-byte file header"},
        {"not BM", patched(0, {'P', 'K'}), "not a BMP"},
        {"file header only", cut(14), "information header is missing"},
        {"header cut short", cut(30), "cut short"},
        {"odd header size", patched(14, {41, 0, 0, 0}), "header size"},
        {"zero planes", patched(26, {0, 0}), "plane count"},
        {"bit count 7", patched(28, {7, 0}), "bit count"},
        {"RLE compression", patched(30, {1, 0, 0, 0}), "compression"},
        {"zero width", patched(18, {0, 0, 0, 0}), "size"},
        {"negative width", patched(18, {0xFF, 0xFF, 0xFF, 0xFF}), "size"},
        {"height of minus 2^31", patched(22, {0, 0, 0, 0x80}), "size"},
        {"width beyond the bound", patched(18, {0x01, 0x40, 0, 0}), "size"},
        {"too many pixels", patched(18, {0x00, 0x40, 0, 0, 0x00, 0x40, 0, 0}), "too many pixels"},
        {"pixels cut short", cut(14 + 40 + 12), "pixel rows need"},
        {"pixel offset inside the header", patched(10, {20, 0, 0, 0}), "inside the headers"},
        {"pixel offset past the end", patched(10, {0xFF, 0xFF, 0xFF, 0x7F}), "pixel rows need"},
        {"colour table cut short",
         [] {
             BmpBuilder b;
             b.bits = 8;
             b.palette.assign(256, 0);
             auto bytes = b.Build();
             // Keeps 100 of the 1024 bytes of the 256-entry table.
             bytes.resize(14 + 40 + 100);
             return bytes;
         },
         "colour table"},
        {"bit fields without masks",
         [] {
             BmpBuilder b;
             b.bits = 32;
             b.compression = 3;
             auto bytes = b.Build();
             // Keeps one of the three 4-byte masks.
             bytes.resize(14 + 40 + 4);
             return bytes;
         },
         "masks"},
    };
}

// Each object first holds a valid image, so the empty state afterwards shows that a failed load
// drops what was there.
TEST(DibImageTest, BrokenFilesFailWithTheReasonAndLeaveTheImageEmpty)
{
    for (const auto& c : BrokenCases()) {
        SCOPED_TRACE(c.name);
        CDibImage dib;
        ASSERT_TRUE(dib.LoadFromMemory(Valid24()));
        EXPECT_FALSE(dib.LoadFromMemory(c.bytes()));
        EXPECT_TRUE(dib.IsEmpty());
        EXPECT_EQ(dib.Width(), 0);
        EXPECT_NE(dib.Error().find(c.errorPart), std::string::npos) << dib.Error();
    }
}

TEST(DibImageTest, TrailingBytesAndAWrongFileSizeFieldAreAccepted)
{
    auto bytes = Valid24();
    // Only the low byte of the size field changes, so it no longer matches the file's length.
    bytes[2] = 1;   // the size field lies
    bytes.insert(bytes.end(), 10, 0xEE);
    CDibImage dib;
    EXPECT_TRUE(dib.LoadFromMemory(bytes)) << dib.Error();
}

TEST(DibImageTest, FilesAreReadWithTheSameChecks)
{
    TempDir dir;
    const auto path = dir.Path() / "a.bmp";
    const auto bytes = Valid24();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    CDibImage dib;
    EXPECT_TRUE(dib.LoadFromFile(path));
    // A missing file fails with an error that says it cannot be read.
    EXPECT_FALSE(dib.LoadFromFile(dir.Path() / "missing.bmp"));
    EXPECT_NE(dib.Error().find("cannot read"), std::string::npos);
}

TEST(DibImageTest, BitmapWritesWhatTheReaderReadsBack)
{
    BmpBuilder b;
    b.bits = 24;
    b.width = 5;
    b.height = 3;
    // Red follows x, green follows y and blue is fixed, so a swapped row or column would change
    // the image.
    b.value = [](int x, int y) { return uint32_t(x * 40) << 16 | uint32_t(y * 70) << 8 | 0x33; };
    CImageBitmap bitmap;
    ASSERT_TRUE(bitmap.LoadFromMemory(b.Build()));
    TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "copy.bmp").string());
    ASSERT_TRUE(bitmap.WriteBmp(path));
    CImageBitmap again;
    ASSERT_TRUE(again.LoadFromFile(path));
    EXPECT_EQ(again.Image(), bitmap.Image());

    const auto bytes = bitmap.BmpBytes();
    // 54 header bytes, then 32-bit pixels, which need no row padding: 5 x 3 x 4 = 60.
    ASSERT_EQ(bytes.size(), 54u + 5 * 3 * 4);
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[10], 54);   // pixel offset
    EXPECT_EQ(bytes[28], 32);   // bits per pixel
    EXPECT_EQ(bytes[22], 3);    // positive height: bottom-up
}

} // namespace
