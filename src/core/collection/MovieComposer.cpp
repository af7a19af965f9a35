/*
 * Merges SWF movies. Each movie is read through the strict container reader into an SwfMovie. All
 * tag records are gathered in order, layers first and then the body. Every End tag is dropped with
 * the ShowFrame just before it, along with every background colour. A fresh uncompressed header is
 * written with a layout-specific frame and a white background, and the movie is closed with one
 * ShowFrame and an End. CollectImages pulls image data out of an outfit for the day-picture
 * overload.
 */
#include "collection/MovieComposer.h"

#include "ByteWriter.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCollection.h"
#include "collection/CFNKItemStore.h"
#include "swf/SwfContainer.h"

#include <algorithm>
#include <cstring>

namespace fnk {

namespace {

unsigned SignedBitsNeeded(int32_t v)
{
    // For a negative value, ~v gives the magnitude minus one. So 5 needs 4 bits (101 plus a sign
    // bit), -8 needs 4 (~(-8) = 7), and 0 and -1 need 1.
    uint32_t magnitude = v < 0 ? ~static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    unsigned bits = 1;   // the sign
    while (magnitude) {
        ++bits;
        magnitude >>= 1;
    }
    return bits;
}

// Composed movies come from the collection's own files: a compressed one
// must declare its length and inflate whole, within kMaxMovieSize.
swf::SwfContainer ReadContainer(std::span<const uint8_t> bytes)
{
    swf::ContainerRules rules;
    rules.maxSize = MovieComposer::kMaxMovieSize;
    rules.strict = true;
    try {
        return swf::ReadContainer(bytes, rules);
    } catch (const swf::SwfParseError& e) {
        // Parse errors are rethrown as MovieError, so callers catch a single type.
        throw MovieError(std::string("movie cannot be merged: ") + e.what());
    }
}

SwfHeader HeaderOf(const swf::SwfHeader& h)
{
    SwfHeader out;
    out.version = h.version;
    out.fileLength = h.declaredLength;
    out.frame = {h.frame.xMin, h.frame.xMax, h.frame.yMin, h.frame.yMax};
    out.frameRate = h.frameRateFixed;
    out.frameCount = h.frameCount;
    return out;
}

SwfRect CenteredRect(const SwfRect& ref, int32_t width, int32_t height, bool alignBottom)
{
    // The centre is taken in 64 bits so that xMin + xMax cannot overflow. With a source frame of
    // 0..11000 and width 3720, xMin is 3640 and xMax is 7360.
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
    swf::SwfContainer c = ReadContainer(bytes);
    // The tag spans made below point into movie.bytes, so they are taken only after this move.
    movie.bytes = std::move(c.data);
    movie.header = HeaderOf(c.header);
    movie.tags.clear();
    std::vector<swf::SwfTag> tags;
    swf::SwfTag endTag;
    const swf::TagWalkEnd end = swf::WalkTags(movie.bytes, c.tagsOffset, movie.bytes.size(), tags, &endTag);
    if (end == swf::TagWalkEnd::Damaged || end == swf::TagWalkEnd::TooManyTags) {
        // The reported offset is the first byte after the last good tag, or the start of the tags
        // when none was read.
        const size_t at = tags.empty() ? c.tagsOffset : tags.back().bodyOffset + tags.back().bodyLength;
        throw MovieError("tag record at byte " + std::to_string(at) +
                         (end == swf::TagWalkEnd::Damaged ? " runs past the end of the movie"
                                                          : " is past the bound on tags"));
    }
    const std::span<const uint8_t> data(movie.bytes);
    for (const auto& t : tags)
        movie.tags.push_back({t.code, t.Record(data)});
    // The End tag is kept in the list: merging drops it with the ShowFrame
    // just before it.
    if (end == swf::TagWalkEnd::EndTag)
        movie.tags.push_back({kTagEnd, endTag.Record(data)});
}

SwfHeader MovieComposer::ReadHeader(std::span<const uint8_t> bytes)
{
    return HeaderOf(ReadContainer(bytes).header);
}

void MovieComposer::WriteRect(std::vector<uint8_t>& out, const SwfRect& rect)
{
    // The field width is at least 1 bit, even when all four values are 0.
    unsigned n = 1;
    for (int32_t v : {rect.xMin, rect.xMax, rect.yMin, rect.yMax})
        n = std::max(n, SignedBitsNeeded(v));
    // The field width is 5 bits: a value needing 32 bits cannot be stored
    // (a frame placed on a source rectangle at the very edge of the range).
    if (n > 31)
        throw MovieError("frame rectangle out of the range a movie header can hold");
    // Bits are packed most significant first, and each full byte is flushed as it fills.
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
    // This writes a 5-bit width, then four fields of n low bits each. For 0, 3720, 0, 6600: 6600
    // needs 14 bits, so 5 + 4 * 14 = 61 bits fill 8 bytes, with 3 padding bits.
    put(n, 5);
    for (int32_t v : {rect.xMin, rect.xMax, rect.yMin, rect.yMax})
        put(static_cast<uint32_t>(v), n);
    // The last partial byte is padded with zero bits on the right.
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
    // Sized once and never resized, so the tag pointers collected below stay valid.
    std::vector<SwfMovie> layerMovies(layers.size());
    if (hasBody)
        ReadMovie(body, bodyMovie);
    for (size_t i = 0; i < layers.size(); ++i)
        ReadMovie(layers[i], layerMovies[i]);

    // The body movie, or without one the first layer, gives the header.
    const SwfHeader& base = hasBody ? bodyMovie.header : layerMovies.front().header;
    // Without a body the first layer is the base, so its frame count is not added a second time.
    int64_t frameCount = base.frameCount;
    std::vector<const SwfTag*> tags;
    for (size_t i = 0; i < layerMovies.size(); ++i) {
        if (hasBody || i > 0)
            frameCount += layerMovies[i].header.frameCount;
        for (const auto& tag : layerMovies[i].tags)
            tags.push_back(&tag);
    }
    // Body tags follow all layer tags.
    if (hasBody)
        for (const auto& tag : bodyMovie.tags)
            tags.push_back(&tag);

    // Walking back from the end: every End goes, with the ShowFrame just
    // before it (one frame fewer), and every background colour goes.
    std::vector<bool> keep(tags.size(), true);
    bool afterDroppedEnd = false;
    // Two one-frame movies that each end in ShowFrame and End lose both pairs: 1 + 1 - 2 = 0
    // frames, then 1 after the closing ShowFrame is counted.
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
    // This counts the ShowFrame appended at the end, then clamps to the 16-bit header field.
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
        // The close-up rectangle is offset from the day canvas's top-left corner.
        if (layout == FrameLayout::DayCloseUp) {
            frame.xMin += kCloseUpLeft * kTwips;
            frame.yMin += kCloseUpTop * kTwips;
            frame.xMax = frame.xMin + kCloseUpWidth * kTwips;
            frame.yMax = frame.yMin + kCloseUpHeight * kTwips;
        }
        break;
    }

    // The four length bytes are zero here and are patched once the size is known.
    std::vector<uint8_t> out{'F', 'W', 'S', base.version, 0, 0, 0, 0};
    WriteRect(out, frame);
    ByteWriter w;
    w.U16LE(base.frameRate);
    w.U16LE(static_cast<uint16_t>(frameCount));
    // The tag header is code << 6 with length 3, stored as 43 02, followed by RGB 255, 255, 255.
    w.U16LE(static_cast<uint16_t>((kTagSetBackgroundColor << 6) | 3));
    w.U8(255);
    w.U8(255);
    w.U8(255);
    out.insert(out.end(), w.Data().begin(), w.Data().end());
    for (size_t i = 0; i < tags.size(); ++i)
        if (keep[i])
            out.insert(out.end(), tags[i]->record.begin(), tags[i]->record.end());
    // ShowFrame (40 00), then End (00 00).
    out.push_back(static_cast<uint8_t>(kTagShowFrame << 6));
    out.push_back(0);
    out.push_back(0);
    out.push_back(0);
    // The header length is the whole uncompressed size, written little-endian at offsets 4 to 7.
    const auto length = static_cast<uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[4 + static_cast<size_t>(i)] = static_cast<uint8_t>(length >> (8 * i));
    return out;
}

std::vector<uint8_t> MovieComposer::ComposeCharacterPicture(std::span<const uint8_t> body,
                                                            const std::vector<std::span<const uint8_t>>& layers)
{
    // Checked here because Merge would otherwise silently take the first layer's header.
    if (body.empty())
        throw MovieError("no body movie to compose on");
    return Merge(body, layers, FrameLayout::CharacterPicture);
}

std::vector<uint8_t> MovieComposer::ComposeDayPicture(const std::vector<std::span<const uint8_t>>& images,
                                                      bool closeUp)
{
    // An empty body makes the first image supply the header and the frame.
    return Merge({}, images, closeUp ? FrameLayout::DayCloseUp : FrameLayout::DayPicture);
}

void MovieComposer::CollectImages(CFNKItemCollection& outfit, bool bodySeparate, std::vector<uint8_t>& body,
                                  std::vector<std::vector<uint8_t>>& layers)
{
    body.clear();
    layers.clear();
    for (CFNKItem* item : outfit.GetItems()) {
        const CFNKItemPart* part = item->GetSelectedPart();
        // Items without a selected part add no image.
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
            // A later category-9 image replaces an earlier one.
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
    // With bodySeparate false, every image goes to images and unused stays empty.
    CollectImages(outfit, false, unused, images);
    // The spans point into images, which outlives the call.
    std::vector<std::span<const uint8_t>> views(images.begin(), images.end());
    return ComposeDayPicture(views, closeUp);
}

} // namespace fnk
