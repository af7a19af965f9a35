// The desktop image service: thumbnails and day pictures as 32-bit
// bottom-up BMPs drawn from real item movies installed through a package.
#include "core/collection/CollectionTestSupport.h"

#include "CFNKMovieImageService.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstring>
#include <sstream>

namespace fs = std::filesystem;
using namespace testsupport;
using fnk::swf::CFNKMovieImageService;
using fnk::swf::Rect;
using fnk::swf::Rgba;
using fnk::swf::SwfShapeBuilder;
using fnk::swf::SwfWriter;

namespace {

uint32_t Le32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) | uint32_t(uint8_t(b[at + 1])) << 8 | uint32_t(uint8_t(b[at + 2])) << 16 |
           uint32_t(uint8_t(b[at + 3])) << 24;
}

/// Checks the BMP layout (file header, 40-byte header with a positive
/// height, 32 bits, every other field 0) and returns the picture.
QImage ReadBmp(const std::string& b, int width, int height)
{
    const uint32_t pixels = uint32_t(width) * uint32_t(height) * 4;
    EXPECT_EQ(b.size(), 54 + pixels);
    if (b.size() != 54 + pixels)
        return {};
    EXPECT_EQ(b.substr(0, 2), "BM");
    EXPECT_EQ(Le32(b, 2), 54 + pixels);
    EXPECT_EQ(Le32(b, 6), 0u);
    EXPECT_EQ(Le32(b, 10), 54u);
    EXPECT_EQ(Le32(b, 14), 40u);
    EXPECT_EQ(Le32(b, 18), uint32_t(width));
    EXPECT_EQ(Le32(b, 22), uint32_t(height));
    EXPECT_EQ(Le32(b, 26), 1u | 32u << 16);  // planes, bits per pixel
    for (size_t at = 30; at < 54; at += 4)
        EXPECT_EQ(Le32(b, at), 0u) << "header field at " << at;
    QImage img(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const size_t at = 54 + (size_t(height - 1 - y) * width + x) * 4;  // bottom row first
            img.setPixel(x, y, qRgb(uint8_t(b[at + 2]), uint8_t(b[at + 1]), uint8_t(b[at])));
        }
    return img;
}

/// A movie of the given frame (pixels) on a white stage, with coloured
/// rectangles (pixels) drawn in order.
std::vector<uint8_t> RectMovie(Rect framePx, std::vector<std::pair<Rect, Rgba>> rects)
{
    auto tw = [](Rect r) { return Rect{r.xMin * 20, r.xMax * 20, r.yMin * 20, r.yMax * 20}; };
    SwfWriter w(6, tw(framePx), 12);
    w.SetBackgroundColor({255, 255, 255, 255});
    uint16_t depth = 1;
    for (const auto& [r, c] : rects) {
        SwfShapeBuilder b;
        b.Rectangle(tw(r), b.AddSolidFill(c), 0);
        w.Timeline().Place(depth++, w.DefineShape(b.Build()));
    }
    w.Timeline().ShowFrame();
    return w.Finish(true);
}

bool Near(QRgb got, Rgba want)
{
    return std::abs(qRed(got) - want.r) < 8 && std::abs(qGreen(got) - want.g) < 8 && std::abs(qBlue(got) - want.b) < 8;
}

constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 160, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255};

TEST(MovieImageService, ThumbnailIs96By122WhateverTheMovieFrame)
{
    // A wide movie: shown whole, aspect kept, centred; white above and below.
    const auto movie = RectMovie({0, 300, 0, 100}, {{{0, 300, 0, 100}, kRed}});
    std::istringstream in(std::string(movie.begin(), movie.end()));
    std::ostringstream out;
    CFNKMovieImageService service;
    service.ConvertThumbnail(in, out);
    const QImage img = ReadBmp(out.str(), 96, 122);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(Near(img.pixel(48, 61), kRed));
    EXPECT_TRUE(Near(img.pixel(48, 5), kWhite));
    EXPECT_TRUE(Near(img.pixel(48, 116), kWhite));
}

TEST(MovieImageService, MovieThatCannotBeDrawnWritesNothing)
{
    CFNKMovieImageService service;
    for (const std::string& bytes : {std::string(), std::string("FWS"), std::string("not a movie at all")}) {
        std::istringstream in(bytes);
        std::ostringstream out;
        service.ConvertThumbnail(in, out);
        EXPECT_TRUE(out.str().empty()) << bytes;
    }
}

class DayPictureTest : public DataRootTest {
protected:
    /// Installs one item (ID 70) whose selected part shows `image`.
    void InstallItem(const std::vector<uint8_t>& image)
    {
        m_image = image;
        fnk::package::PackagePlan plan;
        plan.storedType = fnk::package::kTypeItems;
        auto record = MakeRecord(70, 0, 400, 400, {1});
        plan.records = {record};
        plan.images.push_back({5, record.baseImage, m_image});
        plan.images.push_back({5, record.parts[0].mainImage, m_image});
        CFNKPackage package;
        package.ReadBytes(fnk::package::PackageWriter::Write(plan));
        m_outfit.AddItem(GetItem(70));
    }

    CFNKOutfit m_outfit;
    std::vector<uint8_t> m_image;
};

// The day canvas (280 x 318) is centred on the first image and aligned with
// its bottom: an image of exactly that size is the canvas. Green all over,
// blue on the close-up rectangle (97, 13, 86 x 98).
const Rect kCanvas{0, 280, 0, 318};
const Rect kCloseUp{97, 183, 13, 111};

TEST_F(DayPictureTest, PictureAShowsTheMergedOutfitAt70By80)
{
    InstallItem(RectMovie(kCanvas, {{kCanvas, kGreen}, {kCloseUp, kBlue}}));
    CFNKMovieImageService service;
    std::ostringstream out;
    service.RenderDayPicture(m_outfit, out);
    const QImage img = ReadBmp(out.str(), 70, 80);
    ASSERT_FALSE(img.isNull());
    EXPECT_TRUE(Near(img.pixel(35, 75), kGreen));
    EXPECT_TRUE(Near(img.pixel(35, 15), kBlue));  // canvas (140, 60), inside the close-up
}

TEST_F(DayPictureTest, PictureBHoldsTheWholeFigureAndTheCloseUp)
{
    InstallItem(RectMovie(kCanvas, {{kCanvas, kGreen}, {kCloseUp, kBlue}}));
    const fs::path temp = root.Path() / "diary" / "tmp";
    CFNKMovieImageService service(temp);
    std::ostringstream out;
    service.RenderDayAnimation(m_outfit, out);
    const std::string b = out.str();
    ASSERT_GE(b.size(), 8u);
    const uint32_t first = Le32(b, 0), second = Le32(b, 4);
    ASSERT_EQ(b.size(), 8 + size_t(first) + second);
    const std::string whole = b.substr(8, first), closeUp = b.substr(8 + first);
    const QImage a = ReadBmp(whole, 70, 80), c = ReadBmp(closeUp, 70, 80);
    ASSERT_FALSE(a.isNull());
    ASSERT_FALSE(c.isNull());
    EXPECT_TRUE(Near(a.pixel(35, 75), kGreen));
    // The close-up is the blue rectangle filling the picture.
    for (QPoint p : {QPoint(3, 3), QPoint(35, 40), QPoint(66, 76)})
        EXPECT_TRUE(Near(c.pixel(p), kBlue)) << p.x() << "," << p.y();
    // Both pictures are also kept in the temporary folder.
    auto fileText = [](const fs::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(fileText(temp / "canm1.bmp"), whole);
    EXPECT_EQ(fileText(temp / "canm2.bmp"), closeUp);
}

TEST_F(DayPictureTest, MergeErrorsReachTheCaller)
{
    InstallItem({'F', 'W', 'S', 6, 200, 0});  // declares more than it holds
    CFNKMovieImageService service;
    std::ostringstream a, b;
    EXPECT_THROW(service.RenderDayPicture(m_outfit, a), fnk::MovieError);
    EXPECT_THROW(service.RenderDayAnimation(m_outfit, b), fnk::MovieError);
    EXPECT_TRUE(b.str().empty());
}

} // namespace
