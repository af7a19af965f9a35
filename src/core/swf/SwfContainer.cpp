/*
 * Turns an SWF file's bytes into an uncompressed movie buffer and splits that buffer into tag
 * records. ReadContainer reads the signature, version and declared length. It then copies an FWS
 * body, or decodes a CWS body through InflateBounded or a ZWS body through liblzma; each path
 * leaves the file's 8 header bytes at the front, so offsets match those of an uncompressed file.
 * Last, it reads the frame rectangle, rate and count and records where the tags start, the offset
 * callers pass to WalkTags.
 */
#include "swf/SwfContainer.h"

#include "ByteReader.h"
#include "swf/SwfBitReader.h"
#include "swf/SwfInflate.h"

#include <lzma.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace fnk::swf {

namespace {

// Inflates a CWS body that follows the 8 header bytes, bounded by the declared length, and puts
// the original header back in front of it.
std::vector<uint8_t> InflateBody(std::span<const uint8_t> file, uint32_t declared, const ContainerRules& rules)
{
    if (declared > rules.maxSize)
        throw SwfParseError("compressed movie declares " + std::to_string(declared) + " bytes, over the bound of " +
                                std::to_string(rules.maxSize),
                            4);
    if (rules.strict && declared < kHeaderSize)
        throw SwfParseError("compressed movie declares an impossible length of " + std::to_string(declared) +
                                " bytes",
                            4);
    // Inflation stops at the declared length: what lies beyond it is not
    // part of the movie.
    const size_t expected = declared > kHeaderSize ? declared - kHeaderSize : 0;
    // With no usable declared length, the size bound minus the header is the limit; a declared
    // length of 1000 gives a limit of 992 body bytes.
    const size_t limit = expected > 0 ? expected : rules.maxSize - kHeaderSize;
    // The first allocation is capped at 16 MiB, so a large declared length makes the buffer grow
    // by doubling instead of being reserved all at once.
    Inflated body = InflateBounded(file.subspan(kHeaderSize), limit, std::min<size_t>(limit, 16u * 1024u * 1024u));
    const bool whole = body.end == InflateEnd::StreamEnd || body.end == InflateEnd::Limit;
    // Lenient mode keeps any nonempty partial body; an empty body is refused in either mode.
    if (body.bytes.empty() || (rules.strict && !whole))
        throw SwfParseError(body.end == InflateEnd::InputEnded ? "compressed body cut short"
                                                                : "compressed body does not inflate",
                            kHeaderSize + body.bytes.size());
    std::vector<uint8_t> data;
    data.reserve(kHeaderSize + body.bytes.size());
    data.assign(file.begin(), file.begin() + kHeaderSize);
    data.insert(data.end(), body.bytes.begin(), body.bytes.end());
    return data;
}

/// Decodes the LZMA body of a ZWS file: after the 8-byte header come the
/// compressed length (4 bytes), the 5 LZMA property bytes and the raw
/// stream. Bounded like a compressed body: by the declared length and the
/// size bound, and by the decoder's memory for its dictionary.
std::vector<uint8_t> LzmaBody(std::span<const uint8_t> file, uint32_t declared, const ContainerRules& rules)
{
    constexpr size_t kPropsOffset = 12, kStreamOffset = 17;
    constexpr uint64_t kMaxDecoderMemory = 256u * 1024u * 1024u;
    if (declared > rules.maxSize)
        throw SwfParseError("compressed movie declares " + std::to_string(declared) + " bytes, over the bound of " +
                                std::to_string(rules.maxSize),
                            4);
    if (file.size() < kStreamOffset)
        throw SwfParseError("LZMA header cut short", file.size());
    const size_t expected = declared > kHeaderSize ? declared - kHeaderSize : 0;
    const size_t limit = expected > 0 ? expected : rules.maxSize - kHeaderSize;
    // The ".lzma" form the decoder reads: properties, then the 64-bit size.
    std::vector<uint8_t> head(file.begin() + kPropsOffset, file.begin() + kStreamOffset);
    // An unknown size is written as all ones, which the .lzma format reads as size unknown, so the
    // decoder stops at the stream's end marker.
    const uint64_t size = expected > 0 ? expected : UINT64_MAX;
    for (int i = 0; i < 8; ++i)
        head.push_back(static_cast<uint8_t>(size >> (8 * i)));
    lzma_stream zs = LZMA_STREAM_INIT;
    // The memory limit bounds the dictionary that the property bytes can ask for; a larger
    // dictionary ends decoding with LZMA_MEMLIMIT_ERROR.
    if (lzma_alone_decoder(&zs, kMaxDecoderMemory) != LZMA_OK)
        throw SwfParseError("LZMA decoder could not start", kHeaderSize);
    std::vector<uint8_t> data(file.begin(), file.begin() + kHeaderSize);
    data.reserve(kHeaderSize + std::min<size_t>(limit, 16u * 1024u * 1024u));
    uint8_t chunk[65536];
    lzma_ret rc = LZMA_OK;
    auto feed = [&](std::span<const uint8_t> in, lzma_action action) {
        zs.next_in = in.data();
        zs.avail_in = in.size();
        // Each pass asks for at most 64 KiB and never more than the bytes still allowed under
        // limit, so output stops exactly at the bound.
        while (rc == LZMA_OK && data.size() - kHeaderSize < limit) {
            const size_t want = std::min<size_t>(sizeof chunk, limit - (data.size() - kHeaderSize));
            zs.next_out = chunk;
            zs.avail_out = want;
            rc = lzma_code(&zs, action);
            const size_t got = want - zs.avail_out;
            data.insert(data.end(), chunk, chunk + got);
            // No output and no input left means this feed's input is used up; the next feed call
            // supplies more.
            if (got == 0 && zs.avail_in == 0)
                break;
        }
    };
    feed(head, LZMA_RUN);
    feed(file.subspan(kStreamOffset), LZMA_RUN);
    feed({}, LZMA_FINISH);
    lzma_end(&zs);
    const bool whole = rc == LZMA_STREAM_END || data.size() - kHeaderSize >= limit;
    if (data.size() == kHeaderSize || (rules.strict && !whole))
        throw SwfParseError(rc == LZMA_MEMLIMIT_ERROR ? "LZMA dictionary exceeds the memory bound"
                                                      : "LZMA body does not decode",
                            kHeaderSize);
    return data;
}

} // namespace

SwfContainer ReadContainer(std::span<const uint8_t> file, const ContainerRules& rules)
{
    if (file.size() < kHeaderSize)
        throw SwfParseError("file of " + std::to_string(file.size()) + " bytes is shorter than the SWF header",
                            file.size());
    SwfContainer c;
    SwfHeader& h = c.header;
    std::memcpy(h.signature, file.data(), 3);
    h.signature[3] = 0;
    const bool fws = std::memcmp(file.data(), "FWS", 3) == 0;
    const bool cws = std::memcmp(file.data(), "CWS", 3) == 0;
    const bool zws = std::memcmp(file.data(), "ZWS", 3) == 0;
    if (!fws && !cws && !zws)
        throw SwfParseError("not an SWF file (signature is not FWS, CWS or ZWS)", 0);
    h.version = file[3];
    h.declaredLength = ByteReader(file.subspan(4, 4)).U32LE();

    if (fws) {
        // A declared length shorter than the file bounds the movie, as
        // players do.
        const size_t size = h.declaredLength >= kHeaderSize ? std::min<size_t>(h.declaredLength, file.size())
                                                            : file.size();
        if (size > rules.maxSize)
            throw SwfParseError("movie of " + std::to_string(size) + " bytes is over the bound of " +
                                    std::to_string(rules.maxSize),
                                0);
        c.data.assign(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    } else if (zws) {
        c.data = LzmaBody(file, h.declaredLength, rules);
    } else {
        c.data = InflateBody(file, h.declaredLength, rules);
    }

    ByteReader r(c.data);
    r.Seek(kHeaderSize);
    BitReader bits(r);
    h.frame = bits.ReadRect();
    h.frameRateFixed = r.U16LE();
    // The stored value is 8.8 fixed point, so 0x1800 (6144) gives 24 frames per second.
    h.frameRate = h.frameRateFixed / 256.0;
    h.frameCount = r.U16LE();
    if (!r.Ok())
        throw SwfParseError("header cut short", r.FailOffset());
    c.tagsOffset = r.Offset();
    return c;
}

TagWalkEnd WalkTags(std::span<const uint8_t> data, size_t offset, size_t end, std::vector<SwfTag>& tags,
                    SwfTag* endTag)
{
    end = std::min(end, data.size());
    if (offset > end)
        return TagWalkEnd::Damaged;
    ByteReader r(data.subspan(0, end));
    r.Seek(offset);
    while (!r.AtEnd()) {
        if (tags.size() >= kMaxTagCount)
            return TagWalkEnd::TooManyTags;
        SwfTag t;
        t.headerOffset = r.Offset();
        const uint16_t word = r.U16LE();
        // The low 6 bits give the length and the high 10 bits the code; 0x3F means a 32-bit length
        // follows, so word 0x007F is code 1 with a long length.
        uint32_t length = word & 0x3F;
        if (length == 0x3F)
            length = r.U32LE();
        // Damaged covers both a header cut short (Ok is false) and a body longer than the bytes
        // left before end.
        if (!r.Ok() || !r.Has(length))
            return TagWalkEnd::Damaged;
        t.code = static_cast<uint16_t>(word >> 6);
        t.bodyOffset = r.Offset();
        t.bodyLength = length;
        r.Skip(length);
        // Code 0 is End; it is reported through endTag, never appended, and the walk stops there
        // even if bytes follow.
        if (t.code == 0) {
            if (endTag)
                *endTag = t;
            return TagWalkEnd::EndTag;
        }
        tags.push_back(t);
    }
    return TagWalkEnd::OutOfBytes;
}

} // namespace fnk::swf
