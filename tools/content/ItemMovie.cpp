/*
 * Turns lists of layered sketches into one-frame SWF movies whose character ids equal their layer
 * depths. Build places each non-empty sketch as a shape at its depth, finishes the movie and then
 * passes the id-to-depth table it collected to RemapIds. Figure, Thumbnail and Blank only choose
 * the frame rectangle and the background. RemapIds walks the raw tag stream, so Build's bytes have
 * to be uncompressed.
 */
#include "ItemMovie.h"

#include "SwfWriter.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr uint8_t kSwfVersion = 6;
constexpr double kFrameRate = 12;
constexpr double kFigureWidth = 186;
constexpr double kFigureHeight = 330;
constexpr double kThumbWidth = 96;
constexpr double kThumbHeight = 122;
constexpr double kThumbPadding = 6;

// Converts pixels to twips, 20 per pixel, rounded: 1.5 px becomes 30.
int32_t Tw(double px) { return static_cast<int32_t>(std::lround(px * 20.0)); }

uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

} // namespace

std::vector<uint8_t> ItemMovie::Build(const std::vector<Layer>& layers, double xMin, double yMin, double xMax,
                                      double yMax, bool whiteBackground)
{
    // The rectangle goes in as xMin, xMax, yMin, yMax in twips, which is not the order of this
    // method's parameters.
    fnk::swf::SwfWriter w(kSwfVersion, {Tw(xMin), Tw(xMax), Tw(yMin), Tw(yMax)}, kFrameRate);
    if (whiteBackground)
        w.SetBackgroundColor({255, 255, 255, 255});
    // Ids come out of the writer as 1, 2, ...; they are made equal to the
    // depths afterwards.
    std::vector<uint16_t> depthById(1, 0);
    for (const auto& layer : layers) {
        if (layer.sketch.Empty())
            continue;
        const uint16_t id = w.DefineShape(layer.sketch.Build());
        // Entry 0, and any entry never set, stays 0, which RemapIds treats as no mapping.
        depthById.resize(static_cast<size_t>(id) + 1, 0);
        depthById[id] = layer.depth;
        w.Timeline().Place(layer.depth, id);
    }
    w.Timeline().ShowFrame();
    // RemapIds only accepts bytes that start with FWS, so the movie finished here must be
    // uncompressed.
    std::vector<uint8_t> bytes = w.Finish(false);
    RemapIds(bytes, depthById);
    return bytes;
}

std::vector<uint8_t> ItemMovie::Figure(const std::vector<Layer>& layers)
{
    return Build(layers, 0, 0, kFigureWidth, kFigureHeight, true);
}

std::vector<uint8_t> ItemMovie::Thumbnail(const std::vector<Layer>& layers)
{
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (const auto& layer : layers) {
        if (layer.sketch.Empty())
            continue;
        double a, b, c, d;
        layer.sketch.Bounds(a, b, c, d);
        x0 = std::min(x0, a);
        y0 = std::min(y0, b);
        x1 = std::max(x1, c);
        y1 = std::max(y1, d);
    }
    // x0 still above x1 means no layer had a drawing, so there is nothing to frame.
    if (x0 > x1)
        return Blank();
    x0 -= kThumbPadding;
    y0 -= kThumbPadding;
    x1 += kThumbPadding;
    y1 += kThumbPadding;
    // Grow the short side so the frame has the thumbnail's proportions.
    const double want = kThumbWidth / kThumbHeight;
    const double w = x1 - x0, h = y1 - y0;
    // The 96 x 122 ratio is about 0.787. A padded drawing of 100 x 100 is too wide for it, so the
    // else branch adds (100 / 0.787 - 100) / 2, about 13.5 px, above and below.
    if (w / h < want) {
        const double grow = (h * want - w) / 2;
        x0 -= grow;
        x1 += grow;
    } else {
        const double grow = (w / want - h) / 2;
        y0 -= grow;
        y1 += grow;
    }
    return Build(layers, x0, y0, x1, y1, true);
}

std::vector<uint8_t> ItemMovie::Blank() { return Build({}, 0, 0, kFigureWidth, kFigureHeight, false); }

bool ItemMovie::RemapIds(std::vector<uint8_t>& movie, const std::vector<uint16_t>& newIdByOldId)
{
    if (movie.size() < 9 || movie[0] != 'F' || movie[1] != 'W' || movie[2] != 'S')
        return false;
    // The frame rectangle starts at byte 8, and its top five bits give the bit width of each of
    // its four coordinates.
    const unsigned nbits = movie[8] >> 3;
    // For nbits 15 the rectangle takes (5 + 60 + 7) / 8 = 9 bytes, so the tags start at 8 + 9 + 4
    // = 21.
    size_t at = 8 + (5 + 4 * nbits + 7) / 8 + 4;  // rectangle, frame rate, frame count
    auto mapped = [&](uint16_t id) { return id < newIdByOldId.size() && newIdByOldId[id] ? newIdByOldId[id] : id; };
    while (at + 2 <= movie.size()) {
        const uint16_t head = U16(movie, at);
        // A tag header holds the tag code in its top ten bits and the body length in its low six.
        // A length of 0x3F means a 32-bit length follows.
        const uint16_t code = head >> 6;
        size_t length = head & 0x3F;
        size_t body = at + 2;
        if (length == 0x3F) {
            if (body + 4 > movie.size())
                return false;
            length = static_cast<size_t>(movie[body]) | movie[body + 1] << 8 | movie[body + 2] << 16 |
                     static_cast<size_t>(movie[body + 3]) << 24;
            body += 4;
        }
        if (body + length > movie.size())
            return false;
        // Codes 2, 22, 32 and 83 are DefineShape through DefineShape4, whose bodies start with the
        // character id.
        const bool defineShape = code == 2 || code == 22 || code == 32 || code == 83;
        if (defineShape && length >= 2)
            PutU16(movie, body, mapped(U16(movie, body)));
        // PlaceObject2 puts a flags byte and a 16-bit depth before the id. It carries an id only
        // when the HasCharacter flag 0x02 is set.
        if (code == 26 && length >= 5 && (movie[body] & 0x02))
            PutU16(movie, body + 3, mapped(U16(movie, body + 3)));
        if (code == 0)
            return true;
        at = body + length;
    }
    return true;
}

} // namespace content
