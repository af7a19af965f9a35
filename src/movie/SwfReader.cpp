#include "SwfReader.h"

#include "swf/SwfContainer.h"

namespace fnk::swf {

bool SwfReader::ReadTags(std::span<const uint8_t> data, size_t offset, size_t end, std::vector<SwfTag>& tags)
{
    return WalkTags(data, offset, end, tags) == TagWalkEnd::EndTag;
}

SwfMovie SwfReader::Read(std::span<const uint8_t> file)
{
    // Lenient: a compressed body cut short or damaged keeps what inflated
    // before the damage, as players show what they can of a cut file.
    SwfContainer c = ReadContainer(file);
    std::vector<SwfTag> tags;
    const bool complete = ReadTags(c.data, c.tagsOffset, c.data.size(), tags);
    return SwfMovie(c.header, std::move(c.data), std::move(tags), !complete);
}

} // namespace fnk::swf
