#pragma once
// Draws the Fennocks themselves: bodies (kind 100, one per fur colour, with
// their three parts: plain, with a swimsuit, with a kimono) and faces
// (kind 110, one per expression).

#include "Design.h"

namespace content {

class FigurePainter {
public:
    /// The number of Fennock characters (fur colours).
    static int BodyCount();
    /// The fur colour of body n, and its name for the closet.
    static Rgba Fur(int n);
    static const char* FurName(int n);
    /// Draws body n in part 1, 2 or 3.
    static PartDrawing Body(int n, int part);

    static int FaceCount();
    static const char* FaceName(int n);
    /// Draws face n; the eyes take the design's accent as their shine.
    static PartDrawing Face(const Design& d, int part);
};

} // namespace content
