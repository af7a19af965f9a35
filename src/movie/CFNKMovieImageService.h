#pragma once
// The image service of the desktop side: item movies become BMP pictures
// through the movie snapshot. Thumbnails are 96 x 122; the day pictures are
// the outfit's images merged by the movie composer (280 x 318 canvas, and
// its close-up for the second picture) drawn at 70 x 80.
//
// A movie that cannot be drawn yields no bytes for that picture (the
// caller keeps nothing, or an empty picture); merge errors of the composer
// pass to the caller.

#include "collection/CFNKImageService.h"

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace fnk::swf {

class CFNKMovieImageService : public CFNKImageService {
public:
    static constexpr int kThumbnailWidth = 96;
    static constexpr int kThumbnailHeight = 122;
    static constexpr int kDayWidth = 70;
    static constexpr int kDayHeight = 80;
    /// Largest movie read from a thumbnail's input stream.
    static constexpr uint64_t kMaxMovieBytes = 64u * 1024u * 1024u;

    /// tempFolder: where the two pictures of a day animation are also kept
    /// as "canm1.bmp" and "canm2.bmp" (replaced atomically at each call);
    /// empty keeps them only in memory.
    explicit CFNKMovieImageService(std::filesystem::path tempFolder = {});

    void ConvertThumbnail(std::istream& movie, std::ostream& out) override;
    void RenderDayPicture(CFNKOutfit& outfit, std::ostream& out) override;
    void RenderDayAnimation(CFNKOutfit& outfit, std::ostream& out) override;

    /// The BMP bytes of a movie's first frame at the given size, or nothing
    /// when the movie cannot be drawn.
    static std::vector<uint8_t> Snapshot(std::span<const uint8_t> movie, int width, int height);

private:
    std::filesystem::path m_tempFolder;
};

} // namespace fnk::swf
