// Each day's Fennock composes into the closet's 186 x 330 picture and
// renders with its body and clothes in place: every worn item draws on or
// right beside the body, stays visible in the whole outfit, and the body
// shows wherever no clothing covers it.

#include "ContentTestSupport.h"
#include "TempDir.h"

#include "MovieGuiApp.h"
#include "MovieSnapshot.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKDressRule.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemImage.h"
#include "collection/CFNKItemPart.h"
#include "collection/CFNKItemStore.h"
#include "collection/CFNKOutfit.h"
#include "collection/CFNKPackage.h"
#include "collection/MovieComposer.h"

#include <QImage>

#include <map>
#include <set>
#include <sstream>

using namespace content_test;

namespace {

constexpr int kW = 186, kH = 330;
constexpr double kCentreX = 93;

QImage Render(std::span<const uint8_t> movie)
{
    std::string error;
    QImage img = fnk::swf::MovieSnapshot::RenderFirstFrame(movie, QSize(kW, kH), &error);
    EXPECT_FALSE(img.isNull()) << error;
    return img.convertToFormat(QImage::Format_RGB32);
}

std::vector<uint8_t> ImageData(const CFNKItemImage* image)
{
    std::vector<uint8_t> data;
    EXPECT_TRUE(image && CFNKItemStore::ReadImageData(image->GetPath(), data));
    return data;
}

/// The movies of an item's shown part: main image, then extras.
std::vector<std::vector<uint8_t>> ShownMovies(const CFNKItem& item)
{
    std::vector<std::vector<uint8_t>> movies;
    if (const CFNKItemPart* part = item.GetSelectedPart()) {
        movies.push_back(ImageData(part->GetMainImage()));
        for (const auto& extra : part->ExtraImages())
            movies.push_back(ImageData(extra.get()));
    }
    return movies;
}

QImage ComposeAndRender(const std::vector<uint8_t>& body, const std::vector<std::vector<uint8_t>>& layers)
{
    std::vector<std::span<const uint8_t>> views(layers.begin(), layers.end());
    return Render(fnk::MovieComposer::ComposeCharacterPicture(body, views));
}

bool Differs(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 24;
}

using Mask = std::vector<uint8_t>;

Mask DifferenceMask(const QImage& a, const QImage& b)
{
    Mask m(kW * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            m[y * kW + x] = Differs(a.pixel(x, y), b.pixel(x, y));
    return m;
}

Mask Dilated(const Mask& m, int r)
{
    Mask out(m.size(), 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (m[y * kW + x])
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx) {
                        const int xx = x + dx, yy = y + dy;
                        if (xx >= 0 && yy >= 0 && xx < kW && yy < kH)
                            out[yy * kW + xx] = 1;
                    }
    return out;
}

size_t Count(const Mask& m) { return static_cast<size_t>(std::count(m.begin(), m.end(), 1)); }

/// Where on the figure each kind belongs: the band its drawing's centre of
/// mass must fall in (head at y 44..125, torso 120..223, feet 290..306).
struct Band {
    std::vector<int> kinds;
    double yMin, yMax;
};

const std::vector<Band>& Bands()
{
    using namespace dress;
    static const std::vector<Band> bands{
        {{kGlasses, kFace}, 70, 115},
        {{kHairF}, 10, 100},
        {{kMuffler}, 110, 160},
        {{kTShirt, kShirtInWt, kShirtIn, kShirtOutWt, kShirtOut, kShirtOutNt, kVestInn, kTie, kSwim}, 120, 230},
        {{kOnePiece, kOnePieceOutF, kVestOutF, kOuterF, kCoatF, kKimono, kKimonoM, kWhole}, 130, 260},
        {{kObi, kObiM}, 170, 215},
        {{kBottomA, kBottomC, kBottomAS, kBottomCS}, 200, 300},
        {{kShoes, kShoesL, kZori, kSocks}, 250, 320},
        {{kGlovesF}, 180, 215},
    };
    return bands;
}

/// The centre of mass of a mask; false when it is empty.
bool Centre(const Mask& m, double& x, double& y)
{
    double sx = 0, sy = 0;
    size_t n = 0;
    for (size_t i = 0; i < m.size(); ++i)
        if (m[i]) {
            sx += static_cast<double>(i % kW);
            sy += static_cast<double>(i / kW);
            ++n;
        }
    if (n == 0)
        return false;
    x = sx / static_cast<double>(n);
    y = sy / static_cast<double>(n);
    return true;
}

/// Checks one character package; returns the number of clothing items checked.
size_t CheckDay(const fs::path& file)
{
    SCOPED_TRACE(file.string());
    CFNKPackage package;
    package.Read(file.string());
    CFNKCharacter character;
    package.MakeCharacter(character);
    std::ostringstream composed(std::ios::binary);
    character.WritePicture(composed);
    const std::string bytes = composed.str();
    const auto header = fnk::MovieComposer::ReadHeader(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(header.frame.xMax - header.frame.xMin, kW * 20);
    EXPECT_EQ(header.frame.yMax - header.frame.yMin, kH * 20);
    const QImage whole = Render(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));

    std::vector<uint8_t> body;
    std::vector<CFNKItem*> clothes;
    for (CFNKItem* item : character.GetOutfit().GetItems()) {
        if (item->GetCategory() == 9) {
            const auto movies = ShownMovies(*item);
            EXPECT_EQ(movies.size(), 1u);
            if (!movies.empty())
                body = movies.front();
        } else {
            clothes.push_back(item);
        }
    }
    if (body.empty()) {
        ADD_FAILURE() << "no body picture";
        return 0;
    }
    const QImage bare = ComposeAndRender(body, {});
    Mask silhouette(kW * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            silhouette[y * kW + x] = Differs(bare.pixel(x, y), qRgb(255, 255, 255));
    EXPECT_GT(Count(silhouette), static_cast<size_t>(kW * kH / 8)) << "the body fills its frame";
    const Mask nearBody = Dilated(silhouette, 2);

    Mask clothing(kW * kH, 0);
    size_t checked = 0;
    for (CFNKItem* item : clothes) {
        const QImage alone = ComposeAndRender(body, ShownMovies(*item));
        const Mask drawn = DifferenceMask(alone, bare);
        const size_t area = Count(drawn);
        const int key = item->GetSelectedPart() ? item->GetSelectedPart()->GetKey() : -1;
        // Short bottoms vanish under a long coat (part 2). Under a whole
        // costume (part 0) garments vanish and accessories stay.
        if (key == 2 && (item->GetKind() == dress::kBottomAS || item->GetKind() == dress::kBottomCS)) {
            EXPECT_EQ(area, 0u) << "item " << item->GetItemID() << " part " << key << " shows";
            continue;
        }
        if (key == 0 && area == 0)
            continue;
        EXPECT_GT(area, 20u) << "item " << item->GetItemID() << " part " << key << " draws nothing";
        size_t onBody = 0;
        for (size_t i = 0; i < drawn.size(); ++i) {
            onBody += drawn[i] && nearBody[i];
            clothing[i] |= drawn[i];
        }
        // Things held in a hand reach away from it; everything touches the body.
        EXPECT_GT(onBody, std::min<size_t>(area / 4, 40)) << "item " << item->GetItemID() << " floats off the body";
        double cx = 0, cy = 0;
        Centre(drawn, cx, cy);
        for (const Band& band : Bands())
            if (std::count(band.kinds.begin(), band.kinds.end(), item->GetKind())) {
                EXPECT_GE(cy, band.yMin) << "item " << item->GetItemID() << " part " << key << " sits too high";
                EXPECT_LE(cy, band.yMax) << "item " << item->GetItemID() << " part " << key << " sits too low";
            }
        // Things held sit on their own side: the right hand is the viewer's left.
        if (item->GetKind() == dress::kRHandF) {
            EXPECT_LT(cx, kCentreX) << "item " << item->GetItemID();
        }
        if (item->GetKind() == dress::kLHandF) {
            EXPECT_GT(cx, kCentreX) << "item " << item->GetItemID();
        }
        ++checked;
    }
    // In the whole outfit, clothing is still seen where it was drawn (each
    // layer on top of the ones below), and the body shows everywhere else.
    const Mask changed = DifferenceMask(whole, bare);
    size_t clothingSeen = 0;
    for (size_t i = 0; i < changed.size(); ++i)
        clothingSeen += clothing[i] && changed[i];
    EXPECT_GE(clothingSeen * 100, Count(clothing) * 90) << "clothes are hidden in the composed picture";
    const Mask covered = Dilated(clothing, 1);
    size_t bodyArea = 0, bodyUnchanged = 0;
    for (size_t i = 0; i < silhouette.size(); ++i)
        if (silhouette[i] && !covered[i]) {
            ++bodyArea;
            bodyUnchanged += !changed[i];
        }
    EXPECT_GT(bodyArea, Count(silhouette) / 20) << "the body hardly shows";
    EXPECT_GE(bodyUnchanged * 100, bodyArea * 98) << "the body is drawn over where no clothing is";
    size_t outside = 0;
    for (size_t i = 0; i < changed.size(); ++i)
        outside += changed[i] && !clothing[i] && !silhouette[i];
    EXPECT_LT(outside, 40u) << "the composed picture draws what no layer drew";
    return checked;
}

} // namespace

// Rendering every day takes long; every seventh day, every festival day and
// every Free Fennock give every outfit template and each month.
TEST(ComposedDays, SampledDaysShowBodyAndClothesInPlace)
{
    ASSERT_TRUE(ContentPresent());
    fnk::swf::MovieGuiApp::EnsureInstance();
    TempDir temp;
    ItemsFolderScope scope(temp.Path());
    const std::set<std::string> festivals{"20020214", "20020303", "20020505", "20020707", "20021031",
                                          "20021224", "20021225", "20030101", "20030102"};
    std::vector<fs::path> sample;
    const auto daily = PackagesIn(ContentDir() / "content" / "daily");
    for (size_t i = 0; i < daily.size(); ++i)
        if (i % 7 == 0 || festivals.count(daily[i].stem().string()))
            sample.push_back(daily[i]);
    for (const auto& f : PackagesIn(ContentDir() / "content" / "free"))
        sample.push_back(f);
    ASSERT_GT(sample.size(), 60u);
    size_t items = 0;
    for (const auto& file : sample)
        items += CheckDay(file);
    EXPECT_GT(items, sample.size() * 2);
}


/// A movie that fills the whole figure frame with green, behind everything.
static std::vector<uint8_t> Backdrop()
{
    fnk::swf::SwfWriter w(6, {0, kW * 20, 0, kH * 20}, 12);
    fnk::swf::SwfShapeBuilder b;
    b.SetStyles(0, b.AddSolidFill({0, 200, 0, 255}), 0);
    b.MoveTo(0, 0);
    b.LineTo(kW * 20, 0);
    b.LineTo(kW * 20, kH * 20);
    b.LineTo(0, kH * 20);
    b.LineTo(0, 0);
    w.Timeline().Place(1, w.DefineShape(b.Build()));
    w.Timeline().ShowFrame();
    return w.Finish(false);
}

// Back halves (the extra images of coats, bags, hats, things held) lie on
// the -B layers behind the body: drawn alone with a body, they show only
// beside it and never over it.
TEST(ComposedDays, BackHalvesStayBehindTheBody)
{
    ASSERT_TRUE(ContentPresent());
    fnk::swf::MovieGuiApp::EnsureInstance();
    const auto packages = LoadAll(AllPackages());
    std::map<int32_t, fnk::package::ItemRecord> items;
    std::map<int32_t, std::span<const uint8_t>> images;
    for (const auto& p : packages) {
        for (const auto& r : p->contents.records)
            items.emplace(r.id, r);
        for (const auto& image : p->contents.images)
            images.emplace(image.number, image.data);
    }
    const auto body = std::find_if(items.begin(), items.end(), [](const auto& e) { return e.second.category == 9; });
    ASSERT_NE(body, items.end());
    const auto bodyMovie = images.at(body->second.parts.at(0).mainImage);
    const QImage bare = Render(fnk::MovieComposer::ComposeCharacterPicture(bodyMovie, {}));
    Mask silhouette(kW * kH, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            silhouette[y * kW + x] = Differs(bare.pixel(x, y), qRgb(255, 255, 255));
    // Where the body is opaque: a backdrop filling the frame behind it does
    // not change those pixels (the gaps between arms and legs and the
    // translucent ground shadow let it through). Outline pixels are left
    // out: they are anti-aliased against whatever lies behind.
    const QImage onBackdrop = Render(fnk::MovieComposer::ComposeCharacterPicture(bodyMovie, {Backdrop()}));
    Mask open(kW * kH, 0);
    for (size_t i = 0; i < open.size(); ++i)
        open[i] = !silhouette[i] || Differs(onBackdrop.pixel(int(i % kW), int(i / kW)), bare.pixel(int(i % kW), int(i / kW)));
    const Mask grown = Dilated(open, 1);
    const Mask edge = Dilated(silhouette, 1);
    Mask inner(kW * kH, 0);
    for (size_t i = 0; i < inner.size(); ++i)
        inner[i] = !grown[i];
    EXPECT_GT(Count(inner), Count(silhouette) / 2);

    size_t backHalves = 0;
    std::set<int32_t> seen;
    for (const auto& [id, r] : items) {
        for (const auto& part : r.parts) {
            for (int32_t extra : part.extraImages) {
                if (!seen.insert(extra).second)
                    continue;
                SCOPED_TRACE("item " + std::to_string(id) + " image " + std::to_string(extra));
                const QImage picture = Render(fnk::MovieComposer::ComposeCharacterPicture(bodyMovie, {images.at(extra)}));
                const Mask drawn = DifferenceMask(picture, bare);
                size_t overBody = 0, besideBody = 0;
                for (size_t i = 0; i < drawn.size(); ++i) {
                    overBody += drawn[i] && inner[i];
                    besideBody += drawn[i] && !edge[i];
                }
                EXPECT_EQ(overBody, 0u) << "a back half shows over the body";
                EXPECT_GT(besideBody, 0u) << "a back half that never shows";
                ++backHalves;
            }
        }
    }
    EXPECT_GT(backHalves, 20u);
}
