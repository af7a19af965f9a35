// The shared SWF container layer: bounded inflation, the header and the
// tag walk, strict (composer) and lenient (movie engine) reading.

#include "ByteWriter.h"
#include "swf/SwfBitReader.h"
#include "swf/SwfContainer.h"
#include "swf/SwfInflate.h"

#include <gtest/gtest.h>

#include <zlib.h>

using namespace fnk;
using namespace fnk::swf;

namespace {

// Compresses with zlib at level 9 into a buffer sized by compressBound, then trims it to the real
// size.
std::vector<uint8_t> Deflated(const std::vector<uint8_t>& in)
{
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

/// A movie body after the 8-byte header: a 20 x 30 twip frame (5-bit
/// fields), 12 fps, `frames` frames, then the given tag bytes.
std::vector<uint8_t> Body(const std::vector<uint8_t>& tags, uint16_t frames = 1)
{
    // 6-bit fields: 00110 000000 010100 000000 011110, padded to 4 bytes
    std::vector<uint8_t> b{0x30, 0x0A, 0x00, 0xF0, 0x00, 0x0C, uint8_t(frames), uint8_t(frames >> 8)};
    b.insert(b.end(), tags.begin(), tags.end());
    return b;
}

// Builds the 8-byte header: signature letter plus "WS", version 6 and the declared length as a
// little-endian 32-bit value. The body is deflated only for 'C'. The callers pass body.size() + 8,
// so the declared length counts the uncompressed file including this header.
std::vector<uint8_t> File(char kind, const std::vector<uint8_t>& body, uint32_t declared)
{
    std::vector<uint8_t> f{uint8_t(kind), 'W', 'S', 6, uint8_t(declared), uint8_t(declared >> 8),
                           uint8_t(declared >> 16), uint8_t(declared >> 24)};
    const auto payload = kind == 'C' ? Deflated(body) : body;
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

TEST(SwfInflate, StopsAtTheStreamEndTheBoundTheInputEndOrDamage)
{
    std::vector<uint8_t> plain(100000);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = uint8_t(i * 7 % 251);
    const auto packed = Deflated(plain);
    // The first half of the stream, so inflation runs out of input before the stream ends.
    std::vector<uint8_t> cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
    std::vector<uint8_t> damaged = packed;
    // Zeroing the first zlib header byte makes the stream invalid from the start, so nothing is
    // produced.
    damaged[0] = 0x00;
    struct Row {
        const char* what;
        std::vector<uint8_t> in;
        size_t limit;
        InflateEnd end;
        size_t minBytes, maxBytes;
    };
    const std::vector<Row> rows = {
        {"whole", packed, 1u << 20, InflateEnd::StreamEnd, plain.size(), plain.size()},
        {"bounded", packed, 4096, InflateEnd::Limit, 4096, 4096},
        {"cut", cut, 1u << 20, InflateEnd::InputEnded, 1, plain.size() - 1},
        {"damaged header", damaged, 1u << 20, InflateEnd::Damaged, 0, 0},
        {"empty", {}, 1u << 20, InflateEnd::InputEnded, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Inflated out = InflateBounded(row.in, row.limit, 16);
        EXPECT_EQ(out.end, row.end);
        EXPECT_GE(out.bytes.size(), row.minBytes);
        EXPECT_LE(out.bytes.size(), row.maxBytes);
        // Whatever each case yields must be a prefix of the original data.
        EXPECT_TRUE(std::equal(out.bytes.begin(), out.bytes.end(), plain.begin()));
    }
}

TEST(SwfContainer, ReadsTheHeaderOfPlainAndCompressedMovies)
{
    const std::vector<uint8_t> tags{0x40, 0x00, 0x00, 0x00};   // ShowFrame, End
    const auto body = Body(tags, 3);
    for (char kind : {'F', 'C'}) {
        SCOPED_TRACE(kind);
        const auto file = File(kind, body, uint32_t(body.size() + 8));
        // The second option selects strict reading, as the next test shows by reading the same
        // files with true and false.
        const SwfContainer c = ReadContainer(file, {1u << 20, true});
        EXPECT_EQ(c.header.frame, (Rect{0, 20, 0, 30}));
        // 0x0C00 in 8.8 fixed point is 12.0 frames per second.
        EXPECT_EQ(c.header.frameRateFixed, 0x0C00);
        EXPECT_DOUBLE_EQ(c.header.frameRate, 12.0);
        EXPECT_EQ(c.header.frameCount, 3);
        EXPECT_EQ(c.header.Compressed(), kind == 'C');
        // The container data holds the whole uncompressed file, header included. The tags start
        // after the 8-byte file header and the 8 bytes of frame, rate and count.
        EXPECT_EQ(c.data.size(), body.size() + 8);
        EXPECT_EQ(c.tagsOffset, 8u + 8u);
    }
}

TEST(SwfContainer, StrictRefusesWhatLenientKeeps)
{
    std::vector<uint8_t> tags(600);   // bytes that do not compress much
    // A multiplicative scramble keeps deflate from shrinking the body much, so halving the file
    // really does cut the stream.
    for (size_t i = 0; i < tags.size(); ++i)
        tags[i] = uint8_t((i * 2654435761u) >> 13);
    const auto body = Body(tags);
    auto cut = File('C', body, uint32_t(body.size() + 8));
    cut.resize(8 + (cut.size() - 8) / 2);   // the second half of the stream is missing
    const auto noLength = File('C', body, 0);
    const auto huge = File('C', body, 0x7FFFFFFF);
    struct Row {
        const char* what;
        std::vector<uint8_t> file;
        bool lenientReads;
    };
    const std::vector<Row> rows = {
        {"cut compressed body", cut, true},
        {"compressed without a length", noLength, true},
        {"declared length over the bound", huge, false},
        {"unknown signature", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0}, false},
        {"header cut short", {'F', 'W', 'S', 6, 100, 0, 0, 0, 0xF8}, false},
        {"shorter than the signature", {'F', 'W', 'S'}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_THROW(ReadContainer(row.file, {1u << 20, true}), SwfParseError);
        if (row.lenientReads) {
            // Lenient reading returns more than the header and frame prefix, so some tag bytes
            // survived.
            EXPECT_GT(ReadContainer(row.file, {1u << 20, false}).data.size(), 8u + 8u);
        } else {
            EXPECT_THROW(ReadContainer(row.file, {1u << 20, false}), SwfParseError);
        }
    }
    // A plain movie is cut to its declared length; a larger one is refused.
    const auto plain = File('F', body, 8 + 8 + 10);
    // Declared as 26 bytes, the plain file is truncated to 26 even though its body is longer.
    EXPECT_EQ(ReadContainer(plain).data.size(), 8u + 8u + 10u);
    // This body is 616 bytes with its header, over the 100-byte bound, so even lenient reading
    // refuses it.
    EXPECT_THROW(ReadContainer(File('F', body, 0), {100, false}), SwfParseError);
}

TEST(SwfContainer, TagWalkEndsAtEndTagBytesOrDamage)
{
    ByteWriter longEnd;   // End in the long form with a 2-byte body
    longEnd.U16LE(0x3F);
    // The long form puts a 32-bit length after the 2-byte code word, so this End record is 2 + 4 +
    // 2 = 8 bytes.
    longEnd.U32LE(2);
    longEnd.U16LE(0);
    std::vector<uint8_t> withLongEnd{0x40, 0x00};   // ShowFrame
    withLongEnd.insert(withLongEnd.end(), longEnd.Data().begin(), longEnd.Data().end());
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        TagWalkEnd end;
        size_t tags;
        size_t endRecord;   ///< bytes of the End record
    };
    // In the first row the walk stops at End, so the trailing ShowFrame after it is not counted
    // and the End record is 2 bytes. The rows without End report the tags read before the bytes
    // ran out or went bad.
    const std::vector<Row> rows = {
        {"end tag", {0x40, 0x00, 0x00, 0x00, 0x40, 0x00}, TagWalkEnd::EndTag, 1, 2},
        {"long end tag", withLongEnd, TagWalkEnd::EndTag, 1, 8},
        {"out of bytes", {0x40, 0x00, 0x40, 0x00}, TagWalkEnd::OutOfBytes, 2, 0},
        {"body past the end", {0x40, 0x00, 0x45, 0x00, 1, 2}, TagWalkEnd::Damaged, 1, 0},
        {"header cut", {0x40, 0x00, 0x40}, TagWalkEnd::Damaged, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<SwfTag> tags;
        SwfTag endTag;
        EXPECT_EQ(WalkTags(row.bytes, 0, row.bytes.size(), tags, &endTag), row.end);
        EXPECT_EQ(tags.size(), row.tags);
        if (row.end == TagWalkEnd::EndTag) {
            EXPECT_EQ(endTag.Record(row.bytes).size(), row.endRecord);
        }
    }
    // kMaxTagCount + 1 two-byte ShowFrame headers. The walk stops at the limit and keeps exactly
    // kMaxTagCount tags.
    std::vector<uint8_t> many(2 * (kMaxTagCount + 1), 0);
    for (size_t i = 0; i < many.size(); i += 2)
        many[i] = 0x40;
    std::vector<SwfTag> tags;
    EXPECT_EQ(WalkTags(many, 0, many.size(), tags), TagWalkEnd::TooManyTags);
    EXPECT_EQ(tags.size(), kMaxTagCount);
}

TEST(SwfBitReader, FieldsAndRectanglesReadMostSignificantBitFirst)
{
    const std::vector<uint8_t> bytes{0b10110011, 0b01111111, 0xFF};
    ByteReader r(bytes);
    BitReader bits(r);
    EXPECT_EQ(bits.UB(3), 0b101u);
    // The bits 10011 are 19 unsigned, and as a 5-bit signed field 19 - 32 = -13.
    EXPECT_EQ(bits.SB(5), -13);   // 10011
    // The next bit is the leading 0 of the second byte. The seven 1 bits after it give 0x7F.
    EXPECT_FALSE(bits.Flag());
    EXPECT_EQ(bits.UB(7), 0x7Fu);
    // Only the 8 bits of 0xFF remain, so the 8 missing low bits read as zero, giving 0xFF00.
    EXPECT_EQ(bits.UB(16), 0xFFu << 8);   // runs past the end: zero bits, reader failed
    EXPECT_FALSE(bits.Ok());
}

} // namespace
