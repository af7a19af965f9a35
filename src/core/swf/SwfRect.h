#pragma once
// A rectangle of SWF content in twips (1/20 pixel), as movie headers,
// shapes and text records store it.

#include <cstdint>

namespace fnk::swf {

struct Rect {
    int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    int32_t Width() const { return xMax - xMin; }
    int32_t Height() const { return yMax - yMin; }
    bool operator==(const Rect&) const = default;
};

} // namespace fnk::swf
