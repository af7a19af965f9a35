#pragma once
// Pictures of the calendar, closet and diary windows over a data root, as
// PNGs with transparency outside each window's shape: the calendar with
// the latest kept Fennock, the diary on that Fennock's month, the speech
// balloon with its message, the closet on two categories and on the trash,
// and the save-date dialog. The data root is only read: the collection's
// index files are worked on as copies in a scratch folder.

#include <QImage>
#include <QRegion>
#include <QString>
#include <QStringList>

class QWidget;

namespace fnk::ui {

/// The widget drawn into an image with everything outside its mask (or
/// the given shape) transparent, at the device pixel ratio of its screen
/// (a window on a screen of ratio 2 gives a picture twice its size).
QImage ShapedShot(QWidget& widget, const QRegion& shape = {});
/// Makes everything outside the shape (in window pixels) transparent in a
/// picture of the window at the picture's device pixel ratio.
QImage CutToShape(QImage image, const QRegion& shape);

/// Writes the pictures into outDir and returns their file names; on
/// failure returns what was written so far and says why in error.
QStringList WriteWindowGallery(const QString& dataRoot, const QString& outDir, QString* error);

} // namespace fnk::ui
