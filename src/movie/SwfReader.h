#pragma once
// Reads an SWF file into a movie through the container library
// (swf/SwfContainer.h): the signature ("FWS", or "CWS" whose body is
// inflated with a 64 MiB bound), the header and the tag list.

#include "SwfMovie.h"

#include <cstdint>
#include <span>
#include <vector>

namespace fnk::swf {

class SwfReader {
public:
    /// Reads a whole file. Throws SwfParseError when the signature, header
    /// or compressed body is unusable; a tag list cut short is kept as far as
    /// it goes and marked truncated.
    static SwfMovie Read(std::span<const uint8_t> file);

    /// Splits a tag list (the main timeline's, or a sprite's control tags)
    /// starting at `offset` of `data` and ending at `end`. Returns false when
    /// it stopped early at a damaged tag.
    static bool ReadTags(std::span<const uint8_t> data, size_t offset, size_t end, std::vector<SwfTag>& tags);
};

} // namespace fnk::swf
