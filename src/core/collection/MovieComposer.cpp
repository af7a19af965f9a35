#include "collection/MovieComposer.h"

#include "ByteReader.h"
#include "ByteWriter.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCollection.h"
#include "collection/CFNKItemStore.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace fnk {

namespace {

constexpr size_t kSignatureSize = 8;   // signature, version, file length

class BitReader {
public:
    BitReader(std::span<const uint8_t> bytes, size_t offset) : m_bytes(bytes), m_bit(offset * 8) {}

    uint32_t Bits(unsigned n)
    {
        uint32_t v = 0;
        for (unsigned i = 0; i < n; ++i) {
            const size_t byte = m_bit / 8;
            if (byte >= m_bytes.size())
                throw MovieError("movie header truncated in the frame rectangle");
            v = (v << 1) | ((m_bytes[byte] >> (7 - m_bit % 8)) & 1u);
            ++m_bit;
        }
        return v;
    }

    int32_t SignedBits(unsigned n)
    {
        if (n == 0)
            return 0;
        const uint32_t v = Bits(n);
        if (n < 32 && (v & (1u << (n - 1))))
            return static_cast<int32_t>(v | ~((1u << n) - 1));
        return static_cast<int32_t>(v);
    }

    size_t ByteOffset() const { return (m_bit + 7) / 8; }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_bit;
};

unsigned SignedBitsNeeded(int32_t v)
{
    uint32_t magnitude = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    unsigned bits = 1;   // the sign
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// The uncompressed bytes of a movie. A compressed body is inflated up to
// the length its header declares, and never beyond kMaxMovieSize.
std::vector<uint8_t> Uncompressed(std::span<const uint8_t> bytes)
{
    if (bytes.size() < kSignatureSize)
        throw MovieError("movie of " + std::to_string(bytes.size()) + " bytes is too short");
    const uint32_t declared = ByteReader(bytes.subspan(4, 4)).U32LE();
    if (bytes[1] != 'W' || bytes[2] != 'S' || (bytes[0] != 'F' && bytes[0] != 'C'))
        throw MovieError("not an SWF movie (signature is neither FWS nor CWS)");
    if (bytes[0] == 'F') {
        // Trailing bytes past the declared length are not part of the movie.
        const size_t size = declared >= kSignatureSize ? std::min<size_t>(declared, bytes.size()) : bytes.size();
        if (size > MovieComposer::kMaxMovieSize)
            throw MovieError("movie larger than " + std::to_string(MovieComposer::kMaxMovieSize) + " bytes");
        return {bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size)};
    }
    if (declared < kSignatureSize || declared > MovieComposer::kMaxMovieSize)
        throw MovieError("compressed movie declares an impossible length of " + std::to_string(declared) + " bytes");
    std::vector<uint8_t> out(declared);
    std::memcpy(out.data(), bytes.data(), kSignatureSize);
    out[0] = 'F';
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        throw MovieError("cannot start inflating a compressed movie");
    z.next_in = const_cast<Bytef*>(bytes.data() + kSignatureSize);
    z.avail_in = static_cast<uInt>(bytes.size() - kSignatureSize);
    z.next_out = out.data() + kSignatureSize;
    z.avail_out = static_cast<uInt>(declared - kSignatureSize);
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = kSignatureSize + z.total_out;
    inflateEnd(&z);
    // Z_BUF_ERROR with the output full means the stream holds more than
    // the declared length; the declared part is the movie.
    if (rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_out == 0) && rc != Z_OK)
        throw MovieError("compressed movie does not inflate (zlib error " + std::to_string(rc) + ")");
    out.resize(produced);
    return out;
}

SwfHeader ParseHeader(std::span<const uint8_t> bytes, size_t& tagsOffset)
{
    SwfHeader h;
    h.version = bytes[3];
    h.fileLength = ByteReader(bytes.subspan(4, 4)).U32LE();
    BitReader bits(bytes, kSignatureSize);
    const unsigned n = bits.Bits(5);
    h.frame.xMin = bits.SignedBits(n);
    h.frame.xMax = bits.SignedBits(n);
    h.frame.yMin = bits.SignedBits(n);
    h.frame.yMax = bits.SignedBits(n);
    ByteReader in(bytes);
    in.Seek(bits.ByteOffset());
    h.frameRate = in.U16LE();
    h.frameCount = in.U16LE();
    if (!in.Ok())
        throw MovieError("movie header truncated after the frame rectangle");
    tagsOffset = in.Offset();
    return h;
}

SwfRect CenteredRect(const SwfRect& ref, int32_t width, int32_t height, bool alignBottom)
{
    const int64_t centre = (static_cast<int64_t>(ref.xMin) + ref.xMax) / 2;
    SwfRect r;
    r.xMin = static_cast<int32_t>(centre - width / 2);
    r.xMax = r.xMin + width;
    if (alignBottom) {
        r.yMax = ref.yMax;
        r.yMin = r.yMax - height;
    } else {
        r.yMin = ref.yMin;
        r.yMax = r.yMin + height;
    }
    return r;
}

} // namespace

void MovieComposer::ReadMovie(std::span<const uint8_t> bytes, SwfMovie& movie)
{
    movie.bytes = Uncompressed(bytes);
    movie.tags.clear();
    size_t offset = 0;
    movie.header = ParseHeader(movie.bytes, offset);
    ByteReader in(movie.bytes);
    in.Seek(offset);
    while (!in.AtEnd()) {
        const size_t start = in.Offset();
        const uint16_t codeAndLength = in.U16LE();
        uint32_t length = codeAndLength & 0x3F;
        if (length == 0x3F)
            length = in.U32LE();
        if (!in.Ok() || !in.Skip(length))
            throw MovieError("tag record at byte " + std::to_string(start) + " runs past the end of the movie");
        const uint16_t code = codeAndLength >> 6;
        movie.tags.push_back({code, std::span<const uint8_t>(movie.bytes).subspan(start, in.Offset() - start)});
        if (code == kTagEnd)
            break;
    }
}

SwfHeader MovieComposer::ReadHeader(std::span<const uint8_t> bytes)
{
    const auto plain = Uncompressed(bytes);
    size_t offset = 0;
    return ParseHeader(plain, offset);
}

void MovieComposer::WriteRect(std::vector<uint8_t>& out, const SwfRect& rect)
{
    unsigned n = 1;
    for (int32_t v : {rect.xMin, rect.xMax, rect.yMin, rect.yMax})
        n = std::max(n, SignedBitsNeeded(v));
    // The field width is 5 bits: a value needing 32 bits cannot be stored
    // (a frame placed on a source rectangle at the very edge of the range).
    if (n > 31)
        throw MovieError("frame rectangle out of the range a movie header can hold");
    uint64_t acc = 0;
    unsigned used = 0;
    auto put = [&](uint32_t value, unsigned bits) {
        for (unsigned i = bits; i-- > 0;) {
            acc = (acc << 1) | ((value >> i) & 1u);
            if (++used == 8) {
                out.push_back(static_cast<uint8_t>(acc));
                acc = 0;
                used = 0;
            }
        }
    };
    put(n, 5);
    for (int32_t v : {rect.xMin, rect.xMax, rect.yMin, rect.yMax})
        put(static_cast<uint32_t>(v), n);
    if (used)
        out.push_back(static_cast<uint8_t>(acc << (8 - used)));
}

std::vector<uint8_t> MovieComposer::Merge(std::span<const uint8_t> body,
                                          const std::vector<std::span<const uint8_t>>& layers, FrameLayout layout)
{
    const bool hasBody = !body.empty();
    if (!hasBody && layers.empty())
        throw MovieError("no movie to merge");

    SwfMovie bodyMovie;
    std::vector<SwfMovie> layerMovies(layers.size());
    if (hasBody)
        ReadMovie(body, bodyMovie);
    for (size_t i = 0; i < layers.size(); ++i)
        ReadMovie(layers[i], layerMovies[i]);

    // The body movie, or without one the first layer, gives the header.
    const SwfHeader& base = hasBody ? bodyMovie.header : layerMovies.front().header;
    int64_t frameCount = base.frameCount;
    std::vector<const SwfTag*> tags;
    for (size_t i = 0; i < layerMovies.size(); ++i) {
        if (hasBody || i > 0)
            frameCount += layerMovies[i].header.frameCount;
        for (const auto& tag : layerMovies[i].tags)
            tags.push_back(&tag);
    }
    if (hasBody)
        for (const auto& tag : bodyMovie.tags)
            tags.push_back(&tag);

    // Walking back from the end: every End goes, with the ShowFrame just
    // before it (one frame fewer), and every background colour goes.
    std::vector<bool> keep(tags.size(), true);
    bool afterDroppedEnd = false;
    for (size_t i = tags.size(); i-- > 0;) {
        const uint16_t code = tags[i]->code;
        if (code == kTagEnd) {
            keep[i] = false;
            afterDroppedEnd = true;
        } else if (code == kTagShowFrame && afterDroppedEnd) {
            keep[i] = false;
            --frameCount;
            afterDroppedEnd = false;
        } else {
            if (code == kTagSetBackgroundColor)
                keep[i] = false;
            afterDroppedEnd = false;
        }
    }
    frameCount += 1;
    frameCount = std::clamp<int64_t>(frameCount, 0, 0xFFFF);

    SwfRect frame;
    switch (layout) {
    case FrameLayout::CharacterPicture:
        frame = CenteredRect(base.frame, kCharacterWidth * kTwips, kCharacterHeight * kTwips, false);
        break;
    case FrameLayout::DayPicture:
    case FrameLayout::DayCloseUp:
        frame = CenteredRect(base.frame, kDayWidth * kTwips, kDayHeight * kTwips, true);
        if (layout == FrameLayout::DayCloseUp) {
            frame.xMin += kCloseUpLeft * kTwips;
            frame.yMin += kCloseUpTop * kTwips;
            frame.xMax = frame.xMin + kCloseUpWidth * kTwips;
            frame.yMax = frame.yMin + kCloseUpHeight * kTwips;
        }
        break;
    }

    std::vector<uint8_t> out{'F', 'W', 'S', base.version, 0, 0, 0, 0};
    WriteRect(out, frame);
    ByteWriter w;
    w.U16LE(base.frameRate);
    w.U16LE(static_cast<uint16_t>(frameCount));
    w.U16LE(static_cast<uint16_t>((kTagSetBackgroundColor << 6) | 3));
    w.U8(255);
    w.U8(255);
    w.U8(255);
    out.insert(out.end(), w.Data().begin(), w.Data().end());
    for (size_t i = 0; i < tags.size(); ++i)
        if (keep[i])
            out.insert(out.end(), tags[i]->record.begin(), tags[i]->record.end());
    out.push_back(static_cast<uint8_t>(kTagShowFrame << 6));
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    const auto length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

std::vector<uint8_t> MovieComposer::ComposeCharacterPicture(std::span<const uint8_t> body,
                                                            const std::vector<std::span<const uint8_t>>& layers)
{
    if (body.empty())
        throw MovieError("no body movie to compose on");
    return Merge(body, layers, FrameLayout::CharacterPicture);
}

std::vector<uint8_t> MovieComposer::ComposeDayPicture(const std::vector<std::span<const uint8_t>>& images,
                                                      bool closeUp)
{
    return Merge({}, images, closeUp ? FrameLayout::DayCloseUp : FrameLayout::DayPicture);
}

void MovieComposer::CollectImages(CFNKItemCollection& outfit, bool bodySeparate, std::vector<uint8_t>& body,
                                  std::vector<std::vector<uint8_t>>& layers)
{
    body.clear();
    layers.clear();
    for (CFNKItem* item : outfit.GetItems()) {
        const CFNKItemPart* part = item->GetSelectedPart();
        if (!part)
            continue;
        std::vector<const CFNKItemImage*> images;
        if (part->GetMainImage())
            images.push_back(part->GetMainImage());
        for (const auto& extra : part->ExtraImages())
            images.push_back(extra.get());
        for (const CFNKItemImage* image : images) {
            std::vector<uint8_t> data;
            if (!CFNKItemStore::ReadImageData(image->GetPath(), data))
                throw std::runtime_error("cannot read image file " + image->GetPath());
            if (bodySeparate && item->GetCategory() == 9)
                body = std::move(data);
            else
                layers.push_back(std::move(data));
        }
    }
}

std::vector<uint8_t> MovieComposer::ComposeDayPicture(CFNKItemCollection& outfit, bool closeUp)
{
    std::vector<uint8_t> unused;
    std::vector<std::vector<uint8_t>> images;
    CollectImages(outfit, false, unused, images);
    std::vector<std::span<const uint8_t>> views(images.begin(), images.end());
    return ComposeDayPicture(views, closeUp);
}

} // namespace fnk
