#pragma once
// zlib inflation with a bound on what comes out: the one inflate loop of
// compressed movie bodies and compressed bitmap data.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fnk::swf {

/// Why inflation stopped.
enum class InflateEnd {
    StreamEnd,    ///< the stream's own end
    Limit,        ///< the output reached the bound (more may follow)
    InputEnded,   ///< the input ran out before the stream ended
    Damaged,      ///< zlib found the data invalid
};

struct Inflated {
    std::vector<uint8_t> bytes;   ///< what came out before the stop
    InflateEnd end = InflateEnd::Damaged;
};

/// Inflates a zlib stream, never producing more than `limit` bytes. The
/// output starts at `initial` bytes (capped by limit) and doubles as needed,
/// so a caller that knows the size allocates once.
Inflated InflateBounded(std::span<const uint8_t> in, size_t limit, size_t initial = 64u * 1024u);

} // namespace fnk::swf
