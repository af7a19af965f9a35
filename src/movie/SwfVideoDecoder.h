#pragma once
// One decoder of embedded video packets (libavcodec underneath), turning
// each packet into a premultiplied ARGB picture. Sorenson H.263, screen
// video, VP6 and VP6 with alpha are understood.

#include <QImage>

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace fnk::swf {

class VideoDecoder {
public:
    /// A decoder for a DefineVideoStream codec id, or null (and the reason)
    /// when the codec is unknown or its decoder is missing. Pictures larger
    /// than `maxPixels` are refused by the decoder itself.
    static std::unique_ptr<VideoDecoder> Create(uint8_t codec, uint8_t deblocking, int64_t maxPixels,
                                                std::string* error);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    /// Decodes the next packet of the stream. On success `out` holds its
    /// picture (premultiplied ARGB, opaque unless the codec carries alpha);
    /// on failure `out` is left as it was and `error` says why.
    bool Decode(std::span<const uint8_t> packet, QImage& out, std::string* error);

    /// Bytes one picture of `width` x `height` costs while decoding: the
    /// decoder's reference frames and the converted picture.
    static size_t PictureCost(int width, int height);

private:
    struct State;
    explicit VideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

} // namespace fnk::swf
