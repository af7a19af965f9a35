#pragma once
// Pictures of packages, drawn by the movie engine from the package bytes
// alone (nothing is unpacked, no process-wide collection state is used):
// a character's figure composed with the clothes it wears, as the calendar
// shows it, and an item's thumbnail, as the closet shows it. Both come out
// as PNG bytes.

#include <QImage>
#include <QSize>

#include <cstdint>
#include <mutex>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace service {

/// A package whose picture cannot be drawn.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PackagePictures {
public:
    static constexpr QSize kFigureSize{186, 330};
    static constexpr QSize kThumbnailSize{96, 122};

    /// The character of a package (its body item and the clothes it
    /// carries, parts chosen by the dressing rules), drawn at size.
    static QImage Figure(std::span<const uint8_t> package, QSize size);
    /// The thumbnail of one item a package carries.
    static QImage Thumbnail(std::span<const uint8_t> package, int32_t itemId, QSize size);
    /// PNG bytes of an image; PictureError when it cannot be encoded.
    static std::string Png(const QImage& image);
    /// Held around every drawing of the service's pictures, so fonts and
    /// painters are never used by two request threads at once.
    static std::mutex& DrawingMutex();
};

} // namespace service
