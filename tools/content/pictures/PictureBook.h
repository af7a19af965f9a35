#pragma once
// The pictures of the program's windows, one per id of PictureIds.h, drawn
// in the look of the default content: flat fills, rounded corners, soft
// outlines a shade darker than their fill, the twelve month colours as
// accents and IPA P Gothic for every label. Shape pictures are solid black
// on white, drawn without smoothing, so their outline is exact.

#include <QImage>

namespace pictures {

class PictureBook {
public:
    /// The picture of an id at the size PictureIds.h gives; a null image
    /// for an id that is not in the library.
    static QImage Draw(int id);
};

} // namespace pictures
