#pragma once
// The live state of timelines: each instance of a timeline (the movie's,
// a sprite's, or a button's static state) holds its display list by depth.

#include "SwfCharacters.h"
#include "SwfDrawing.h"
#include "SwfTextField.h"
#include "SwfTypes.h"

#include <cstdint>
#include <map>
#include <vector>
#include <memory>
#include <string>

namespace fnk::swf {

class SwfTimelineInstance;

class Avm1Object;

/// Depths of the timeline start at 1; depths given by script are offset by
/// this so that script depth 0 lies above every timeline depth below 16384.
constexpr int32_t kScriptDepthOffset = 16384;

struct SwfDisplayObject {
    uint16_t characterId = 0;
    int32_t depth = 0;
    Matrix matrix;
    ColorTransform colorTransform;
    uint16_t ratio = 0;
    uint16_t clipDepth = 0;  ///< non-zero: this object masks depths up to clipDepth
    std::string name;
    bool visible = true;
    uint8_t blendMode = 0;
    std::vector<SwfFilter> filters;
    /// Scale and rotation as script last set them (kept apart from the
    /// matrix so that reading them back gives what was set).
    bool hasScale = false;
    double xScale = 100, yScale = 100, rotation = 0;
    /// Placed by the timeline (false: made by script; the timeline leaves it alone).
    bool fromTimeline = true;
    /// The instance of a sprite or button character.
    std::shared_ptr<SwfTimelineInstance> instance;
    /// The playback of a video character, made when it is first drawn.
    mutable std::shared_ptr<VideoPlayback> video;
};

/// A bitmap a script attached to a clip (attachBitmap): drawn above the
/// clip's drawing, below its display list, in depth order. The pixels are
/// shared with the script's bitmap object, so later changes show.
struct SwfAttachedBitmap {
    int32_t depth = 0;
    std::shared_ptr<const QImage> image;
    bool smoothing = false;
};

class SwfTimelineInstance : public std::enable_shared_from_this<SwfTimelineInstance> {
public:
    SwfTimelineInstance(const Timeline* timeline, SwfTimelineInstance* parent, int nesting, std::shared_ptr<size_t> live)
        : m_timeline(timeline), m_parent(parent), m_nesting(nesting), m_live(std::move(live))
    {
        if (m_live)
            ++*m_live;
    }
    ~SwfTimelineInstance()
    {
        if (m_live)
            --*m_live;
    }
    SwfTimelineInstance(const SwfTimelineInstance&) = delete;
    SwfTimelineInstance& operator=(const SwfTimelineInstance&) = delete;

    /// The timeline played, or none for a button's static state.
    const Timeline* TimelineDef() const { return m_timeline; }
    SwfTimelineInstance* Parent() const { return m_parent; }
    int Nesting() const { return m_nesting; }
    int FrameCount() const { return m_timeline ? m_timeline->FrameCount() : 1; }

    int frame = -1;          ///< 0-based frame shown, -1 before the first
    bool playing = true;
    uint64_t createdTick = 0;
    std::map<int32_t, SwfDisplayObject> objects;  ///< by depth
    /// The script object of this clip (owned by the machine's heap).
    Avm1Object* script = nullptr;
    /// What the clip draws by script.
    SwfDrawing drawing;
    /// Bitmaps attached by script, by depth.
    std::vector<SwfAttachedBitmap> bitmaps;
    /// The clip set as this one's mask by script, if any.
    std::weak_ptr<SwfTimelineInstance> scriptMask;
    bool isScriptMask = false;
    /// Whether TextSnapshot reads this clip's static text. Duplicating a
    /// clip hands that over to the copy: the original reads none after.
    bool staticTextReadable = true;
    uint16_t characterId = 0;
    /// Clip event handlers from its placement: event flags and action bytes.
    std::vector<std::pair<uint32_t, ActionCommand>> clipActions;
    bool loaded = false;  ///< the load event has run
    /// The state of a text field (an instance of DefineEditText or made by
    /// createTextField); such an instance has no timeline and no children.
    std::shared_ptr<SwfTextField> textField;

private:
    const Timeline* m_timeline;
    SwfTimelineInstance* m_parent;
    int m_nesting;
    std::shared_ptr<size_t> m_live;
};

} // namespace fnk::swf
