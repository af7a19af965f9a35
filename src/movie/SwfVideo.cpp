#include "SwfVideo.h"

#include "SwfBitmapDecoder.h"
#include "SwfConstants.h"
#include "SwfVideoDecoder.h"

#include <algorithm>

namespace fnk::swf {

namespace {

uint16_t U16LE(std::span<const uint8_t> b, size_t at) { return uint16_t(b[at] | (b[at + 1] << 8)); }

/// Packets one call may hand the decoder: a stream far from its key frame
/// is caught up over several calls instead of stalling one.
constexpr int kMaxPacketsPerCall = 600;

/// Reads bits from the front of a packet, most significant first; reads
/// past the end give zeros and clear ok.
struct Bits {
    std::span<const uint8_t> data;
    size_t pos = 0;
    bool ok = true;
    uint32_t Read(int n)
    {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i, ++pos) {
            if (pos / 8 >= data.size()) {
                ok = false;
                v <<= 1;
                continue;
            }
            v = (v << 1) | ((data[pos / 8] >> (7 - pos % 8)) & 1);
        }
        return v;
    }
};

bool H263KeyFrame(std::span<const uint8_t> p)
{
    Bits b{p};
    if (b.Read(17) != 1)
        return false;
    b.Read(5);  // version
    b.Read(8);  // temporal reference
    switch (b.Read(3)) {
    case 0: b.Read(16); break;  // width and height in a byte each
    case 1: b.Read(32); break;  // ... in two bytes each
    default: break;             // one of the fixed sizes
    }
    return b.Read(2) == 0 && b.ok;  // 0 intra, 1 inter, 2 disposable inter
}

/// A screen video packet is whole (a key frame) when every block carries data.
bool ScreenVideoKeyFrame(std::span<const uint8_t> p)
{
    if (p.size() < 4)
        return false;
    const int blockW = 16 * ((p[0] >> 4) + 1), width = ((p[0] & 0x0F) << 8) | p[1];
    const int blockH = 16 * ((p[2] >> 4) + 1), height = ((p[2] & 0x0F) << 8) | p[3];
    if (width == 0 || height == 0)
        return false;
    const int blocks = ((width + blockW - 1) / blockW) * ((height + blockH - 1) / blockH);
    size_t at = 4;
    for (int i = 0; i < blocks; ++i) {
        if (at + 2 > p.size())
            return false;
        const size_t size = size_t(p[at] << 8 | p[at + 1]);
        if (size == 0)
            return false;
        at += 2 + size;
    }
    return true;
}

} // namespace

bool VideoCharacter::CodecSupported() const
{
    return codec >= uint8_t(VideoCodec::SorensonH263) && codec <= uint8_t(VideoCodec::Vp6Alpha);
}

std::optional<std::pair<uint16_t, VideoCharacter>> ReadVideoStream(std::span<const uint8_t> body, std::string* error)
{
    if (body.size() < 10) {
        if (error)
            *error = "DefineVideoStream cut short";
        return std::nullopt;
    }
    VideoCharacter v;
    const uint16_t id = U16LE(body, 0);
    v.frameCount = U16LE(body, 2);
    v.width = U16LE(body, 4);
    v.height = U16LE(body, 6);
    const uint8_t flags = body[8];
    v.deblocking = (flags >> 1) & 7;
    v.smoothing = flags & 1;
    v.codec = body[9];
    if (v.width > kMaxBitmapSide || v.height > kMaxBitmapSide) {
        if (error)
            *error = "video larger than " + std::to_string(kMaxBitmapSide) + " pixels on a side";
        return std::nullopt;
    }
    return std::make_pair(id, std::move(v));
}

bool AddVideoFrame(VideoCharacter& video, std::span<const uint8_t> body, size_t bodyOffset, std::string* error)
{
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return false;
    };
    if (body.size() < 4)
        return fail("VideoFrame cut short");
    const uint16_t frame = U16LE(body, 2);
    if (frame >= video.frameCount)
        return fail("VideoFrame " + std::to_string(frame) + " beyond the stream's " +
                    std::to_string(video.frameCount) + " frames");
    if (body.size() == 4)
        return fail("VideoFrame without data");
    video.frames.emplace(frame, VideoFrameRange{bodyOffset + 4, body.size() - 4});
    return true;
}

bool IsVideoKeyFrame(uint8_t codec, std::span<const uint8_t> packet)
{
    switch (static_cast<VideoCodec>(codec)) {
    case VideoCodec::SorensonH263:
        return H263KeyFrame(packet);
    case VideoCodec::ScreenVideo:
        return ScreenVideoKeyFrame(packet);
    case VideoCodec::Vp6:
        return !packet.empty() && !(packet[0] & 0x80);
    case VideoCodec::Vp6Alpha:
        // Three bytes give where the alpha plane starts; the VP6 header follows.
        return packet.size() > 3 && !(packet[3] & 0x80);
    }
    return false;
}

VideoPlayback::VideoPlayback(uint16_t characterId, std::shared_ptr<BitmapMemory> memory)
    : m_characterId(characterId), m_memory(std::move(memory))
{
}

VideoPlayback::~VideoPlayback() { Reset(); }

void VideoPlayback::Reset()
{
    m_decoder.reset();
    m_decoded = -1;
    if (m_memory && m_reserved)
        m_memory->Release(m_reserved);
    m_reserved = 0;
    m_picture = QImage();
    m_reduced = QImage();
    m_shown = -1;
    m_reducedFrame = -1;
}

bool VideoPlayback::EnsureDecoder(const VideoCharacter& video)
{
    if (m_decoder)
        return true;
    if (m_refused || !video.CodecSupported())
        return false;
    // The stream's own size is charged before anything decodes.
    const size_t cost = VideoDecoder::PictureCost(std::max(video.width, 16), std::max(video.height, 16));
    if (cost > m_reserved) {
        if (!m_memory || !m_memory->Reserve(cost - m_reserved)) {
            m_refused = true;
            return false;
        }
        m_reserved = cost;
    }
    std::string error;
    m_decoder = VideoDecoder::Create(video.codec, video.deblocking, int64_t(kMaxBitmapPixels), &error);
    if (!m_decoder)
        m_refused = true;
    m_decoded = -1;
    return m_decoder != nullptr;
}

const QImage& VideoPlayback::Reduced(QSize size)
{
    if (m_picture.isNull() || size.isEmpty() || size.width() > m_picture.width() || size.height() > m_picture.height())
        return m_picture;
    if (m_reducedFrame != m_shown || m_reduced.size() != size) {
        m_reduced = m_picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_reducedFrame = m_shown;
    }
    return m_reduced;
}

const QImage& VideoPlayback::FrameAt(const VideoCharacter& video, std::span<const uint8_t> movieData, int frame,
                                     int64_t* pixelBudget)
{
    if (pixelBudget && *pixelBudget <= 0)
        return m_picture;
    // The packet shown is the last one at or before the frame asked for.
    auto last = video.frames.upper_bound(uint16_t(std::clamp(frame, 0, 0xFFFF)));
    if (last == video.frames.begin())
        return m_picture;
    --last;
    const int target = last->first;
    if (target == m_decoded || target == m_shown || m_refused)
        return m_picture;

    auto packetOf = [&](const VideoFrameRange& r) -> std::span<const uint8_t> {
        if (r.offset > movieData.size() || r.length > movieData.size() - r.offset)
            return {};
        return movieData.subspan(r.offset, r.length);
    };
    // Decoding starts at the last key frame at or before the target, or goes
    // on from the last packet decoded when that lies between the two.
    auto start = last;
    while (start != video.frames.begin() && !IsVideoKeyFrame(video.codec, packetOf(start->second)))
        --start;
    if (m_decoder && m_decoded >= start->first && m_decoded < target)
        start = video.frames.upper_bound(uint16_t(m_decoded));
    else if (m_decoder)
        m_decoder.reset();  // a fresh decoder for the group
    if (!EnsureDecoder(video))
        return m_picture;

    int packets = 0;
    for (auto it = start;; ++it) {
        std::string error;
        QImage picture;
        if (m_decoder->Decode(packetOf(it->second), picture, &error)) {
            const size_t cost = VideoDecoder::PictureCost(picture.width(), picture.height());
            if (cost > m_reserved) {
                if (!m_memory || !m_memory->Reserve(cost - m_reserved)) {
                    // Larger than the movie's memory allows: nothing more decodes.
                    Reset();
                    m_refused = true;
                    return m_picture;
                }
                m_reserved = cost;
            }
            if (pixelBudget)
                *pixelBudget -= int64_t(picture.width()) * picture.height();
            m_picture = std::move(picture);
            m_shown = it->first;
        } else {
            ++m_failures;
        }
        m_decoded = it->first;
        if (it == last || ++packets >= kMaxPacketsPerCall || (pixelBudget && *pixelBudget <= 0))
            break;
    }
    return m_picture;
}

} // namespace fnk::swf
