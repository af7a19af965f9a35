#pragma once
// The movie snapshot: the first frame of a movie given as bytes, rendered
// into a picture of a requested size (whole stage shown, aspect kept,
// centred, on the movie's background colour).

#include <QImage>
#include <QSize>

#include <cstdint>
#include <span>
#include <string>

namespace fnk::swf {

class MovieSnapshot {
public:
    /// A null image (and the reason in *error) when the bytes are not a
    /// usable movie or the size is empty.
    static QImage RenderFirstFrame(std::span<const uint8_t> movie, QSize size, std::string* error = nullptr);
};

} // namespace fnk::swf
