#pragma once
// A read SWF file: the header and every tag of the main timeline as a
// record (code and where its body lies in the uncompressed bytes). Tags the
// engine does not know are kept here and skipped by later stages.

#include "SwfTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fnk::swf {

struct SwfTag {
    uint16_t code = 0;
    size_t headerOffset = 0;  ///< offset of the tag header in Data()
    size_t bodyOffset = 0;
    size_t bodyLength = 0;
};

struct SwfHeader {
    char signature[4] = {'F', 'W', 'S', 0};
    uint8_t version = 0;
    uint32_t declaredLength = 0;  ///< file length the header claims
    Rect frame;                   ///< twips
    double frameRate = 0;         ///< frames per second (8.8 fixed)
    uint16_t frameCount = 0;
    bool Compressed() const { return signature[0] == 'C' || signature[0] == 'Z'; }
};

class SwfMovie {
public:
    SwfMovie() = default;
    SwfMovie(SwfHeader header, std::vector<uint8_t> data, std::vector<SwfTag> tags, bool truncated)
        : m_header(header), m_data(std::move(data)), m_tags(std::move(tags)), m_truncated(truncated) {}

    const SwfHeader& Header() const { return m_header; }
    /// The whole file as uncompressed bytes (header included).
    const std::vector<uint8_t>& Data() const { return m_data; }
    const std::vector<SwfTag>& Tags() const { return m_tags; }
    std::span<const uint8_t> Body(const SwfTag& tag) const
    {
        return std::span<const uint8_t>(m_data).subspan(tag.bodyOffset, tag.bodyLength);
    }
    /// True when the tag list ended early (a tag running past the end, or
    /// the file cut short before an End tag).
    bool Truncated() const { return m_truncated; }

private:
    SwfHeader m_header;
    std::vector<uint8_t> m_data;
    std::vector<SwfTag> m_tags;
    bool m_truncated = false;
};

} // namespace fnk::swf
