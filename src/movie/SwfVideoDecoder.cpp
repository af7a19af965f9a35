/*
 * Decodes embedded video packets with libavcodec into premultiplied ARGB QImages. Create maps the
 * stream's codec id to a decoder, silences the library log once, and opens a single-threaded
 * context with a pixel limit. State then owns that context, a reused frame and packet, and a
 * padded copy buffer. Decode copies each packet into the buffer, sends it, takes at most one
 * frame, checks its size and converts it with ToImage.
 */
#include "SwfVideoDecoder.h"

#include "SwfVideo.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace fnk::swf {

namespace {

// The libav free functions take a pointer to the pointer, so these adapters let unique_ptr release
// each object through them.
struct ContextDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

/// Malformed packets are expected from movies: the library's own log stays quiet.
void QuietLibraryLog()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

uint8_t Clamp8(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

/// BT.601 with studio range (Y 16-235, chroma 16-240), in 8.8 fixed point.
inline void YuvToRgb(int y, int u, int v, uint8_t& r, uint8_t& g, uint8_t& b)
{
    // Fixed point with 8 fractional bits: black Y 16 gives c = 128, which shifts to 0, and white Y
    // 235 with neutral chroma gives 298·219 + 128 = 65390, which shifts to 255.
    const int c = 298 * (y - 16) + 128;
    const int d = u - 128, e = v - 128;
    r = Clamp8((c + 409 * e) >> 8);
    g = Clamp8((c - 100 * d - 208 * e) >> 8);
    b = Clamp8((c + 516 * d) >> 8);
}

/// The decoded frame as premultiplied ARGB; null for a layout not handled.
QImage ToImage(const AVFrame& f)
{
    const int w = f.width, h = f.height;
    if (w <= 0 || h <= 0)
        return {};
    const auto format = static_cast<AVPixelFormat>(f.format);
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull())
        return {};
    if (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUVJ420P || format == AV_PIX_FMT_YUVA420P) {
        const bool alpha = format == AV_PIX_FMT_YUVA420P && f.data[3];
        for (int row = 0; row < h; ++row) {
            const uint8_t* yp = f.data[0] + ptrdiff_t(row) * f.linesize[0];
            // Chroma planes are half resolution on both axes, so row / 2 here and col / 2 below
            // pick the shared sample.
            const uint8_t* up = f.data[1] + ptrdiff_t(row / 2) * f.linesize[1];
            const uint8_t* vp = f.data[2] + ptrdiff_t(row / 2) * f.linesize[2];
            const uint8_t* ap = alpha ? f.data[3] + ptrdiff_t(row) * f.linesize[3] : nullptr;
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(row));
            for (int col = 0; col < w; ++col) {
                uint8_t r, g, b;
                if (format == AV_PIX_FMT_YUVJ420P) {
                    // Full range: no studio offset.
                    const int y = yp[col], d = up[col / 2] - 128, e = vp[col / 2] - 128;
                    // With neutral chroma d = e = 0, each channel equals Y, so Y 100 gives grey
                    // 100; the +128 rounds the 8.8 products.
                    r = Clamp8(y + ((359 * e + 128) >> 8));
                    g = Clamp8(y - ((88 * d + 183 * e + 128) >> 8));
                    b = Clamp8(y + ((454 * d + 128) >> 8));
                } else {
                    YuvToRgb(yp[col], up[col / 2], vp[col / 2], r, g, b);
                }
                const int a = ap ? ap[col] : 255;
                // The colour planes of a stream with alpha hold colour already
                // multiplied by it: kept, but never above the alpha.
                out[col] = a == 255 ? qRgb(r, g, b)
                                    : qRgba(std::min<int>(r, a), std::min<int>(g, a), std::min<int>(b, a), a);
            }
        }
        return img;
    }
    // Packed formats hold three bytes a pixel and differ only in byte order; rows are stepped by
    // linesize, which may exceed 3·w.
    if (format == AV_PIX_FMT_BGR24 || format == AV_PIX_FMT_RGB24) {
        const bool bgr = format == AV_PIX_FMT_BGR24;
        for (int row = 0; row < h; ++row) {
            const uint8_t* p = f.data[0] + ptrdiff_t(row) * f.linesize[0];
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(row));
            for (int col = 0; col < w; ++col, p += 3)
                out[col] = bgr ? qRgb(p[2], p[1], p[0]) : qRgb(p[0], p[1], p[2]);
        }
        return img;
    }
    return {};
}

AVCodecID CodecIdOf(uint8_t codec)
{
    switch (static_cast<VideoCodec>(codec)) {
    case VideoCodec::SorensonH263: return AV_CODEC_ID_FLV1;
    case VideoCodec::ScreenVideo: return AV_CODEC_ID_FLASHSV;
    case VideoCodec::Vp6: return AV_CODEC_ID_VP6F;
    case VideoCodec::Vp6Alpha: return AV_CODEC_ID_VP6A;
    }
    // Codec ids outside the four known ones give AV_CODEC_ID_NONE, which Create turns into a
    // failure without looking for a decoder.
    return AV_CODEC_ID_NONE;
}

} // namespace

struct VideoDecoder::State {
    std::unique_ptr<AVCodecContext, ContextDeleter> context;
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    std::vector<uint8_t> buffer;  ///< the packet with the zero padding the library reads past its end
    int64_t maxPixels = 0;
};

VideoDecoder::VideoDecoder(std::unique_ptr<State> state) : m_state(std::move(state)) {}
VideoDecoder::~VideoDecoder() = default;

// For example, 320 x 240 costs 76800 · 9 = 691200 bytes; negative sides are treated as 0, so the
// product never wraps from a negative value.
size_t VideoDecoder::PictureCost(int width, int height)
{
    // The ARGB picture (4 bytes a pixel) and about three 4:2:0 frames the
    // decoder keeps (1.5 bytes a pixel each), rounded up.
    return size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 9;
}

std::unique_ptr<VideoDecoder> VideoDecoder::Create(uint8_t codec, uint8_t deblocking, int64_t maxPixels,
                                                   std::string* error)
{
    QuietLibraryLog();
    const AVCodecID id = CodecIdOf(codec);
    const AVCodec* decoder = id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(id);
    if (!decoder) {
        if (error)
            *error = "no decoder for video codec " + std::to_string(codec);
        return nullptr;
    }
    auto state = std::make_unique<State>();
    state->context.reset(avcodec_alloc_context3(decoder));
    state->frame.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    // A failed allocation returns before opening, and the unique_ptrs in state free whatever did
    // allocate.
    if (!state->context || !state->frame || !state->packet) {
        if (error)
            *error = "out of memory for a video decoder";
        return nullptr;
    }
    AVCodecContext* c = state->context.get();
    // A single thread keeps each Decode call self-contained: the frame of a packet is expected
    // right after it is sent.
    c->thread_count = 1;
    // The library itself refuses dimensions beyond max_pixels, so oversized streams fail inside
    // send or receive.
    c->max_pixels = maxPixels;
    // Deblocking 1 turns the stream's filter off; other values leave it to the packets.
    if (deblocking == 1)
        c->skip_loop_filter = AVDISCARD_ALL;
    if (avcodec_open2(c, decoder, nullptr) < 0) {
        if (error)
            *error = "video decoder did not open";
        return nullptr;
    }
    state->maxPixels = maxPixels;
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(state)));
}

bool VideoDecoder::Decode(std::span<const uint8_t> packet, QImage& out, std::string* error)
{
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    if (packet.empty())
        return fail("empty video packet");
    State& s = *m_state;
    // assign then resize keeps the packet bytes and appends zeroed padding; the size given to the
    // library below excludes that padding.
    s.buffer.assign(packet.begin(), packet.end());
    s.buffer.resize(packet.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    av_packet_unref(s.packet.get());
    s.packet->data = s.buffer.data();
    s.packet->size = static_cast<int>(packet.size());
    if (avcodec_send_packet(s.context.get(), s.packet.get()) < 0)
        return fail("video packet does not decode");
    av_frame_unref(s.frame.get());
    // Only one frame is taken per packet. When the decoder has none ready, the call counts as a
    // failure and out keeps its previous picture.
    if (avcodec_receive_frame(s.context.get(), s.frame.get()) < 0)
        return fail("video packet gave no picture");
    const AVFrame& f = *s.frame;
    // The product is formed in 64 bits so large sides cannot overflow int before the comparison.
    if (int64_t(f.width) * f.height > s.maxPixels)
        return fail("video picture too large");
    QImage img = ToImage(f);
    av_frame_unref(s.frame.get());
    if (img.isNull())
        return fail("video picture in a layout not handled");
    out = std::move(img);
    return true;
}

} // namespace fnk::swf
