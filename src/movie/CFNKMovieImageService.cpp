#include "CFNKMovieImageService.h"

#include "AtomicFile.h"
#include "BmpWriter.h"
#include "MovieSnapshot.h"
#include "collection/CFNKOutfit.h"
#include "collection/MovieComposer.h"

#include <istream>
#include <optional>
#include <ostream>

namespace fnk::swf {

namespace {

void Put(std::ostream& out, std::span<const uint8_t> bytes)
{
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void PutLe32(std::ostream& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    Put(out, b);
}

/// The whole stream from its start, or nothing when it is unreadable or
/// longer than the bound.
std::optional<std::vector<uint8_t>> ReadMovie(std::istream& in, uint64_t bound)
{
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    in.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes;
    if (end >= 0) {
        if (static_cast<uint64_t>(end) > bound)
            return std::nullopt;
        bytes.resize(static_cast<size_t>(end));
        in.read(reinterpret_cast<char*>(bytes.data()), end);
        if (in.gcount() != end)
            return std::nullopt;
        return bytes;
    }
    // A stream that cannot seek is read to its end, still bounded.
    in.clear();
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + in.gcount());
        if (bytes.size() > bound)
            return std::nullopt;
    }
    return bytes;
}

} // namespace

CFNKMovieImageService::CFNKMovieImageService(std::filesystem::path tempFolder) : m_tempFolder(std::move(tempFolder)) {}

std::vector<uint8_t> CFNKMovieImageService::Snapshot(std::span<const uint8_t> movie, int width, int height)
{
    const QImage image = MovieSnapshot::RenderFirstFrame(movie, QSize(width, height));
    if (image.isNull())
        return {};
    return BmpWriter::Write32(image);
}

void CFNKMovieImageService::ConvertThumbnail(std::istream& movie, std::ostream& out)
{
    const auto bytes = ReadMovie(movie, kMaxMovieBytes);
    if (!bytes)
        return;
    Put(out, Snapshot(*bytes, kThumbnailWidth, kThumbnailHeight));
}

void CFNKMovieImageService::RenderDayPicture(CFNKOutfit& outfit, std::ostream& out)
{
    const std::vector<uint8_t> merged = MovieComposer::ComposeDayPicture(outfit, false);
    Put(out, Snapshot(merged, kDayWidth, kDayHeight));
}

void CFNKMovieImageService::RenderDayAnimation(CFNKOutfit& outfit, std::ostream& out)
{
    // The outfit's images are collected once; the whole figure and the
    // close-up are two frames of the same merge.
    std::vector<uint8_t> unused;
    std::vector<std::vector<uint8_t>> images;
    MovieComposer::CollectImages(outfit, false, unused, images);
    const std::vector<std::span<const uint8_t>> views(images.begin(), images.end());
    const std::vector<uint8_t> whole = Snapshot(MovieComposer::ComposeDayPicture(views, false), kDayWidth, kDayHeight);
    const std::vector<uint8_t> closeUp = Snapshot(MovieComposer::ComposeDayPicture(views, true), kDayWidth, kDayHeight);
    if (!m_tempFolder.empty()) {
        // Kept beside the diary for inspection; failing to keep them does
        // not lose the pictures, which go to the stream in any case.
        std::error_code ec;
        std::filesystem::create_directories(m_tempFolder, ec);
        WriteFileAtomically(m_tempFolder / "canm1.bmp", std::span<const uint8_t>(whole));
        WriteFileAtomically(m_tempFolder / "canm2.bmp", std::span<const uint8_t>(closeUp));
    }
    // Two lengths, then exactly that many bytes of each picture; a picture
    // that could not be drawn has length 0.
    PutLe32(out, static_cast<uint32_t>(whole.size()));
    PutLe32(out, static_cast<uint32_t>(closeUp.size()));
    Put(out, whole);
    Put(out, closeUp);
}

} // namespace fnk::swf
