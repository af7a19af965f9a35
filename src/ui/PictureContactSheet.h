#pragma once
// The contact sheet of the picture library: every picture id with its
// number and size, laid out in rows, for a person to review them at once.

#include <QImage>

class PictureContactSheet {
public:
    /// Widest a picture is shown; wider ones are scaled down.
    static constexpr int kMaxCellWidth = 300;
    static constexpr int kMaxCellHeight = 220;
    static constexpr int kSheetWidth = 1600;

    /// Draws the sheet from the registered library. Raises ResourceError
    /// when the library is missing.
    static QImage Render();
};
