// The picture library built into share/vantrelle: every id the windows ask
// for is there at the size its layout needs, the numbering rules do not
// collide, shapes are solid, and the library is registered on demand,
// released when the event loop goes idle, and reported when missing.
#include "CImageBitmap.h"
#include "CResourceLibrary.h"
#include "PictureIds.h"
#include "data/DataPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <numeric>
#include <set>

namespace {

namespace pic = fnk::pictures;

TEST(PictureLibraryTest, EveryIdIsPresentAtItsLayoutSize)
{
    ASSERT_TRUE(CResourceLibrary::Exists()) << CResourceLibrary::Path().toStdString();
    const auto ids = pic::AllPictureIds();
    ASSERT_GT(ids.size(), 600u);
    for (int id : ids) {
        CImageBitmap b;
        ASSERT_NO_THROW(b.LoadFromResource(id)) << id;
        const auto size = pic::SizeOf(id);
        EXPECT_EQ(b.Width(), size.width) << id;
        EXPECT_EQ(b.Height(), size.height) << id;
    }
}

TEST(PictureLibraryTest, NumberingRulesDoNotCollide)
{
    EXPECT_TRUE(pic::CollidingIds().empty());
    // The month pages keep 474 + month number for all 24 months; the diary
    // tabs begin after them.
    EXPECT_EQ(pic::DiaryPage(23), 497);
    EXPECT_GT(pic::DiaryTabSelected(0), pic::DiaryPage(23));
    EXPECT_LT(pic::DiaryTabHover(11), pic::IconMask(0));
}

TEST(PictureLibraryTest, SizesFitTheLayouts)
{
    // Calendar: SAVE at 126,354 stays inside the white sheet (to 187,371).
    EXPECT_LE(126 + pic::kCalendarButtonWidth, 187);
    EXPECT_LE(354 + pic::kCalendarButtonHeight, 371);
    EXPECT_LE(173 + pic::kMenuButtonSize, 188);
    EXPECT_LE(136 + pic::kCalendarHeaderWidth, 173);
    // Closet tabs fill 582 pixels, diary tabs 500.
    int closet = 0, diary = 0;
    for (int t = 0; t < 9; ++t)
        closet += pic::ClosetTabWidth(t);
    for (int t = 0; t < 12; ++t)
        diary += pic::DiaryTabWidth(t);
    EXPECT_EQ(closet, 582);
    EXPECT_EQ(diary, 500);
    // The icon is at most 50 x 35; the month label sheet holds 24 x 32 cells.
    EXPECT_LE(pic::kIconWidth, 50);
    EXPECT_LE(pic::kIconHeight, 35);
    EXPECT_EQ(pic::SizeOf(pic::kMonthLabels).width, 81 * 24);
    EXPECT_EQ(pic::SizeOf(pic::kMonthLabels).height, 13 * 32);
    // Closet buttons do not overlap and stay inside the window.
    EXPECT_LE(396 + pic::kClosetButtonWidth, 489);
    EXPECT_LE(489 + pic::kClosetButtonWidth, 582);
    // Message dialog buttons do not overlap in any kind.
    EXPECT_LE(228 + pic::kCancelWidth, 310);
    EXPECT_LE(225 + pic::kOkWidth, 313);
    EXPECT_LE(313 + pic::kCancelWidth, pic::kMessageWidth);
}

TEST(PictureLibraryTest, ShapesAreSolidAndFillTheirPicture)
{
    struct Row {
        int shape;
        double minCoverage;   // share of the bounding box that is inside
    };
    const Row rows[] = {
        {pic::kMessageOutline, 0.95}, {pic::kOkShape, 0.85},          {pic::kCancelShape, 0.85},
        {pic::kAboutShape, 0.95},     {pic::ClosetTabShape(0), 0.9},   {pic::DiaryTabShape(11), 0.85},
        {pic::kBalloonShape, 0.7},    {pic::IconMask(3), 0.3},         {pic::kArrowShape, 0.8},
    };
    for (const auto& row : rows) {
        CImageBitmap b;
        b.LoadFromResource(row.shape);
        const auto region = b.MakeRegion(0xFFFFFF);
        ASSERT_TRUE(region) << row.shape;
        long area = 0;
        for (const QRect& r : *region)
            area += long(r.width()) * r.height();
        EXPECT_GE(double(area) / (b.Width() * b.Height()), row.minCoverage) << row.shape;
        // Only black and white: an exact outline.
        for (int y = 0; y < b.Height(); ++y)
            for (int x = 0; x < b.Width(); ++x) {
                const QRgb p = b.Image().pixel(x, y) & 0xFFFFFFu;
                ASSERT_TRUE(p == 0 || p == 0xFFFFFFu) << row.shape << " at " << x << "," << y;
            }
    }
}

TEST(PictureLibraryTest, MissingIdRaisesTheResourceError)
{
    CImageBitmap b;
    try {
        b.LoadFromResource(99999);
        FAIL() << "no error";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.Id(), 99999);
    }
    EXPECT_FALSE(CResourceLibrary::Has(1));
    EXPECT_TRUE(CResourceLibrary::Has(pic::kMessageBack));
}

TEST(PictureLibraryTest, RegisteredOnRequestAndReleasedWhenIdle)
{
    CResourceLibrary::Release();
    EXPECT_FALSE(CResourceLibrary::IsRegistered());
    const int before = CResourceLibrary::RegistrationCount();
    CImageBitmap b;
    b.LoadFromResource(pic::kMessageBack);
    b.LoadFromResource(pic::kMessageNotice);
    EXPECT_TRUE(CResourceLibrary::IsRegistered());
    EXPECT_EQ(CResourceLibrary::RegistrationCount(), before + 1);   // once for both pictures
    // The event loop's next idle pass releases it.
    QEventLoop loop;
    QTimer::singleShot(30, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_FALSE(CResourceLibrary::IsRegistered());
    b.LoadFromResource(pic::kMessageBack);
    EXPECT_EQ(CResourceLibrary::RegistrationCount(), before + 2);
    CResourceLibrary::Release();
}

TEST(PictureLibraryTest, MissingLibraryFileRaisesAndIsReported)
{
    const QString real = CResourceLibrary::Path();
    CResourceLibrary::SetPath(QStringLiteral("/nonexistent/VantrelleRes.rcc"));
    EXPECT_FALSE(CResourceLibrary::Exists());
    CImageBitmap b;
    try {
        b.LoadFromResource(pic::kMessageBack);
        ADD_FAILURE() << "no error";
    } catch (const ResourceError& e) {
        EXPECT_EQ(e.Id(), 0);
    }
    CResourceLibrary::SetPath(real);
    EXPECT_TRUE(CResourceLibrary::Exists());
}

TEST(PictureLibraryTest, BuildTreeLibraryIsWhereTheInstallationCheckLooks)
{
    // The build tree's share folder holds the library under the name the
    // installation check tests.
    const QFileInfo library(CResourceLibrary::Path());
    EXPECT_EQ(library.fileName().toStdString(), std::string(fnk::kResourceLibraryName));
    EXPECT_TRUE(library.isFile());
    EXPECT_TRUE(library.absolutePath().endsWith(QStringLiteral("share/vantrelle")));
}

} // namespace
