#pragma once
// Merges item movies (uncompressed or zlib-compressed SWF) tag by tag into
// one uncompressed SWF movie. One merge serves both pictures: the closet's
// composed picture (a body movie plus layers, 186 x 330 aligned to the
// body's top) and the image service's day pictures (every image a layer,
// 280 x 318 aligned to the first image's bottom, optionally cut to the
// close-up rectangle). Tag contents are copied unchanged.

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class CFNKItemCollection;

namespace fnk {

/// A movie that cannot be merged (bad signature, truncated header or tag,
/// compressed data that does not inflate within bounds).
class MovieError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A frame rectangle in twips.
struct SwfRect {
    int32_t xMin = 0;
    int32_t xMax = 0;
    int32_t yMin = 0;
    int32_t yMax = 0;
    bool operator==(const SwfRect&) const = default;
};

/// The header of an SWF movie.
struct SwfHeader {
    uint8_t version = 0;
    uint32_t fileLength = 0;
    SwfRect frame;
    uint16_t frameRate = 0;    ///< 8.8 fixed point
    uint16_t frameCount = 0;
};

/// One tag record: code and the record's bytes (its header included, as
/// found in the source movie).
struct SwfTag {
    uint16_t code = 0;
    std::span<const uint8_t> record;
};

/// An SWF movie made readable: the uncompressed bytes, its header and tags.
struct SwfMovie {
    std::vector<uint8_t> bytes;   ///< uncompressed whole file
    SwfHeader header;
    std::vector<SwfTag> tags;     ///< point into bytes (do not copy the struct)
};

enum class FrameLayout {
    CharacterPicture,   ///< 186 x 330, centred on the body, top aligned
    DayPicture,         ///< 280 x 318, centred on the first image, bottom aligned
    DayCloseUp,         ///< the day canvas cut to the close-up rectangle
};

class MovieComposer {
public:
    static constexpr uint16_t kTagEnd = 0;
    static constexpr uint16_t kTagShowFrame = 1;
    static constexpr uint16_t kTagSetBackgroundColor = 9;
    static constexpr int32_t kTwips = 20;
    static constexpr int32_t kCharacterWidth = 186;
    static constexpr int32_t kCharacterHeight = 330;
    static constexpr int32_t kDayWidth = 280;
    static constexpr int32_t kDayHeight = 318;
    static constexpr int32_t kCloseUpLeft = 97;
    static constexpr int32_t kCloseUpTop = 13;
    static constexpr int32_t kCloseUpWidth = 86;
    static constexpr int32_t kCloseUpHeight = 98;
    /// Largest movie accepted after inflating (bounds memory).
    static constexpr size_t kMaxMovieSize = 32u * 1024 * 1024;

    /// Reads a movie: inflates a "CWS" body (bounded by its declared length
    /// and kMaxMovieSize), parses the header and every tag record.
    static void ReadMovie(std::span<const uint8_t> bytes, SwfMovie& movie);
    /// Reads only the header (of an uncompressed or compressed movie).
    static SwfHeader ReadHeader(std::span<const uint8_t> bytes);

    /// The one merge. body may be empty (the day pictures); then the first
    /// layer supplies the header and the frame the layout is placed on.
    static std::vector<uint8_t> Merge(std::span<const uint8_t> body,
                                      const std::vector<std::span<const uint8_t>>& layers,
                                      FrameLayout layout);

    /// The closet's composed picture of a body movie and its layers.
    static std::vector<uint8_t> ComposeCharacterPicture(std::span<const uint8_t> body,
                                                        const std::vector<std::span<const uint8_t>>& layers);
    /// The image service's merged movie from image movies in outfit order.
    static std::vector<uint8_t> ComposeDayPicture(const std::vector<std::span<const uint8_t>>& images,
                                                  bool closeUp);

    /// The image data of every image of every worn item in iteration order
    /// (selected part: main image, then extras). Images of category-9 items
    /// go to body (the last wins) unless bodySeparate is false, in which
    /// case every image goes to layers. Unreadable image files raise
    /// std::runtime_error.
    static void CollectImages(CFNKItemCollection& outfit, bool bodySeparate,
                              std::vector<uint8_t>& body, std::vector<std::vector<uint8_t>>& layers);

    /// Picture A / B source for the image service: the outfit's images
    /// merged with the day layout (or the close-up).
    static std::vector<uint8_t> ComposeDayPicture(CFNKItemCollection& outfit, bool closeUp);

    /// Writes a frame rectangle in the SWF bit-packed form; MovieError when
    /// a value needs more than 31 bits.
    static void WriteRect(std::vector<uint8_t>& out, const SwfRect& rect);
};

} // namespace fnk
