#pragma once
// Pictures of the picture library as images for the calendar, closet and
// diary windows, cached per id for the life of the process.

#include <QImage>

namespace fnk::ui {

/// The picture with the id; a null image when the library lacks it.
const QImage& LibraryPicture(int id);

} // namespace fnk::ui
