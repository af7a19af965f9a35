#pragma once
// A read SWF file: the header and every tag of the main timeline as a
// record (code and where its body lies in the uncompressed bytes). Tags the
// engine does not know are kept here and skipped by later stages. The
// header and tag records are the container library's (swf/SwfContainer.h).

#include "SwfTypes.h"
#include "swf/SwfContainer.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fnk::swf {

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
