#pragma once
// Target paths of SWF 4 movies: slash paths only. A path starts at the
// current timeline, or at the root after a leading slash or a level name
// ("_level0", "_flash0") as its first segment; each further segment names a
// child, ".." the parent. Dots and colons are ordinary characters of a
// segment, "_root", "this" and level names later in the path are plain child
// names, and an empty segment before another slash ends the walk.

#include <string_view>

namespace fnk::swf {

class SwfPlayer;
class SwfTimelineInstance;

/// The timeline `path` names from `from` by the rules above, or null.
SwfTimelineInstance* ResolveSwf4Target(SwfPlayer& player, SwfTimelineInstance* from, std::string_view path);

} // namespace fnk::swf
