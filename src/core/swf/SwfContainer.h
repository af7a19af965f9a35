#pragma once
// The container of an SWF file, read the same way by the collection
// library's composer and by the movie engine: the signature ("FWS", or
// "CWS" whose body is zlib-compressed, or "ZWS" whose body is LZMA-compressed), the frame header and the list of
// tag records. What a tag holds is left to the reader of that tag.

#include "swf/SwfParseError.h"
#include "swf/SwfRect.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fnk::swf {

constexpr size_t kHeaderSize = 8;                           ///< signature, version, file length
constexpr size_t kMaxInflatedSize = 64u * 1024u * 1024u;    ///< uncompressed movie
constexpr size_t kMaxTagCount = 200000;                     ///< tags in one timeline

struct SwfHeader {
    char signature[4] = {'F', 'W', 'S', 0};
    uint8_t version = 0;
    uint32_t declaredLength = 0;  ///< file length the header claims
    Rect frame;                   ///< twips
    double frameRate = 0;         ///< frames per second (8.8 fixed)
    uint16_t frameRateFixed = 0;  ///< the frame rate as stored, 8.8 fixed point
    uint16_t frameCount = 0;
    bool Compressed() const { return signature[0] == 'C' || signature[0] == 'Z'; }
};

/// One tag record: its code and where its header and body lie.
struct SwfTag {
    uint16_t code = 0;
    size_t headerOffset = 0;  ///< offset of the tag header in the movie's bytes
    size_t bodyOffset = 0;
    size_t bodyLength = 0;
    /// The whole record (header and body) within the bytes it was read from.
    std::span<const uint8_t> Record(std::span<const uint8_t> data) const
    {
        return data.subspan(headerOffset, bodyOffset + bodyLength - headerOffset);
    }
};

/// How a container is accepted.
struct ContainerRules {
    /// Largest movie accepted once uncompressed; a compressed movie that
    /// declares more is refused before inflating.
    size_t maxSize = kMaxInflatedSize;
    /// Strict: a compressed movie must declare its length and its body must
    /// inflate without damage. Lenient: whatever inflates before damage or
    /// the end of the input is kept, as players show what they can of a
    /// cut file.
    bool strict = false;
};

/// A movie made readable: the uncompressed file (header included, cut to
/// the declared length when that is shorter) and its parsed header.
struct SwfContainer {
    SwfHeader header;
    std::vector<uint8_t> data;
    size_t tagsOffset = 0;   ///< first tag record in data
};

/// Reads the signature and header and uncompresses the body. Throws
/// SwfParseError for an unknown signature, a header cut short, a movie over
/// the size bound, or a compressed body that does not inflate.
SwfContainer ReadContainer(std::span<const uint8_t> file, const ContainerRules& rules = {});

/// How a tag walk ended.
enum class TagWalkEnd {
    EndTag,       ///< an End tag (not added to the list)
    OutOfBytes,   ///< the bytes ran out on a record boundary without an End tag
    Damaged,      ///< a record header or body runs past the end
    TooManyTags,  ///< kMaxTagCount records were read
};

/// Splits the tag records between `offset` and `end` of `data` (a main
/// timeline, or a sprite's control tags), appending them to `tags`. The End
/// tag that closes the list goes to *endTag when given.
TagWalkEnd WalkTags(std::span<const uint8_t> data, size_t offset, size_t end, std::vector<SwfTag>& tags,
                    SwfTag* endTag = nullptr);

} // namespace fnk::swf
