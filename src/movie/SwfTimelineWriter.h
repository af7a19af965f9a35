#pragma once
// Control tags of one timeline (the movie's own or a sprite's): placing,
// moving and removing objects, frames, labels and actions.

#include "SwfFilters.h"
#include "SwfTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fnk::swf {

/// One PlaceObject2: a new object at `depth` when characterId is non-zero,
/// otherwise a change to the object already there.
struct Placement {
    uint16_t depth = 1;
    uint16_t characterId = 0;
    std::optional<Matrix> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<uint16_t> ratio;
    std::string name;
    std::optional<uint16_t> clipDepth;  ///< masks depths above this one up to clipDepth
    /// Either makes the placement a PlaceObject3.
    std::optional<uint8_t> blendMode;
    std::vector<SwfFilter> filters;
};

class SwfTimelineWriter {
public:
    void Place(const Placement& p);
    /// Places a character with only a translation (twips).
    void Place(uint16_t depth, uint16_t characterId, double x = 0, double y = 0);
    void Remove(uint16_t depth);
    void ShowFrame();
    void FrameLabel(const std::string& label);
    void DoAction(const std::vector<uint8_t>& actionBytes);
    /// One packet of a video stream (VideoFrame).
    void VideoFrame(uint16_t streamId, uint16_t frame, const std::vector<uint8_t>& packet);
    /// Any tag, written as it is (for tests of tags the reader must skip).
    void RawTag(uint16_t code, const std::vector<uint8_t>& body);

    /// Frames shown so far.
    uint16_t FrameCount() const { return m_frames; }
    /// The tags with their headers, without the closing End tag.
    const std::vector<uint8_t>& TagBytes() const { return m_tags; }

    /// Appends one tag with its header to out (long form when asked or needed).
    static void AppendTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body,
                          bool longForm = false);

private:
    std::vector<uint8_t> m_tags;
    uint16_t m_frames = 0;
};

} // namespace fnk::swf
