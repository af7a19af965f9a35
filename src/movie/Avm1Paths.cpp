#include "Avm1Paths.h"

#include "SwfPlayer.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace fnk::swf {

namespace {

/// Whether `segment` is a level name: "_level" or "_flash" (any case)
/// followed by a digit; its number is taken and whatever follows it up to
/// the next slash is ignored.
bool LevelNumber(std::string_view segment, int& level)
{
    auto startsWith = [&](std::string_view prefix) {
        if (segment.size() < prefix.size())
            return false;
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(segment[i])) != prefix[i])
                return false;
        return true;
    };
    if (!startsWith("_level") && !startsWith("_flash"))
        return false;
    size_t i = 6;
    if (i >= segment.size() || !std::isdigit(static_cast<unsigned char>(segment[i])))
        return false;
    level = 0;
    for (; i < segment.size() && std::isdigit(static_cast<unsigned char>(segment[i])); ++i)
        level = std::min(level * 10 + (segment[i] - '0'), 1 << 20);
    return true;
}

} // namespace

SwfTimelineInstance* ResolveSwf4Target(SwfPlayer& player, SwfTimelineInstance* from, std::string_view path)
{
    SwfTimelineInstance* cur = from;
    size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        cur = &player.RootInstance();
        i = 1;
    } else {
        const size_t end = path.find('/');
        int level = 0;
        if (LevelNumber(path.substr(0, end), level)) {
            // Only the movie's own level exists.
            if (level != 0)
                return nullptr;
            cur = &player.RootInstance();
            i = end == std::string_view::npos ? path.size() : end + 1;
        }
    }
    while (cur && i < path.size()) {
        const size_t end = path.find('/', i);
        const std::string_view part = path.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
        i = end == std::string_view::npos ? path.size() : end + 1;
        if (part.empty())
            return nullptr;  // "//": an empty step inside the path
        if (part == "..")
            cur = cur->Parent();
        else
            cur = player.ChildByName(*cur, std::string(part));
    }
    return cur;
}

} // namespace fnk::swf
