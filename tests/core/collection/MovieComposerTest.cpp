/*
 * Checks how MovieComposer merges several SWF movies into one. It reads a body and layers, which
 * may be zlib-compressed, and interleaves their tags into a single uncompressed movie with a new
 * header frame, a new frame count and a white background. The helpers make compressed copies of
 * test movies and reduce each tag record to its code and body, so expectations ignore the header
 * form a record used. Tests cover both layouts, malformed input, the bit-packed rectangle and the
 * path from a dressed CFNKCharacter to its picture.
 */
#include "CollectionTestSupport.h"

#include "LibraryErrors.h"
#include "collection/CFNKCharacter.h"

#include <zlib.h>

using namespace testsupport;
using fnk::FrameLayout;
using fnk::MovieComposer;
using fnk::MovieError;
using fnk::SwfMovie;
using fnk::SwfRect;

namespace {

// Builds the compressed form of an uncompressed movie. The 8-byte header is copied as is, so its
// length field still gives the uncompressed size. The rest is deflated with zlib, and the
// signature's first byte becomes 'C'.
std::vector<uint8_t> Compressed(const std::vector<uint8_t>& movie)
{
    // compressBound gives the worst-case output size, and compress then shrinks size to the bytes
    // actually written, so out holds no slack.
    uLongf size = compressBound(static_cast<uLong>(movie.size()));
    std::vector<uint8_t> z(size);
    EXPECT_EQ(compress(z.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8)), Z_OK);
    std::vector<uint8_t> out(8 + size);
    std::copy_n(movie.begin(), 8, out.begin());
    std::copy_n(z.begin(), size, out.begin() + 8);
    out[0] = 'C';
    return out;
}

// Compares a tag by content only, so a 2-byte and a 6-byte header around the same body compare
// equal.
struct TagSummary {
    uint16_t code;
    std::vector<uint8_t> body;
    bool operator==(const TagSummary&) const = default;
};

std::vector<TagSummary> Tags(const SwfMovie& movie)
{
    std::vector<TagSummary> out;
    for (const auto& tag : movie.tags) {
        // The low six bits of the little-endian record header hold the length. 0x3F means a 32-bit
        // length follows, so the header is 6 bytes. For example, a first byte of 0x7F gives 0x3F
        // and a 6-byte head, while 0x41 gives 2.
        const size_t head = (tag.record[0] & 0x3F) == 0x3F ? 6 : 2;
        out.push_back({tag.code, {tag.record.begin() + static_cast<ptrdiff_t>(head), tag.record.end()}});
    }
    return out;
}

TEST(MovieComposer, MergesBodyAndLayersTagByTag)
{
    const auto body = TinyMovie({0, 4000, 100, 7000}, 1, {{9, {0, 0, 0}}, {26, {0xB0}}, {1, {}}, {0, {}}}, 7);
    const auto layer1 = TinyMovie({0, 10, 0, 10}, 2, {{26, {1}}, {1, {}}, {26, {1}}, {1, {}}, {0, {}}});
    const auto layer2 = Compressed(TinyMovie({0, 10, 0, 10}, 1, {{26, {2}}, {1, {}}, {0, {}}}));

    // Layer2 is compressed, yet merged[0] is checked to be 'F', so the output is always written
    // uncompressed.
    const auto merged = MovieComposer::ComposeCharacterPicture(body, {layer1, layer2});
    SwfMovie movie;
    MovieComposer::ReadMovie(merged, movie);
    EXPECT_EQ(merged[0], 'F');
    EXPECT_EQ(movie.header.version, 7);
    EXPECT_EQ(movie.header.fileLength, merged.size());
    // The frame rate is 8.8 fixed point, so 12 << 8 means 12 frames per second.
    EXPECT_EQ(movie.header.frameRate, 12 << 8);
    // The frame is 3720 by 6600 twips at 20 per pixel. The body's x centre is (0 + 4000) / 2 =
    // 2000, so x runs 2000 - 1860 to 2000 + 1860, and y runs from the body's top, 100, to 100 +
    // 6600.
    EXPECT_EQ(movie.header.frame, (SwfRect{140, 3860, 100, 6700}));   // 186 x 330 on the body's centre and top
    // 1 + 2 + 1 frames, one dropped per movie for its final ShowFrame, one added.
    EXPECT_EQ(movie.header.frameCount, 2);
    // Tag 9 becomes white whatever colour the body had. Each layer loses its final ShowFrame and
    // End. Layer tags come in layer order ahead of the body's own tags, and one ShowFrame and one
    // End close the movie.
    const std::vector<TagSummary> expected{
        {9, {255, 255, 255}}, {26, {1}}, {1, {}}, {26, {1}}, {26, {2}}, {26, {0xB0}}, {1, {}}, {0, {}},
    };
    EXPECT_EQ(Tags(movie), expected);
}

TEST(MovieComposer, DayPictureTakesTheFirstImagesHeaderAndBottom)
{
    const auto first = TinyMovie({0, 2000, 0, 3000}, 3, {{26, {1}}, {1, {}}, {0, {}}}, 5);
    const auto second = TinyMovie({-500, 500, 0, 100}, 4, {{26, {2}}, {1, {}}, {0, {}}}, 9);
    struct Row {
        bool closeUp;
        SwfRect frame;
    };
    // Both frames are centred on x = 1000, the first image's centre. The normal frame is 5600 by
    // 6360 twips (280 by 318 pixels) and ends at y = 3000, the first image's bottom. The close-up
    // frame is 1720 by 1960 twips.
    for (const Row& row : {Row{false, {-1800, 3800, -3360, 3000}}, Row{true, {140, 1860, -3100, -1140}}}) {
        SwfMovie movie;
        MovieComposer::ReadMovie(MovieComposer::ComposeDayPicture({first, second}, row.closeUp), movie);
        EXPECT_EQ(movie.header.version, 5);
        EXPECT_EQ(movie.header.frame, row.frame);
        // Frame counts 3 and 4 add up to 7. Each movie loses one frame for its final ShowFrame,
        // and one frame is added.
        EXPECT_EQ(movie.header.frameCount, 3 + 4 - 2 + 1);
        EXPECT_EQ(Tags(movie), (std::vector<TagSummary>{{9, {255, 255, 255}}, {26, {1}}, {26, {2}}, {1, {}}, {0, {}}}));
    }
    // A single image keeps its own header, framed 280 x 318.
    SwfMovie single;
    MovieComposer::ReadMovie(MovieComposer::ComposeDayPicture({first}, false), single);
    EXPECT_EQ(single.header.frame.xMax - single.header.frame.xMin, 280 * 20);
    EXPECT_EQ(single.header.frame.yMax - single.header.frame.yMin, 318 * 20);
}

TEST(MovieComposer, LongTagHeadersAreCopiedUnchanged)
{
    fnk::ByteWriter w;
    // Writes a record with the 6-byte long header even though its 2-byte body would fit a short
    // header.
    AppendTag(w, 26, {4, 4}, true);
    const auto layerTags = w.Data();
    auto layer = TinyMovie({0, 10, 0, 10}, 1, {});
    layer.insert(layer.end(), layerTags.begin(), layerTags.end());
    // Two zero bytes form the End tag that closes the layer.
    layer.push_back(0);
    layer.push_back(0);
    // The movie is under 256 bytes, so patching the low byte of the little-endian length field at
    // offset 4 is enough.
    layer[4] = static_cast<uint8_t>(layer.size());
    const auto merged = MovieComposer::Merge({}, {layer}, FrameLayout::DayPicture);
    // Finding the exact bytes shows the record was copied with its long header rather than
    // rewritten into the short form.
    EXPECT_NE(std::search(merged.begin(), merged.end(), layerTags.begin(), layerTags.end()), merged.end());
}

TEST(MovieComposer, RejectsMoviesThatCannotBeMerged)
{
    const auto good = MarkerMovie(1);
    auto truncatedTag = good;
    // The length field is patched to match, so the header stays consistent and only a tag record
    // runs past the end.
    truncatedTag.resize(truncatedTag.size() - 3);   // cuts into the marker tag's neighbours
    truncatedTag[4] = static_cast<uint8_t>(truncatedTag.size());
    auto hugeCompressed = Compressed(good);
    // The declared uncompressed length becomes 0xFFFFFFFF, far more than the compressed data can
    // inflate to.
    hugeCompressed[4] = hugeCompressed[5] = hugeCompressed[6] = hugeCompressed[7] = 0xFF;
    auto garbageCompressed = good;
    // The signature claims compression, but the body is plain tag data that zlib cannot inflate.
    garbageCompressed[0] = 'C';
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> rows{
        {"empty", {}},
        {"wrong signature", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}},
        {"header only", {'F', 'W', 'S', 6, 9, 0, 0, 0, 0xF8}},
        {"tag past the end", truncatedTag},
        {"compressed length beyond the bound", hugeCompressed},
        {"compressed garbage", garbageCompressed},
    };
    for (const auto& [what, bytes] : rows) {
        SCOPED_TRACE(what);
        // Each bad movie must be refused both as a layer and as the body of a character picture.
        EXPECT_THROW(MovieComposer::Merge({}, {bytes}, FrameLayout::DayPicture), MovieError);
        EXPECT_THROW(MovieComposer::ComposeCharacterPicture(bytes, {good}), MovieError);
    }
    // With no body and no layers there is nothing to merge, and that is an error too.
    EXPECT_THROW(MovieComposer::Merge({}, {}, FrameLayout::DayPicture), MovieError);
}

TEST(MovieComposer, RectangleRoundTripsThroughTheBitPackedForm)
{
    // The last rectangle reaches -2^30 and 2^30 - 1, the limits of a signed field of at most 31
    // bits.
    for (const SwfRect& r : {SwfRect{0, 0, 0, 0}, SwfRect{-1, 1, -2, 2}, SwfRect{140, 3860, 100, 6700},
                             SwfRect{-1000000, 1000000, INT32_MIN / 2, INT32_MAX / 2}}) {
        const auto movie = TinyMovie(r, 1, {{0, {}}});
        EXPECT_EQ(MovieComposer::ReadHeader(movie).frame, r);
    }
}

// A source frame at the top of the 31-bit range would put the merged
// frame's right edge beyond what a header can hold: refused, not written
// with a broken rectangle.
TEST(MovieComposer, FrameBeyondTheHeaderRangeIsRefused)
{
    std::vector<uint8_t> out;
    // 2^30 needs 32 signed bits, one more than the 5-bit width field allows.
    EXPECT_THROW(MovieComposer::WriteRect(out, SwfRect{0, INT32_MAX / 2 + 1, 0, 0}), MovieError);
    const auto edge = MarkerMovie(1, SwfRect{INT32_MAX / 2, INT32_MAX / 2, 0, 3000});
    EXPECT_THROW(MovieComposer::ComposeDayPicture({edge}, false), MovieError);
    // 10000 twips of headroom leaves room for the 2800 twips, half of the 280-pixel frame, added
    // on each side of the centre.
    const auto inside = MarkerMovie(1, SwfRect{INT32_MAX / 2 - 10000, INT32_MAX / 2 - 10000, 0, 3000});
    SwfMovie merged;
    MovieComposer::ReadMovie(MovieComposer::ComposeDayPicture({inside}, false), merged);
    EXPECT_EQ(merged.header.frame.xMax - merged.header.frame.xMin, 280 * 20);
}

class ComposedPictureTest : public DataRootTest {};

TEST_F(ComposedPictureTest, CharacterPictureUsesTheBodyAndSelectedParts)
{
    auto body = MakeRecord(1, 9, 100, 100, {1, 2});
    auto glasses = MakeRecord(70, 0, 400, 400, {1});
    glasses.parts[0].extraImages = {7099};
    Install({body, glasses});
    CFNKCharacter character;
    auto outfit = std::make_unique<CFNKOutfit>();
    outfit->AddItem(GetItem(70));
    character.SetOutfit(std::move(outfit));
    std::ostringstream none;
    try {
        // The outfit holds only the glasses, so there is no body and writing must throw an error
        // that names a file.
        character.WritePicture(none);
        FAIL() << "composed without a body";
    } catch (const generic_exception& e) {
        EXPECT_FALSE(e.File().empty());
    }

    character.PutOn(GetItem(1));
    std::ostringstream out;
    character.WritePicture(out);
    const std::string bytes = out.str();
    SwfMovie movie;
    // The stream's chars are viewed as unsigned bytes in place so ReadMovie can take them as a
    // span.
    MovieComposer::ReadMovie(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), movie);
    // The frame is 186 by 330 pixels, centred on x = 1000 and starting at the top, y = 0.
    EXPECT_EQ(movie.header.frame, (SwfRect{1000 - 1860, 1000 + 1860, 0, 6600}));
    // Marker tags: glasses part 1 main (7002 & 0xFF), its extra, then the body part 1 (102).
    std::vector<uint8_t> markers;
    for (const auto& tag : Tags(movie))
        if (tag.code == 26)
            markers.push_back(tag.body[0]);
    EXPECT_EQ(markers, (std::vector<uint8_t>{7002 & 0xFF, 7099 & 0xFF, 102}));

    // The image service's variant takes every image as a layer, body first.
    SwfMovie day;
    MovieComposer::ReadMovie(MovieComposer::ComposeDayPicture(character.GetOutfit(), false), day);
    markers.clear();
    for (const auto& tag : Tags(day))
        if (tag.code == 26)
            markers.push_back(tag.body[0]);
    EXPECT_EQ(markers, (std::vector<uint8_t>{102, 7002 & 0xFF, 7099 & 0xFF}));
}

} // namespace
