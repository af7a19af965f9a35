#include "SwfReader.h"

#include "ByteReader.h"
#include "SwfBitReader.h"
#include "SwfConstants.h"
#include "SwfParseError.h"

#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace fnk::swf {

namespace {

/// Inflates the zlib stream after the 8-byte header. Stops at the declared
/// length (what lies beyond it is not part of the movie), at the bound, or
/// at a damaged stream, keeping what came out before (players show what
/// they can of a cut file).
std::vector<uint8_t> Inflate(std::span<const uint8_t> in, size_t expected)
{
    std::vector<uint8_t> out;
    const size_t limit = expected > 0 ? std::min(expected, kMaxInflatedSize) : kMaxInflatedSize;
    out.reserve(std::min<size_t>(expected, 16u * 1024u * 1024u));
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw SwfParseError("zlib could not start", kHeaderSize);
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), 0xFFFFFFFFu));
    uint8_t chunk[65536];
    while (out.size() < limit) {
        const size_t want = std::min<size_t>(sizeof chunk, limit - out.size());
        zs.next_out = chunk;
        zs.avail_out = static_cast<uInt>(want);
        int rc = inflate(&zs, Z_NO_FLUSH);
        const size_t got = want - zs.avail_out;
        out.insert(out.end(), chunk, chunk + got);
        if (rc != Z_OK || (got == 0 && zs.avail_in == 0))
            break;
    }
    inflateEnd(&zs);
    if (out.empty())
        throw SwfParseError("compressed body does not inflate", kHeaderSize);
    return out;
}

/// Decodes the LZMA body of a ZWS file: after the 8-byte header come the
/// compressed length (4 bytes), the 5 LZMA property bytes and the raw
/// stream. Bounded like Inflate, by the declared length and the 64 MiB
/// bound, and by the decoder's memory for its dictionary.
std::vector<uint8_t> DecodeLzma(std::span<const uint8_t> file, size_t expected)
{
    constexpr size_t kPropsOffset = 12, kStreamOffset = 17;
    constexpr uint64_t kMaxDecoderMemory = 256u * 1024u * 1024u;
    if (file.size() < kStreamOffset)
        throw SwfParseError("LZMA header cut short", file.size());
    const size_t limit = expected > 0 ? std::min(expected, kMaxInflatedSize) : kMaxInflatedSize;
    // The .lzma ("alone") form: properties, then the 64-bit uncompressed size.
    std::vector<uint8_t> head(file.begin() + kPropsOffset, file.begin() + kStreamOffset);
    const uint64_t size = expected > 0 ? expected : UINT64_MAX;
    for (int i = 0; i < 8; ++i)
        head.push_back(static_cast<uint8_t>(size >> (8 * i)));
    lzma_stream zs = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&zs, kMaxDecoderMemory) != LZMA_OK)
        throw SwfParseError("LZMA decoder could not start", kHeaderSize);
    std::vector<uint8_t> out;
    out.reserve(std::min<size_t>(limit, 16u * 1024u * 1024u));
    uint8_t chunk[65536];
    lzma_ret rc = LZMA_OK;
    auto feed = [&](std::span<const uint8_t> in) {
        zs.next_in = in.data();
        zs.avail_in = in.size();
        while (rc == LZMA_OK && out.size() < limit && (zs.avail_in > 0 || in.empty())) {
            const size_t want = std::min<size_t>(sizeof chunk, limit - out.size());
            zs.next_out = chunk;
            zs.avail_out = want;
            rc = lzma_code(&zs, in.empty() ? LZMA_FINISH : LZMA_RUN);
            const size_t got = want - zs.avail_out;
            out.insert(out.end(), chunk, chunk + got);
            if (got == 0 && zs.avail_in == 0)
                break;
        }
    };
    feed(head);
    feed(file.subspan(kStreamOffset));
    feed({});
    lzma_end(&zs);
    if (out.empty())
        throw SwfParseError(rc == LZMA_MEMLIMIT_ERROR ? "LZMA dictionary exceeds the memory bound"
                                                      : "LZMA body does not decode",
                            kHeaderSize);
    return out;
}

} // namespace

bool SwfReader::ReadTags(std::span<const uint8_t> data, size_t offset, size_t end, std::vector<SwfTag>& tags)
{
    end = std::min(end, data.size());
    if (offset > end)
        return false;
    ByteReader r(data.subspan(0, end));
    r.Seek(offset);
    while (r.Ok() && !r.AtEnd()) {
        if (tags.size() >= kMaxTagCount)
            return false;
        SwfTag t;
        t.headerOffset = r.Offset();
        uint16_t word = r.U16LE();
        uint32_t len = word & 0x3F;
        if (len == 0x3F)
            len = r.U32LE();
        if (!r.Ok())
            return false;
        t.code = static_cast<uint16_t>(word >> 6);
        t.bodyOffset = r.Offset();
        if (!r.Has(len)) {
            // A body that runs past the end: keep the tag cut to what is there
            // only when it is the last one, then report the damage.
            return false;
        }
        t.bodyLength = len;
        r.Skip(len);
        if (t.code == uint16_t(TagCode::End))
            return true;
        tags.push_back(t);
    }
    // Ran out of bytes without an End tag: usable, but cut.
    return false;
}

SwfMovie SwfReader::Read(std::span<const uint8_t> file)
{
    if (file.size() < kHeaderSize)
        throw SwfParseError("file shorter than the SWF header", file.size());
    SwfHeader h;
    std::memcpy(h.signature, file.data(), 3);
    h.signature[3] = 0;
    const bool fws = std::memcmp(file.data(), "FWS", 3) == 0;
    const bool cws = std::memcmp(file.data(), "CWS", 3) == 0;
    const bool zws = std::memcmp(file.data(), "ZWS", 3) == 0;
    if (!fws && !cws && !zws)
        throw SwfParseError("not an SWF file (signature is not FWS, CWS or ZWS)", 0);
    h.version = file[3];
    h.declaredLength = static_cast<uint32_t>(file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24);

    std::vector<uint8_t> data;
    if (fws) {
        data.assign(file.begin(), file.end());
    } else {
        if (h.declaredLength > kMaxInflatedSize)
            throw SwfParseError("declared length " + std::to_string(h.declaredLength) +
                                    " exceeds the 64 MiB bound", 4);
        size_t expected = h.declaredLength > kHeaderSize ? h.declaredLength - kHeaderSize : 0;
        std::vector<uint8_t> body = zws ? DecodeLzma(file, expected) : Inflate(file.subspan(kHeaderSize), expected);
        data.reserve(body.size() + kHeaderSize);
        data.assign(file.begin(), file.begin() + kHeaderSize);
        data.insert(data.end(), body.begin(), body.end());
    }
    // A declared length shorter than the data bounds the movie, as players do.
    if (h.declaredLength >= kHeaderSize && h.declaredLength < data.size())
        data.resize(h.declaredLength);

    ByteReader r(data);
    r.Seek(kHeaderSize);
    SwfBitReader bits(r);
    h.frame = bits.ReadRect();
    uint16_t rate = r.U16LE();
    h.frameRate = rate / 256.0;
    h.frameCount = r.U16LE();
    if (!r.Ok())
        throw SwfParseError("header cut short", r.FailOffset());
    size_t tagStart = r.Offset();
    std::vector<SwfTag> tags;
    bool complete = ReadTags(data, tagStart, data.size(), tags);
    return SwfMovie(h, std::move(data), std::move(tags), !complete);
}

} // namespace fnk::swf
