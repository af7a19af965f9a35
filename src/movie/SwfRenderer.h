#pragma once
// Draws the current frame of a player with QPainter: the whole stage scaled
// into the target with its aspect kept and centred (the player's default
// "show all" scaling), anti-aliased, on the movie's background colour or on
// transparency.

#include "SwfPlayer.h"

#include <QImage>
#include <QSize>

namespace fnk::swf {

/// What drawing one frame cost, and what its budget left out.
struct RenderStats {
    int64_t drawnPixels = 0;    ///< canvas pixels covered by draws
    int64_t layerPixels = 0;    ///< pixels of offscreen layers made
    int refusedDraws = 0;       ///< draws left out for a spent budget
    int refusedLayers = 0;      ///< layers not made for a spent budget
    int refusedFilters = 0;     ///< filters left out for a spent budget
    double filterWork = 0;      ///< filter sample operations done
    int deferredBitmaps = 0;    ///< bitmaps left to a later frame to decode
    int64_t decodedPixels = 0;  ///< bitmap pixels decoded
};

/// How a render decodes the bitmaps it draws.
enum class BitmapDecoding {
    /// A frame of a playing movie: at most a bounded number of bitmap
    /// pixels are decoded; a large bitmap is decoded over several frames
    /// and left out until it is whole.
    Frame,
    /// A one-shot picture: every bitmap drawn is decoded first, within the
    /// movie's bound on decoded bitmap memory.
    Picture,
};

class SwfRenderer {
public:
    /// A new premultiplied ARGB image of `size` holding the current frame;
    /// a null image when the size is empty or beyond kMaxRenderSide.
    static QImage Render(const SwfPlayer& player, QSize size, bool transparent = false,
                         BitmapDecoding decoding = BitmapDecoding::Picture);
    /// Draws into an existing image (same scaling), over what it holds when
    /// `fillBackground` is false. Drawing keeps within a budget per frame
    /// (pixels drawn, path elements, layer pixels) that no movie can exceed;
    /// `stats`, when given, receives what the frame cost.
    static void RenderInto(const SwfPlayer& player, QImage& target, bool fillBackground,
                           RenderStats* stats = nullptr, BitmapDecoding decoding = BitmapDecoding::Frame);
    /// Draws a clip's content into `target` over what it holds, with `m`
    /// from the clip's twips to the target's pixels, within the same budget.
    static void RenderClip(const SwfPlayer& player, const SwfTimelineInstance& clip, QImage& target, const Matrix& m,
                           const ColorTransform& cx);
};

} // namespace fnk::swf
