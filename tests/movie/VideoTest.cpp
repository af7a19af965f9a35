// Embedded video: a placed stream shows the picture of the frame its ratio
// names, decoded in order from the last key frame before it, over the
// stream's width x height under the placement's matrix. Malformed tags and
// packets never crash and leave the last good picture; pictures are
// charged to the movie's decoded-bitmap memory.
//
// The H.263 packets are made here with the library's own encoder.

#include "SwfBitmapDecoder.h"
#include "SwfCharacterLibrary.h"
#include "SwfConstants.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"
#include "SwfVideo.h"
#include "SwfWriter.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
}

#include <gtest/gtest.h>

#include <QColor>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace fnk::swf;

namespace {

constexpr int kVideoW = 64, kVideoH = 48;
// The video is placed at (20, 10) pixels, twice its size, on a 200 x 120 stage.
constexpr int kLeft = 20, kTop = 10, kScale = 2;
constexpr int kStageW = 200, kStageH = 120;

const std::vector<QColor> kColours = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(40, 50, 220),
                                      QColor(230, 220, 40), QColor(200, 60, 200)};
/// Stream frame i shows kColours[i] in a square in its middle (32 x 24
/// video pixels) on the colour of its group: frames 0 and 1 on that of key
/// frame 0, frames 2 to 4 on that of key frame 2. A predicted frame only
/// carries its square, so its border shows whether it was decoded after
/// the right frames.
const std::vector<int> kKeyFrames = {0, 2};
QColor BorderOf(size_t frame) { return kColours[frame < 2 ? 0 : 2]; }

/// Encodes the frames above, the ones in kKeyFrames as key frames.
std::vector<std::vector<uint8_t>> EncodeH263()
{
    std::vector<std::vector<uint8_t>> packets;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_FLV1);
    if (!codec)
        return packets;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    c->width = kVideoW;
    c->height = kVideoH;
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->time_base = {1, 25};
    c->gop_size = 500;
    // Frames that change whole would otherwise be made key frames.
    av_opt_set_int(c->priv_data, "sc_threshold", 1000000000, 0);
    c->max_b_frames = 0;
    c->flags |= AV_CODEC_FLAG_QSCALE;
    if (avcodec_open2(c, codec, nullptr) == 0) {
        frame->format = c->pix_fmt;
        frame->width = c->width;
        frame->height = c->height;
        av_frame_get_buffer(frame, 0);
        for (size_t i = 0; i < kColours.size(); ++i) {
            av_frame_make_writable(frame);
            for (int row = 0; row < kVideoH; ++row) {
                for (int col = 0; col < kVideoW; ++col) {
                    const bool square = col >= 16 && col < 48 && row >= 12 && row < 36;
                    const QColor colour = square ? kColours[i] : BorderOf(i);
                    const double r = colour.red(), g = colour.green(), b = colour.blue();
                    // BT.601, studio range.
                    frame->data[0][row * frame->linesize[0] + col] =
                        uint8_t(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255 + 0.5);
                    if (row % 2 == 0 && col % 2 == 0) {
                        frame->data[1][row / 2 * frame->linesize[1] + col / 2] =
                            uint8_t(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255 + 0.5);
                        frame->data[2][row / 2 * frame->linesize[2] + col / 2] =
                            uint8_t(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255 + 0.5);
                    }
                }
            }
            frame->pts = int64_t(i);
            frame->quality = FF_QP2LAMBDA * 2;
            const bool key = std::find(kKeyFrames.begin(), kKeyFrames.end(), int(i)) != kKeyFrames.end();
            frame->pict_type = key ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_P;
            if (avcodec_send_frame(c, frame) < 0)
                break;
            while (avcodec_receive_packet(c, packet) == 0) {
                packets.emplace_back(packet->data, packet->data + packet->size);
                av_packet_unref(packet);
            }
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&c);
    return packets;
}

const std::vector<std::vector<uint8_t>>& Packets()
{
    static const auto packets = EncodeH263();
    return packets;
}

std::vector<uint8_t> Le16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }

/// A movie of one stream (as `define` makes it, the plan's stream by
/// default) whose packets are given by frame number (an empty packet is
/// left out), and one timeline frame per entry of `ratios` moving the video
/// to that ratio. `extra` tags go in the first frame before the placement.
std::vector<uint8_t> VideoMovie(const std::vector<std::vector<uint8_t>>& packets, const std::vector<uint16_t>& ratios,
                                std::optional<VideoStreamPlan> plan = std::nullopt,
                                const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& extra = {},
                                std::function<uint16_t(SwfWriter&)> define = {})
{
    SwfWriter w(8, {0, kStageW * 20, 0, kStageH * 20}, 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    if (!plan)
        plan = VideoStreamPlan{uint16_t(packets.size()), kVideoW, kVideoH, 0, false, 2};
    const uint16_t id = define ? define(w) : w.DefineVideoStream(*plan);
    auto& t = w.Timeline();
    for (size_t f = 0; f < ratios.size(); ++f) {
        if (f < packets.size() && !packets[f].empty())
            t.VideoFrame(id, uint16_t(f), packets[f]);
        if (f == 0)
            for (const auto& [code, body] : extra)
                t.RawTag(code, body);
        Placement p;
        p.depth = 1;
        p.ratio = ratios[f];
        if (f == 0) {
            p.characterId = id;
            Matrix m;
            m.a = m.d = kScale;
            m.tx = kLeft * 20;
            m.ty = kTop * 20;
            p.matrix = m;
        }
        t.Place(p);
        t.ShowFrame();
    }
    return w.Finish(false);
}

QImage RenderFrame(SwfPlayer& player, int frame)
{
    player.GotoFrame(frame, false);
    return SwfRenderer::Render(player, QSize(kStageW, kStageH));
}

int Distance(QRgb a, const QColor& b)
{
    return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()), std::abs(qBlue(a) - b.blue())});
}

QRgb Centre(const QImage& img) { return img.pixel(kLeft + kVideoW * kScale / 2, kTop + kVideoH * kScale / 2); }
/// A point of the border around the square.
QRgb Border(const QImage& img) { return img.pixel(kLeft + 6 * kScale, kTop + 6 * kScale); }

constexpr int kTolerance = 24;

std::string Describe(QRgb c)
{
    return "(" + std::to_string(qRed(c)) + ", " + std::to_string(qGreen(c)) + ", " + std::to_string(qBlue(c)) + ")";
}

class VideoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Packets().size() != kColours.size())
            GTEST_SKIP() << "the library's H.263 encoder is not available";
    }
};

TEST_F(VideoTest, ShowsThePictureOfTheFrameItsRatioNames)
{
    // Timeline frame i moves the video to ratios[i]; stream frame 3 is left
    // out, so ratio 3 shows frame 2, and ratios past the end show the last.
    auto packets = Packets();
    packets[3].clear();
    const std::vector<uint16_t> ratios = {0, 1, 2, 3, 4, 900};
    const std::vector<int> shown = {0, 1, 2, 2, 4, 4};
    struct Order {
        const char* name;
        std::vector<int> frames;
    };
    const Order orders[] = {
        {"forward", {0, 1, 2, 3, 4, 5}},
        {"backward across key frames", {5, 4, 1, 0, 3}},
        {"straight to a predicted frame", {1}},
        {"to a frame after a later key frame", {0, 4, 2}},
        {"back within a group", {4, 2, 4, 1}},
    };
    for (const Order& order : orders) {
        SCOPED_TRACE(order.name);
        SwfPlayer player(SwfCharacterLibrary::Load(VideoMovie(packets, ratios)));
        for (int f : order.frames) {
            const QImage img = RenderFrame(player, f);
            ASSERT_FALSE(img.isNull());
            const size_t frame = size_t(shown[size_t(f)]);
            const QRgb c = Centre(img), b = Border(img);
            EXPECT_LE(Distance(c, kColours[frame]), kTolerance) << "timeline frame " << f << " shows " << Describe(c);
            EXPECT_LE(Distance(b, BorderOf(frame)), kTolerance)
                << "timeline frame " << f << " has a border of " << Describe(b);
        }
    }
}

TEST_F(VideoTest, CoversTheStreamSizeUnderItsMatrix)
{
    SwfPlayer player(SwfCharacterLibrary::Load(VideoMovie(Packets(), {0})));
    const QImage img = RenderFrame(player, 0);
    const int right = kLeft + kVideoW * kScale, bottom = kTop + kVideoH * kScale;
    const QColor white(255, 255, 255);
    struct Probe {
        int x, y;
        bool inside;
    };
    const Probe probes[] = {
        {kLeft + 1, kTop + 1, true},         {right - 2, bottom - 2, true},  {kLeft - 2, kTop + 20, false},
        {right + 1, kTop + 20, false},       {kLeft + 20, bottom + 1, false}, {kLeft + 20, kTop - 2, false},
    };
    for (const Probe& p : probes) {
        const QRgb c = img.pixel(p.x, p.y);
        EXPECT_LE(Distance(c, p.inside ? BorderOf(0) : white), kTolerance)
            << "at " << p.x << "," << p.y << ": " << Describe(c);
    }
}

/// An H.263 picture header declaring a picture of `w` x `h` (16-bit sizes)
/// followed by filler bytes.
std::vector<uint8_t> H263HeaderOfSize(uint16_t w, uint16_t h)
{
    std::vector<bool> bits;
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i)
            bits.push_back((v >> i) & 1);
    };
    put(1, 17);  // start code
    put(0, 5);   // version
    put(0, 8);   // temporal reference
    put(1, 3);   // sizes in 16 bits
    put(w, 16);
    put(h, 16);
    put(0, 2);   // intra
    std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i)
        if (bits[i])
            out[i / 8] |= uint8_t(0x80 >> (i % 8));
    out.resize(out.size() + 64, 0x5A);
    return out;
}

TEST_F(VideoTest, MalformedTagsAndPacketsLeaveTheLastGoodPicture)
{
    const auto& good = Packets();
    struct Case {
        const char* name;
        std::vector<uint8_t> movie;
        int shownAtFrame1;             ///< colour index at timeline frame 1, -1 for nothing drawn
        const char* warning;           ///< part of a load warning, or empty
    };
    auto withPacket1 = [&](std::vector<uint8_t> packet) {
        auto packets = good;
        packets[1] = std::move(packet);
        return VideoMovie(packets, {0, 1});
    };
    auto withRawTag = [&](uint16_t code, std::vector<uint8_t> body) {
        return VideoMovie(good, {0, 1}, std::nullopt, {{code, std::move(body)}});
    };
    std::vector<uint8_t> garbage(300);
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> stream = Le16(1);
    std::vector<uint8_t> unknownStream = Le16(9);
    unknownStream.insert(unknownStream.end(), {0, 0, 1, 2, 3});
    std::vector<uint8_t> beyond = Le16(1);
    beyond.insert(beyond.end(), {5, 0, 1, 2, 3});
    std::vector<uint8_t> noData = Le16(1);
    noData.insert(noData.end(), {1, 0});

    const std::vector<uint8_t> streamCutShort =
        VideoMovie(good, {0, 1}, std::nullopt, {}, [](SwfWriter& w) { return w.DefineRaw(60, {2, 0, kVideoW, 0}); });
    const Case cases[] = {
        {"garbage packet", withPacket1(garbage), 0, ""},
        {"packet declaring a huge picture", withPacket1(H263HeaderOfSize(60000, 60000)), 0, ""},
        {"single byte packet", withPacket1({0x00}), 0, ""},
        {"VideoFrame for a stream not defined", withRawTag(61, unknownStream), 1, "stream not defined"},
        {"VideoFrame beyond the stream's frames", withRawTag(61, beyond), 1, "beyond the stream"},
        {"VideoFrame without data", withRawTag(61, noData), 1, "without data"},
        {"VideoFrame cut short", withRawTag(61, {1, 0, 1}), 1, "cut short"},
        {"stream cut short", streamCutShort, -1, "DefineVideoStream cut short"},
        {"stream larger than a bitmap may be", VideoMovie(good, {0, 1}, VideoStreamPlan{5, 5000, kVideoH, 0, false, 2}), -1,
         "larger than"},
        {"codec not known", VideoMovie(good, {0, 1}, VideoStreamPlan{5, kVideoW, kVideoH, 0, false, 9}), -1, ""},
        {"stream of no size", VideoMovie(good, {0, 1}, VideoStreamPlan{5, 0, 0, 0, false, 2}), -1, ""},
    };
    const QColor white(255, 255, 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<const SwfCharacterLibrary> lib;
        ASSERT_NO_THROW(lib = SwfCharacterLibrary::Load(c.movie));
        bool warned = false;
        for (const std::string& w : lib->Warnings())
            warned = warned || w.find(c.warning) != std::string::npos;
        if (*c.warning)
            EXPECT_TRUE(warned) << "no warning naming \"" << c.warning << "\"";
        else
            EXPECT_TRUE(lib->Warnings().empty()) << lib->Warnings().front();
        SwfPlayer player(lib);
        RenderFrame(player, 0);
        const QImage img = RenderFrame(player, 1);
        ASSERT_FALSE(img.isNull());
        const QRgb centre = Centre(img);
        const QRgb border = Border(img);
        const size_t shown = size_t(std::max(c.shownAtFrame1, 0));
        EXPECT_LE(Distance(centre, c.shownAtFrame1 < 0 ? white : kColours[shown]), kTolerance) << Describe(centre);
        EXPECT_LE(Distance(border, c.shownAtFrame1 < 0 ? white : BorderOf(shown)), kTolerance) << Describe(border);
    }
}

TEST_F(VideoTest, KeyFramesAreToldFromTheirHeaders)
{
    const auto& h263 = Packets();
    // Screen video: 16 x 16 blocks over a 32 x 16 picture, so two blocks.
    const std::vector<uint8_t> screenWhole = {0x00, 32, 0x00, 16, 0, 1, 0xAA, 0, 1, 0xBB};
    const std::vector<uint8_t> screenPart = {0x00, 32, 0x00, 16, 0, 1, 0xAA, 0, 0};
    const std::vector<uint8_t> screenShort = {0x00, 32, 0x00, 16, 0, 5, 0xAA};
    struct Case {
        const char* name;
        VideoCodec codec;
        std::vector<uint8_t> packet;
        bool key;
    };
    const Case cases[] = {
        {"H.263 intra", VideoCodec::SorensonH263, h263[0], true},
        {"H.263 predicted", VideoCodec::SorensonH263, h263[1], false},
        {"H.263 without start code", VideoCodec::SorensonH263, {0x12, 0x34, 0x56, 0x78, 0x9A}, false},
        {"H.263 cut short", VideoCodec::SorensonH263, {0x00, 0x00, 0x84}, false},
        {"VP6 key", VideoCodec::Vp6, {0x64, 0x30, 0x01}, true},
        {"VP6 predicted", VideoCodec::Vp6, {0xE4, 0x30}, false},
        {"VP6 with alpha, key", VideoCodec::Vp6Alpha, {0x00, 0x00, 0x05, 0x64, 0x30}, true},
        {"VP6 with alpha, predicted", VideoCodec::Vp6Alpha, {0x00, 0x00, 0x05, 0xE4, 0x30}, false},
        {"VP6 with alpha, no header", VideoCodec::Vp6Alpha, {0x00, 0x00, 0x05}, false},
        {"screen video with every block", VideoCodec::ScreenVideo, screenWhole, true},
        {"screen video with a block left out", VideoCodec::ScreenVideo, screenPart, false},
        {"screen video cut short", VideoCodec::ScreenVideo, screenShort, false},
        {"empty packet", VideoCodec::Vp6, {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsVideoKeyFrame(uint8_t(c.codec), c.packet), c.key) << c.name;
}

TEST_F(VideoTest, PicturesAreChargedToTheMovieMemory)
{
    auto lib = SwfCharacterLibrary::Load(VideoMovie(Packets(), {0, 1, 2}));
    const auto* video = std::get_if<VideoCharacter>(lib->Find(1));
    ASSERT_NE(video, nullptr);
    ASSERT_EQ(video->frames.size(), 3u);
    {
        auto memory = std::make_shared<BitmapMemory>(kMaxDecodedBitmapBytes);
        VideoPlayback playback(1, memory);
        EXPECT_FALSE(playback.FrameAt(*video, lib->Movie().Data(), 2).isNull());
        EXPECT_EQ(playback.ShownFrame(), 2);
        EXPECT_GE(memory->Used(), size_t(kVideoW) * kVideoH * 4);
        const size_t used = memory->Used();
        // Going back decodes again from the key frame, in the same memory.
        EXPECT_FALSE(playback.FrameAt(*video, lib->Movie().Data(), 1).isNull());
        EXPECT_EQ(memory->Used(), used);
        // A playback gives its memory back when it goes.
        std::optional<VideoPlayback> second(std::in_place, 1, memory);
        second->FrameAt(*video, lib->Movie().Data(), 0);
        EXPECT_GT(memory->Used(), used);
        second.reset();
        EXPECT_EQ(memory->Used(), used);
    }
    {
        auto small = std::make_shared<BitmapMemory>(1000);
        VideoPlayback playback(1, small);
        EXPECT_TRUE(playback.FrameAt(*video, lib->Movie().Data(), 0).isNull());
        EXPECT_EQ(small->Used(), 0u);
        EXPECT_GE(small->Refusals(), 1);
    }
}

TEST_F(VideoTest, DecodingInOneCallKeepsWithinItsBudget)
{
    auto lib = SwfCharacterLibrary::Load(VideoMovie(Packets(), {0, 1, 2, 3, 4}));
    const auto* video = std::get_if<VideoCharacter>(lib->Find(1));
    ASSERT_NE(video, nullptr);
    auto memory = std::make_shared<BitmapMemory>(kMaxDecodedBitmapBytes);
    VideoPlayback playback(1, memory);
    int64_t spent = 0;
    EXPECT_TRUE(playback.FrameAt(*video, lib->Movie().Data(), 4, &spent).isNull()) << "a spent budget decodes nothing";
    // One picture's worth a call: frame 4 is reached from key frame 2 over three calls.
    for (int expected : {2, 3, 4}) {
        int64_t budget = 1;
        EXPECT_FALSE(playback.FrameAt(*video, lib->Movie().Data(), 4, &budget).isNull());
        EXPECT_EQ(playback.ShownFrame(), expected);
        EXPECT_EQ(budget, 1 - int64_t(kVideoW) * kVideoH);
    }
    int64_t budget = int64_t(kVideoW) * kVideoH * 10;
    playback.FrameAt(*video, lib->Movie().Data(), 1, &budget);
    EXPECT_EQ(playback.ShownFrame(), 1);
    EXPECT_EQ(budget, int64_t(kVideoW) * kVideoH * 8) << "going back decodes key frame 0, then frame 1";
}

} // namespace
