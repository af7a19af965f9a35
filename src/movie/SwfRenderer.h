#pragma once
// Draws the current frame of a player with QPainter: the whole stage scaled
// into the target with its aspect kept and centred (the player's default
// "show all" scaling), anti-aliased, on the movie's background colour or on
// transparency.

#include "SwfPlayer.h"

#include <QImage>
#include <QSize>

namespace fnk::swf {

class SwfRenderer {
public:
    /// A new premultiplied ARGB image of `size` holding the current frame;
    /// a null image when the size is empty or beyond kMaxRenderSide.
    static QImage Render(const SwfPlayer& player, QSize size, bool transparent = false);
    /// Draws into an existing image (same scaling), over what it holds when
    /// `fillBackground` is false.
    static void RenderInto(const SwfPlayer& player, QImage& target, bool fillBackground);
};

} // namespace fnk::swf
