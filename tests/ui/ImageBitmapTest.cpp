// CImageBitmap: regions from pictures (batched exactly like a single pass),
// the transparent colour rules, drawing with masks, deferred files and the
// movie snapshot.
#include "CImageBitmap.h"
#include "SwfWriter.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

/// The region built in one pass: one rectangle per opaque run, all united.
QRegion SinglePassRegion(const QImage& image, uint32_t transparent)
{
    // Each opaque pixel is added as a 1 x 1 rectangle and QRegion merges them. The area therefore
    // matches a run-by-run build, although the rectangles may split differently. Only the low 24
    // bits are compared, so alpha is ignored.
    QRegion region;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != transparent)
                region += QRect(x, y, 1, 1);
    return region;
}

/// A picture with many short runs: a checker of 3-pixel runs plus a disc.
QImage ManyRuns(int w, int h)
{
    // A pixel is coloured where x / 3 + y is even, giving 3-pixel runs that swap place on every
    // row. For example, row 0 colours x 0 to 2 and leaves 3 to 5 white. The red value 10 + x % 200
    // never reaches 255, so no run is white.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if ((x / 3 + y) % 2 == 0)
                image.setPixel(x, y, qRgb(10 + x % 200, 20, 30));
    QPainter p(&image);
    p.setBrush(Qt::black);
    // The black disc adds runs of other lengths on top of the checker.
    p.drawEllipse(QPoint(w / 2, h / 2), w / 4, h / 4);
    return image;
}

TEST(ImageBitmapTest, RegionOfManyRunsEqualsTheSinglePassRegion)
{
    for (QSize size : {QSize(40, 30), QSize(97, 61), QSize(582, 40)}) {
        CImageBitmap b;
        b.SetImage(ManyRuns(size.width(), size.height()));
        const auto region = b.MakeRegion(0xFFFFFF);
        ASSERT_TRUE(region.has_value());
        if (size.height() >= 40) {   // more runs than one batch holds
            EXPECT_GT(region->rectCount(), CImageBitmap::kRegionBatch) << size.width() << "x" << size.height();
        }
        // An empty symmetric difference means the two regions cover the same pixels, however each
        // is split into rectangles.
        EXPECT_TRUE(region->xored(SinglePassRegion(b.Image(), 0xFFFFFF)).isEmpty())
            << size.width() << "x" << size.height();
    }
}

TEST(ImageBitmapTest, TransparentColourRules)
{
    struct Case {
        const char* name;
        QRgb background;
        QRgb blob;
        int64_t colour;   // platform word: red in the low byte
        bool blobOnly;    // the region is the blob alone (else: everything but the blob)
    };
    const Case cases[] = {
        {"white", qRgb(255, 255, 255), qRgb(0, 0, 0), 0xFFFFFF, true},
        {"red given as 0x0000FF", qRgb(255, 0, 0), qRgb(0, 0, 255), 0x0000FF, true},
        {"blue given as 0xFF0000", qRgb(0, 0, 255), qRgb(255, 0, 0), 0xFF0000, true},
        {"-1 takes the bottom-left pixel", qRgb(12, 34, 56), qRgb(200, 200, 200), -1, true},
        {"a colour that is absent keeps everything", qRgb(1, 2, 3), qRgb(4, 5, 6), 0x00FF00, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image(20, 10, QImage::Format_RGB32);
        // The blob fills columns 3 to 8 of rows 2 to 4, so the bottom-left pixel (0, 9) always has
        // the background colour.
        image.fill(c.background);
        for (int y = 2; y < 5; ++y)
            for (int x = 3; x < 9; ++x)
                image.setPixel(x, y, c.blob);
        CImageBitmap b;
        b.SetImage(image);
        const auto region = b.MakeRegion(c.colour);
        ASSERT_TRUE(region);
        // When the colour is absent, nothing is transparent and the whole 20 x 10 picture stays.
        const QRegion expected = c.blobOnly ? QRegion(3, 2, 6, 3) : QRegion(0, 0, 20, 10);
        EXPECT_TRUE(region->xored(expected).isEmpty());
        EXPECT_EQ(region->rectCount(), 1);   // identical rows make one rectangle
    }
}

TEST(ImageBitmapTest, OnlyTheLow24BitsAreCompared)
{
    QImage image(4, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00FFFFFFu);   // transparent white: still white
    image.setPixel(1, 0, 0x80FFFFFFu);
    image.setPixel(2, 0, 0xFF000000u);
    image.setPixel(3, 0, 0x12FFFFFFu);
    CImageBitmap b;
    b.SetImage(image);
    // Pixels 0, 1 and 3 are white in their low 24 bits whatever their alpha, so only pixel 2
    // remains.
    EXPECT_TRUE(b.MakeRegion(0xFFFFFF)->xored(QRegion(2, 0, 1, 1)).isEmpty());
}

TEST(ImageBitmapTest, WhollyTransparentPictureGivesAnEmptyRegionAndNoPictureNone)
{
    CImageBitmap b;
    // A bitmap with no picture gives no region at all, and MakeRegionOrBounds turns that into an
    // empty region.
    EXPECT_FALSE(b.MakeRegion(0xFFFFFF).has_value());
    EXPECT_EQ(b.MakeRegionOrBounds(0xFFFFFF), QRegion());
    b.SetSize(8, 8);
    QPainter(&b.Image()).fillRect(0, 0, 8, 8, Qt::white);
    const auto region = b.MakeRegion(0xFFFFFF);
    ASSERT_TRUE(region);
    // A picture that is all transparent gives a region that is present but empty, which differs
    // from having no picture.
    EXPECT_TRUE(region->isEmpty());
}

TEST(ImageBitmapTest, EmptyPictureDrawsNothing)
{
    CImageBitmap b;
    QImage target(4, 4, QImage::Format_RGB32);
    target.fill(Qt::green);
    QPainter p(&target);
    EXPECT_FALSE(b.Draw(p));
    EXPECT_FALSE(b.Stretch(p, 4, 4));
    EXPECT_FALSE(b.DrawPart(p, QRect(0, 0, 2, 2)));
    p.end();
    // None of the three draw calls may touch the target.
    EXPECT_EQ(target.pixel(1, 1), QColor(Qt::green).rgb());
}

TEST(ImageBitmapTest, MaskAndPictureCombineLikeAndThenOr)
{
    // Mask: black where the picture goes, white where the background shows;
    // picture: black where the background shows.
    QImage mask(2, 1, QImage::Format_RGB32), image(2, 1, QImage::Format_RGB32);
    mask.setPixel(0, 0, qRgb(0, 0, 0));
    mask.setPixel(1, 0, qRgb(255, 255, 255));
    image.setPixel(0, 0, qRgb(10, 200, 30));
    image.setPixel(1, 0, qRgb(0, 0, 0));
    CImageBitmap m, i;
    m.SetImage(mask);
    i.SetImage(image);
    QImage target(2, 1, QImage::Format_RGB32);
    target.fill(qRgb(90, 80, 70));
    QPainter p(&target);
    // AND with the mask: black makes pixel 0 zero, and white keeps pixel 1 at (90, 80, 70).
    ASSERT_TRUE(m.Draw(p, RasterOp::SrcAnd));
    // OR with the picture: pixel 0 becomes 0 | (10, 200, 30), and pixel 1 stays (90, 80, 70) | 0.
    ASSERT_TRUE(i.Draw(p, RasterOp::SrcPaint));
    p.end();
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFFu, qRgb(10, 200, 30) & 0xFFFFFFu);
    EXPECT_EQ(target.pixel(1, 0) & 0xFFFFFFu, qRgb(90, 80, 70) & 0xFFFFFFu);
}

TEST(ImageBitmapTest, DeferredFileLoadsAtTheFirstDraw)
{
    TempDir dir;
    const QString path = QString::fromStdString((dir.Path() / "late.bmp").string());
    CImageBitmap source;
    source.SetSize(3, 2);
    source.Image().fill(qRgb(1, 2, 3));
    ASSERT_TRUE(source.WriteBmp(path));

    CImageBitmap late;
    late.SetDeferredFile(path);
    // Only the path is stored until the first draw.
    EXPECT_TRUE(late.IsEmpty());   // nothing read yet
    QImage target(3, 2, QImage::Format_RGB32);
    QPainter p(&target);
    EXPECT_TRUE(late.Draw(p));
    p.end();
    EXPECT_EQ(late.Size(), QSize(3, 2));
    // 0x010203 is qRgb(1, 2, 3) without its alpha byte.
    EXPECT_EQ(target.pixel(0, 0) & 0xFFFFFFu, 0x010203u);

    CImageBitmap missing;
    missing.SetDeferredFile(path + QStringLiteral(".gone"));
    QPainter q(&target);
    // A deferred file that cannot be read makes Draw return false.
    EXPECT_FALSE(missing.Draw(q));
}

TEST(ImageBitmapTest, SetSizeDropsThePicture)
{
    CImageBitmap b;
    b.SetSize(5, 7);
    EXPECT_EQ(b.Size(), QSize(5, 7));
    b.SetSize(0, 7);
    // A zero width leaves no picture, even though the height is non-zero.
    EXPECT_TRUE(b.IsEmpty());
}

TEST(ImageBitmapTest, MovieSnapshotRendersTheFirstFrame)
{
    using namespace fnk::swf;
    SwfWriter w(6, {0, 2000, 0, 2000}, 12);
    w.SetBackgroundColor({0, 0, 255, 255});
    w.Timeline().ShowFrame();
    // The movie has a blue background and one shown frame.
    const std::vector<uint8_t> bytes = w.Finish(true);

    CImageBitmap b;
    // The snapshot is rendered at the requested 40 x 30 size, and its centre pixel must be the
    // background blue.
    ASSERT_TRUE(b.LoadFromMovieSnapshot(bytes, 40, 30));
    EXPECT_EQ(b.Size(), QSize(40, 30));
    EXPECT_EQ(b.Image().pixel(20, 15) & 0xFFFFFFu, 0x0000FFu);
    const std::vector<uint8_t> junk{1, 2, 3};
    // Bytes that are not a movie make the load fail.
    EXPECT_FALSE(b.LoadFromMovieSnapshot(junk, 40, 30));
}

} // namespace
