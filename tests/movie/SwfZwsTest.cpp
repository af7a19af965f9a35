// LZMA-compressed movies ("ZWS"): read like the others, with the same bounds.
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfReader.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <lzma.h>

using namespace fnk::swf;

namespace {

// One rectangle placed over two shown frames gives the compressed copy a tag list and frame count
// to compare against.
std::vector<uint8_t> PlainMovie()
{
    SwfWriter w(13, {0, 2000, 0, 1000}, 24);
    SwfShapeBuilder b;
    b.Rectangle({0, 400, 0, 400}, b.AddSolidFill({0, 128, 255, 255}), 0);
    w.Timeline().Place(1, w.DefineShape(b.Build()));
    w.Timeline().ShowFrame();
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

/// The movie as ZWS: header, compressed length, LZMA properties, raw stream.
std::vector<uint8_t> Zws(const std::vector<uint8_t>& fws, uint32_t dictionary = 1u << 16)
{
    lzma_options_lzma opt;
    lzma_lzma_preset(&opt, 6);
    // The encoder is given at most 16 MiB. A larger request is written into the header afterwards
    // instead, e.g. 0xFFFFFFFF encodes with 1<<24 but is declared as 0xFFFFFFFF.
    opt.dict_size = std::clamp<uint32_t>(dictionary, 4096, 1u << 24);
    lzma_stream s = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&s, &opt), LZMA_OK);
    // Room for input that does not shrink, plus the 13-byte .lzma header.
    std::vector<uint8_t> alone(fws.size() * 2 + 1024);
    // Only the body after the 8-byte signature, version and length header is compressed.
    s.next_in = fws.data() + 8;
    s.avail_in = fws.size() - 8;
    s.next_out = alone.data();
    s.avail_out = alone.size();
    EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
    alone.resize(alone.size() - s.avail_out);
    lzma_end(&s);
    // .lzma form: 5 property bytes, 8 size bytes, then the stream.
    std::vector<uint8_t> out(fws.begin(), fws.begin() + 8);
    out[0] = 'Z';
    // ZWS stores the length of the raw stream alone, which excludes the 13 header bytes of the
    // .lzma form.
    const uint32_t packed = static_cast<uint32_t>(alone.size() - 13);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(packed >> (8 * i)));
    // Only the 5 property bytes are kept and the 8 size bytes are dropped, so out holds 17 bytes:
    // 12 header bytes, the lc/lp/pb byte, and the dictionary size at offsets 13 to 16.
    out.insert(out.end(), alone.begin(), alone.begin() + 5);
    if (dictionary > (1u << 30))  // a dictionary no decoder may allocate
        for (int i = 0; i < 4; ++i)
            out[13 + i] = static_cast<uint8_t>(dictionary >> (8 * i));
    // The raw stream starts at offset 17.
    out.insert(out.end(), alone.begin() + 13, alone.end());
    return out;
}

TEST(SwfZws, ReadsAsTheSameMovie)
{
    const auto fws = PlainMovie();
    const SwfMovie plain = SwfReader::Read(fws);
    const SwfMovie packed = SwfReader::Read(Zws(fws));
    EXPECT_TRUE(packed.Header().Compressed());
    EXPECT_EQ(packed.Header().frame, plain.Header().frame);
    EXPECT_EQ(packed.Header().frameCount, 2);
    ASSERT_EQ(packed.Tags().size(), plain.Tags().size());
    EXPECT_FALSE(packed.Truncated());
    // Both copies are compared past their 8-byte headers, whose signatures differ.
    EXPECT_TRUE(std::equal(packed.Data().begin() + 8, packed.Data().end(), plain.Data().begin() + 8));
}

TEST(SwfZws, BadStreamsAreRefusedWithAReason)
{
    const auto fws = PlainMovie();
    auto cut = Zws(fws);
    // 14 bytes keep the 12 header bytes but only 2 of the 5 property bytes.
    cut.resize(14);  // the properties are not all there
    auto garbage = Zws(fws);
    // Offset 17 onward is the raw stream, so the properties stay valid and only the body is
    // garbage.
    for (size_t i = 17; i < garbage.size(); ++i)
        garbage[i] = 0xFF;
    auto declaredHuge = Zws(fws);
    // Bytes 4 to 7 hold the uncompressed length little-endian, so byte 7 is its top byte.
    declaredHuge[7] = 0x7F;  // claims 2 GiB
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {"cut in the header", cut, "LZMA header cut short"},
        {"stream of garbage", garbage, "LZMA body does not decode"},
        {"dictionary past the memory bound", Zws(fws, 0xFFFFFFFFu), "LZMA dictionary exceeds the memory bound"},
        {"declared length past the bound", declaredHuge, "over the bound"},
    };
    // Each case must throw SwfParseError with the expected words in its message, and returning
    // normally counts as a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            SwfReader::Read(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const SwfParseError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

} // namespace
