#pragma once
// Turns sketches into the small SWF movies that items carry as images.
//
// The composer copies tags of the body and of every worn item into one
// movie without renumbering anything, so the movies must not collide:
// every shape is placed at a depth that encodes its layer (the slot number
// times ten plus a small index) and the shape's character id is made equal
// to that depth. Two movies shown together therefore never share a depth or
// a character id, because worn items never share a slot.

#include "Sketch.h"

#include <cstdint>
#include <vector>

namespace content {

/// One shape of a movie and the depth it is placed at.
struct Layer {
    uint16_t depth = 1;
    Sketch sketch;
};

/// The depth of a shape on a slot's layer (index 0..9).
inline constexpr uint16_t SlotDepth(int slot, int index = 0)
{
    return static_cast<uint16_t>(slot * 10 + index);
}

class ItemMovie {
public:
    /// A movie framed on the 186 x 330 figure frame; empty sketches are left out.
    static std::vector<uint8_t> Figure(const std::vector<Layer>& layers);
    /// The thumbnail source: the same shapes on a white background, framed
    /// tightly around the drawing with the 96 x 122 thumbnail's proportions.
    static std::vector<uint8_t> Thumbnail(const std::vector<Layer>& layers);
    /// A movie that shows nothing (a part hidden under a whole costume).
    static std::vector<uint8_t> Blank();
    /// A one-frame movie of the layers on a frame given in pixels.
    static std::vector<uint8_t> Build(const std::vector<Layer>& layers, double xMin, double yMin, double xMax,
                                      double yMax, bool whiteBackground);

    /// Rewrites the character ids of DefineShape and PlaceObject2 tags of an
    /// uncompressed movie through map (old id -> new id). Returns false when
    /// the bytes are not an uncompressed movie.
    static bool RemapIds(std::vector<uint8_t>& movie, const std::vector<uint16_t>& newIdByOldId);
};

} // namespace content
