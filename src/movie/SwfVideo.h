#pragma once
// Embedded video: the stream a DefineVideoStream declares and the frames
// its VideoFrame tags carry (kept as ranges of the movie's data), and the
// playback of one placed video, which decodes the frames it is asked for
// in order from the last key frame before them.

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace fnk::swf {

class BitmapMemory;
class VideoDecoder;

/// Codec ids of DefineVideoStream.
enum class VideoCodec : uint8_t {
    SorensonH263 = 2,
    ScreenVideo = 3,
    Vp6 = 4,
    Vp6Alpha = 5,
};

/// Where one frame's packet lies in the movie's data.
struct VideoFrameRange {
    size_t offset = 0;
    size_t length = 0;
};

struct VideoCharacter {
    uint16_t frameCount = 0;  ///< frames the stream declares
    int width = 0, height = 0;  ///< pixels on the stage (before the placement's matrix)
    uint8_t deblocking = 0;   ///< 0 as the packet says, 1 off, 2 and above on
    bool smoothing = false;
    uint8_t codec = 0;
    /// Packets by frame number (below frameCount; the first one given wins).
    std::map<uint16_t, VideoFrameRange> frames;

    bool CodecSupported() const;
};

/// DefineVideoStream body: the character id and its stream; nullopt (and
/// the reason) when the body is cut short or declares an unusable size.
std::optional<std::pair<uint16_t, VideoCharacter>> ReadVideoStream(std::span<const uint8_t> body, std::string* error);

/// Adds a VideoFrame tag (body at `bodyOffset` of the movie's data) to its
/// stream; false (and the reason) when the tag is cut short or names a
/// frame the stream does not have.
bool AddVideoFrame(VideoCharacter& video, std::span<const uint8_t> body, size_t bodyOffset, std::string* error);

/// Whether a packet of the codec starts a group that decodes on its own.
bool IsVideoKeyFrame(uint8_t codec, std::span<const uint8_t> packet);

/// The playback of one placed video. It keeps a decoder and the last
/// picture; asking for a frame decodes only the packets between the last
/// key frame (or the frame shown, when it lies between) and that frame.
/// The picture and the decoder's own frames are charged to the movie's
/// decoded-bitmap memory. A packet that does not decode leaves the last
/// good picture.
class VideoPlayback {
public:
    VideoPlayback(uint16_t characterId, std::shared_ptr<BitmapMemory> memory);
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    uint16_t CharacterId() const { return m_characterId; }
    /// The picture of `frame` (the last packet at or before it), premultiplied
    /// ARGB; null while nothing has decoded. `movieData` is the data the
    /// stream's ranges point into. Decoding in one call is bounded: by a
    /// number of packets and, when given, by `pixelBudget` (the pixels of
    /// the pictures decoded are taken from it; nothing decodes once it is
    /// spent). A frame far from its key frame may take several calls to reach.
    const QImage& FrameAt(const VideoCharacter& video, std::span<const uint8_t> movieData, int frame,
                          int64_t* pixelBudget = nullptr);
    /// The picture held, averaged down to `size` (smaller than the picture
    /// on both sides); kept until the picture or the size changes.
    const QImage& Reduced(QSize size);
    /// The frame number of the picture held (-1 when none).
    int ShownFrame() const { return m_shown; }
    /// Packets that failed to decode so far.
    int Failures() const { return m_failures; }

private:
    bool EnsureDecoder(const VideoCharacter& video);
    void Reset();

    uint16_t m_characterId;
    std::shared_ptr<BitmapMemory> m_memory;
    std::unique_ptr<VideoDecoder> m_decoder;
    size_t m_reserved = 0;
    bool m_refused = false;
    int m_decoded = -1;   ///< the last packet given to the decoder
    int m_shown = -1;     ///< the frame of m_picture
    int m_failures = 0;
    QImage m_picture;
    QImage m_reduced;
    int m_reducedFrame = -1;
};

} // namespace fnk::swf
