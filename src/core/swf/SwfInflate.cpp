/*
 * Runs a zlib inflate loop into a vector that grows but never exceeds the caller's limit. It
 * reports why it stopped, so callers can tell a complete stream from a cut or broken one.
 */
#include "swf/SwfInflate.h"

#include <zlib.h>

#include <algorithm>

namespace fnk::swf {

Inflated InflateBounded(std::span<const uint8_t> in, size_t limit, size_t initial)
{
    Inflated result;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return result;
    // zlib counts input in 32-bit units: feed a longer input in pieces.
    constexpr size_t kPiece = size_t(1) << 30;
    const uint8_t* next = in.data();
    size_t left = in.size();
    std::vector<uint8_t>& out = result.bytes;
    // At least one byte is allocated, so the first pass has output room even when initial is 0.
    out.resize(std::min(limit, std::max<size_t>(initial, 1)));
    size_t have = 0;
    for (;;) {
        if (have == limit) {
            result.end = InflateEnd::Limit;
            break;
        }
        if (have == out.size())
            out.resize(std::min(limit, std::max<size_t>(out.size() * 2, 4096)));
        if (zs.avail_in == 0 && left > 0) {
            const size_t piece = std::min(left, kPiece);
            zs.next_in = const_cast<Bytef*>(next);
            zs.avail_in = static_cast<uInt>(piece);
            next += piece;
            left -= piece;
        }
        const size_t room = std::min(out.size() - have, kPiece);
        zs.next_out = out.data() + have;
        zs.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        have += room - zs.avail_out;
        if (rc == Z_STREAM_END) {
            result.end = InflateEnd::StreamEnd;
            break;
        }
        // Z_BUF_ERROR, or Z_OK with all input consumed and output room left unfilled, means zlib
        // needs more input than exists, so the stream was cut short.
        if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_in == 0 && left == 0 && zs.avail_out != 0)) {
            result.end = InflateEnd::InputEnded;
            break;
        }
        if (rc != Z_OK) {
            result.end = InflateEnd::Damaged;
            break;
        }
    }
    inflateEnd(&zs);
    // Trims the doubled buffer back to the bytes actually produced.
    out.resize(have);
    return result;
}

} // namespace fnk::swf
