// Writer → reader round trips: bit fields, records, shapes, bitmaps, the
// header and tag list.
#include "ByteReader.h"
#include "ByteWriter.h"
#include "SwfBitReader.h"
#include "SwfBitWriter.h"
#include "SwfBitmapDecoder.h"
#include "SwfCharacterLibrary.h"
#include "SwfConstants.h"
#include "SwfReader.h"
#include "SwfShapeBuilder.h"
#include "SwfShapeParser.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <QBuffer>

using namespace fnk;
using namespace fnk::swf;

namespace {

TEST(SwfBits, FieldsRoundTrip)
{
    struct Row {
        bool isSigned;
        int64_t value;
        unsigned bits;
    };
    const std::vector<Row> rows = {
        {false, 0, 1}, {false, 1, 1}, {false, 31, 5}, {false, 0xFFFFFFFF, 32}, {true, -1, 1}, {true, -16, 5},
        {true, 15, 5},  {true, -65536, 18}, {true, 2147483647, 32}, {true, -2147483647 - 1, 32},
    };
    ByteWriter out;
    {
        // The writer lives in its own block, so its lifetime ends before the bytes are read back.
        SwfBitWriter w(out);
        for (const Row& r : rows)
            r.isSigned ? w.SB(static_cast<int32_t>(r.value), r.bits) : w.UB(static_cast<uint32_t>(r.value), r.bits);
    }
    ByteReader in(out.Data());
    SwfBitReader r(in);
    for (const Row& row : rows) {
        int64_t got = row.isSigned ? int64_t(r.SB(row.bits)) : int64_t(r.UB(row.bits));
        EXPECT_EQ(got, row.value) << "bits " << row.bits;
    }
    // Ok() stays true only if no read ran past the written data.
    EXPECT_TRUE(r.Ok());
}

TEST(SwfBits, RecordsRoundTrip)
{
    const std::vector<Matrix> matrices = {
        {}, Matrix::Translate(-400, 12345), Matrix::Scale(2.5, -0.5), {0.5, -0.25, 0.75, 1.5, 100, -200},
    };
    const std::vector<ColorTransform> transforms = {
        {}, {0.5, 1, 1, 0.25, 0, 0, 0, 0}, {1, 1, 1, 1, 255, -255, 10, -10}, {2, 0, -1, 1, 30, 0, 0, 0},
    };
    const std::vector<Rect> rects = {{0, 0, 0, 0}, {-20, 8000, -1, 6000}, {-100000, 100000, -5, 5}};
    ByteWriter out;
    {
        SwfBitWriter w(out);
        for (const auto& m : matrices)
            w.WriteMatrix(m);
        for (const auto& t : transforms)
            w.WriteColorTransform(t, true);
        for (const auto& rc : rects)
            w.WriteRect(rc);
    }
    ByteReader in(out.Data());
    SwfBitReader r(in);
    for (const auto& m : matrices)
        EXPECT_EQ(r.ReadMatrix(), m);
    for (const auto& t : transforms)
        EXPECT_EQ(r.ReadColorTransform(true), t);
    for (const auto& rc : rects)
        EXPECT_EQ(r.ReadRect(), rc);
    // AtEnd shows the reader consumed exactly the bytes written, no more and no fewer.
    EXPECT_TRUE(in.AtEnd());
}

// Sample shapes covering one feature each: 0 a solid rectangle, 1 a radial gradient with an
// outline, 2 two style groups with a focal gradient, and any other value a clipped bitmap fill
// with a separate curved line.
Shape SampleShape(int variant)
{
    SwfShapeBuilder b;
    switch (variant) {
    case 0:
        b.Rectangle({0, 2000, 0, 1000}, b.AddSolidFill({255, 0, 0, 255}), 0);
        break;
    case 1: {
        FillStyle g;
        g.kind = uint8_t(FillKind::RadialGradient);
        // Matrix scales are stored as 16.16 fixed point: use one that is exact.
        g.matrix = {0.0625, 0, 0, 0.0625, 1000, 1000};
        g.gradient.spread = 1;
        g.gradient.stops = {{0, {255, 255, 255, 255}}, {128, {0, 128, 0, 200}}, {255, {0, 0, 0, 0}}};
        b.Ellipse(1000, 1000, 900, 600, b.AddFill(g), b.AddSolidLine(40, {0, 0, 255, 255}));
        break;
    }
    case 2: {
        // Two style groups, a focal gradient and a line style needing the second form.
        LineStyle l;
        l.width = 100;
        l.color = {10, 20, 30, 255};
        l.startCap = l.endCap = 2;
        l.join = 2;
        l.miterLimit = 4;
        b.Polygon({{0, 0}, {500, 0}, {250, 400}}, b.AddSolidFill({1, 2, 3, 255}), b.AddLine(l));
        b.NewStyleGroup();
        FillStyle f;
        f.kind = uint8_t(FillKind::FocalGradient);
        f.gradient.focal = -0.5;
        f.gradient.stops = {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 255}}};
        b.Rectangle({-70000, 70000, -300, 300}, b.AddFill(f), 0);  // edges longer than one record holds
        break;
    }
    default: {
        FillStyle bmp;
        bmp.kind = uint8_t(FillKind::ClippedBitmap);
        // Bitmap 7 is never defined; the shape only carries the id as a reference.
        bmp.bitmapId = 7;
        bmp.matrix = Matrix::Scale(20, 20);
        b.Rectangle({0, 200, 0, 200}, b.AddFill(bmp), 0);
        // Switches to line style only and draws a curve that starts away from the rectangle.
        b.SetStyles(0, 0, b.AddSolidLine(0, {0, 0, 0, 255}));
        b.MoveTo(-10, -10);
        b.CurveTo(500, -300, 900, 900);
        break;
    }
    }
    return b.Build();
}

/// The first tag with a code in `codes`, parsed from a whole written file.
std::pair<SwfMovie, SwfTag> FindTag(const std::vector<uint8_t>& file, std::initializer_list<TagCode> codes)
{
    // The movie is returned alongside the tag so that Body(tag) can later read the tag's bytes
    // from it.
    SwfMovie movie = SwfReader::Read(file);
    for (const SwfTag& t : movie.Tags())
        for (TagCode c : codes)
            if (t.code == uint16_t(c))
                return {movie, t};
    ADD_FAILURE() << "tag not found";
    // With no match the failure is recorded and an empty tag is returned, so the caller keeps
    // running.
    return {movie, {}};
}

class ShapeRoundTrip : public testing::TestWithParam<int> {};

TEST_P(ShapeRoundTrip, ParsedShapeEqualsBuiltShape)
{
    const Shape built = SampleShape(GetParam());
    SwfWriter w(8, {0, 4000, 0, 3000}, 12);
    w.DefineShape(built);
    // Even variants are written compressed, odd ones plain; the tag found is DefineShape3 or
    // DefineShape4.
    auto [movie, tag] = FindTag(w.Finish(GetParam() % 2 == 0), {TagCode::DefineShape3, TagCode::DefineShape4});
    ByteReader r(movie.Body(tag));
    // The body opens with the character id, which is 1 as the only defined character.
    EXPECT_EQ(r.U16LE(), 1);
    const Shape parsed = SwfShapeParser::ParseDefineShape(r, tag.code == uint16_t(TagCode::DefineShape4) ? 4 : 3);
    EXPECT_EQ(parsed.bounds, built.bounds);
    EXPECT_EQ(parsed.groups, built.groups);
    // Long edges are split on writing: compare the end points reached.
    std::vector<std::pair<int32_t, int32_t>> a, b;
    for (const auto& rec : built.records)
        if (rec.kind != ShapeRecord::Kind::Style || rec.hasMove)
            a.emplace_back(rec.x, rec.y);
    for (const auto& rec : parsed.records)
        if (rec.kind != ShapeRecord::Kind::Style || rec.hasMove)
            b.emplace_back(rec.x, rec.y);
    // Variant 2 has edges split into several records, so its record lists cannot match one to one.
    if (GetParam() != 2) {
        EXPECT_EQ(parsed.records, built.records);
    }
    // The last point reached must agree, and splitting may only add records, never drop them.
    EXPECT_EQ(a.back(), b.back());
    EXPECT_GE(b.size(), a.size());
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeRoundTrip, testing::Values(0, 1, 2, 3));

TEST(SwfFile, HeaderAndTagsRoundTripCompressedAndNot)
{
    for (bool compress : {false, true}) {
        // A rate of 24.5 is exact in the header's 8.8 fixed-point field.
        SwfWriter w(6, {0, 5600, 0, 6360}, 24.5);
        w.SetBackgroundColor({10, 20, 30, 255});
        SwfShapeBuilder b;
        b.Rectangle({0, 100, 0, 100}, b.AddSolidFill({1, 1, 1, 255}), 0);
        uint16_t id = w.DefineShape(b.Build());
        w.Timeline().Place(1, id);
        // 777 fits in the 10-bit tag code, so the mask leaves it as is; the reader must keep this
        // unknown tag with its three-byte body.
        w.Timeline().RawTag(777 & 0x3FF, {1, 2, 3});
        w.Timeline().ShowFrame();
        w.Timeline().ShowFrame();
        const auto bytes = w.Finish(compress);
        EXPECT_EQ(bytes[0], compress ? 'C' : 'F');
        SwfMovie movie = SwfReader::Read(bytes);
        EXPECT_EQ(movie.Header().version, 6);
        EXPECT_EQ(movie.Header().frame, (Rect{0, 5600, 0, 6360}));
        EXPECT_DOUBLE_EQ(movie.Header().frameRate, 24.5);
        EXPECT_EQ(movie.Header().frameCount, 2);
        // The declared length equals the size of the data after decompression in both forms.
        EXPECT_EQ(movie.Header().declaredLength, movie.Data().size());
        EXPECT_FALSE(movie.Truncated());
        bool unknownKept = false;
        for (const auto& t : movie.Tags())
            unknownKept |= t.code == (777 & 0x3FF) && t.bodyLength == 3;
        EXPECT_TRUE(unknownKept);
        SwfCharacterLibrary lib(movie);
        EXPECT_EQ(lib.Background(), (Rgba{10, 20, 30, 255}));
        EXPECT_EQ(lib.Root().FrameCount(), 2);
        EXPECT_NE(lib.Find(id), nullptr);
        EXPECT_TRUE(lib.Warnings().empty());
    }
}

QImage PatternImage()
{
    // Columns run red by 30 per step and rows green by 50; column 0 is fully transparent and alpha
    // falls from 255 to 175 down the rows.
    QImage img(7, 5, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qPremultiply(qRgba(x * 30, y * 50, 200, x == 0 ? 0 : 255 - y * 20)));
    return img;
}

std::vector<uint8_t> EncodeJpeg(const QImage& img)
{
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    // Conversion to RGB32 drops the alpha, since the JPEG stream carries none.
    EXPECT_TRUE(img.convertToFormat(QImage::Format_RGB32).save(&buf, "JPG", 95));
    return std::vector<uint8_t>(data.begin(), data.end());
}

TEST(SwfBitmaps, LosslessKeepsEveryPixel)
{
    const QImage img = PatternImage();
    SwfWriter w(8, {0, 400, 0, 400}, 12);
    uint16_t id = w.DefineBitmap(img);
    auto lib = SwfCharacterLibrary::Load(w.Finish(false));
    const auto* bmp = std::get_if<BitmapCharacter>(lib->Find(id));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(bmp->Image(), img);
}

TEST(SwfBitmaps, JpegWithAndWithoutAlphaAndSplitTables)
{
    QImage solid(16, 8, QImage::Format_RGB32);
    solid.fill(qRgb(200, 40, 40));
    const std::vector<uint8_t> jpeg = EncodeJpeg(solid);
    std::string error;
    QImage plain = SwfBitmapDecoder::DecodeJpeg2(jpeg, &error);
    ASSERT_FALSE(plain.isNull()) << error;
    // JPEG is lossy, so the red channel only needs to land within 6 of 200.
    EXPECT_NEAR(qRed(plain.pixel(3, 3)), 200, 6);

    // The same stream with a stray end/start pair in front, as old encoders wrote.
    std::vector<uint8_t> seamed{0xFF, 0xD9, 0xFF, 0xD8};
    seamed.insert(seamed.end(), jpeg.begin(), jpeg.end());
    EXPECT_FALSE(SwfBitmapDecoder::DecodeJpeg2(seamed, &error).isNull()) << error;

    // Split at the start of scan: tables in JPEGTables, the rest in DefineBits.
    size_t sos = 2;
    while (sos + 1 < jpeg.size() && !(jpeg[sos] == 0xFF && jpeg[sos + 1] == 0xDA))
        ++sos;
    // Tables keep everything before the scan and gain an end marker; data gets a fresh start
    // marker followed by the scan onward.
    std::vector<uint8_t> tables(jpeg.begin(), jpeg.begin() + static_cast<long>(sos));
    tables.insert(tables.end(), {0xFF, 0xD9});
    std::vector<uint8_t> data{0xFF, 0xD8};
    data.insert(data.end(), jpeg.begin() + static_cast<long>(sos), jpeg.end());
    QImage joined = SwfBitmapDecoder::DecodeDefineBits(data, tables, &error);
    ASSERT_FALSE(joined.isNull()) << error;
    EXPECT_EQ(joined.size(), solid.size());

    SwfWriter w(8, {0, 400, 0, 400}, 12);
    // One alpha byte per pixel of the 16x8 image, so the first 16 bytes are row 0.
    std::vector<uint8_t> alpha(16 * 8, 255);
    std::fill(alpha.begin(), alpha.begin() + 16, 0);  // first row transparent
    uint16_t id = w.DefineJpeg(jpeg, alpha);
    auto lib = SwfCharacterLibrary::Load(w.Finish(true));
    const auto* bmp = std::get_if<BitmapCharacter>(lib->Find(id));
    ASSERT_NE(bmp, nullptr);
    EXPECT_EQ(qAlpha(bmp->Image().pixel(5, 0)), 0);
    EXPECT_EQ(qAlpha(bmp->Image().pixel(5, 4)), 255);
}

TEST(SwfBitmaps, OversizedOrDamagedBitmapsAreRefused)
{
    ByteWriter huge;
    huge.U8(5);
    // A width one above the bitmap side bound must be refused with a message naming the bound.
    huge.U16LE(kMaxBitmapSide + 1);
    huge.U16LE(10);
    std::string error;
    EXPECT_TRUE(SwfBitmapDecoder::DecodeLossless(huge.Data(), true, &error).isNull());
    EXPECT_NE(error.find("size bound"), std::string::npos);

    ByteWriter shortData;
    shortData.U8(5);
    shortData.U16LE(100);
    shortData.U16LE(100);
    // Declares 100x100 pixels but inflates to no data at all, so decoding must fail; the JPEG
    // after it is a start marker and three bytes.
    shortData.Bytes(std::vector<uint8_t>{0x78, 0x9C, 0x03, 0x00});  // zlib stream of nothing
    EXPECT_TRUE(SwfBitmapDecoder::DecodeLossless(shortData.Data(), true, &error).isNull());
    EXPECT_TRUE(SwfBitmapDecoder::DecodeJpeg2(std::vector<uint8_t>{0xFF, 0xD8, 1, 2, 3}, &error).isNull());
}

TEST(SwfButtons, StatesMatricesAndActionsRoundTrip)
{
    SwfWriter w(6, {0, 2000, 0, 2000}, 12);
    SwfShapeBuilder b;
    b.Rectangle({0, 400, 0, 400}, b.AddSolidFill({255, 0, 0}), 0);
    const uint16_t shape = w.DefineShape(b.Build());
    ButtonPlan plan;
    plan.trackAsMenu = true;
    // Records are added at depth 3 and then depth 1, to show that reading sorts them.
    plan.records.push_back({shape, 0x08, 3, Matrix::Translate(100, 200)});    // the hit area only
    plan.records.push_back({shape, 0x07, 1, Matrix::Scale(2, 0.5)});         // up, over, down
    const std::vector<uint8_t> press = {0x07, 0x00};                           // Play, End
    const std::vector<uint8_t> release = {0x06, 0x06, 0x00};                   // Stop twice, End
    plan.actions.push_back({kOverUpToOverDown, press});
    plan.actions.push_back({kOverDownToOverUp | kOutDownToIdle, release});
    const uint16_t id = w.DefineButton(plan);
    // A button with one record visible in every state, no actions and no menu tracking.
    const uint16_t bare = w.DefineButton(ButtonPlan{{{shape, 0x0F, 1, {}}}, {}, false});
    const auto library = SwfCharacterLibrary::Load(w.Finish(false));

    const auto* button = std::get_if<ButtonCharacter>(library->Find(id));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->trackAsMenu);
    ASSERT_EQ(button->records.size(), 2u);   // sorted by depth
    EXPECT_EQ(button->records[0].states, 0x07);
    EXPECT_EQ(button->records[0].depth, 1);
    EXPECT_EQ(button->records[0].matrix, Matrix::Scale(2, 0.5));
    EXPECT_EQ(button->records[1].states, 0x08);
    EXPECT_EQ(button->records[1].characterId, shape);
    EXPECT_EQ(button->records[1].matrix, Matrix::Translate(100, 200));
    EXPECT_TRUE(button->records[1].colorTransform.IsIdentity());
    // Only the depth-1 record includes the up state, so it alone appears in upRecords.
    ASSERT_EQ(button->upRecords.size(), 1u);
    EXPECT_EQ(button->upRecords[0].depth, 1);
    ASSERT_EQ(button->actions.size(), 2u);
    EXPECT_EQ(button->actions[0].conditions, kOverUpToOverDown);
    EXPECT_EQ(button->actions[1].conditions, kOverDownToOverUp | kOutDownToIdle);
    // The action bytes are fetched back through the library and must match the written bytes
    // exactly, including the end marker.
    const auto pressBytes = library->ActionBytes(button->actions[0].action);
    const auto releaseBytes = library->ActionBytes(button->actions[1].action);
    EXPECT_EQ(std::vector<uint8_t>(pressBytes.begin(), pressBytes.end()), press);
    EXPECT_EQ(std::vector<uint8_t>(releaseBytes.begin(), releaseBytes.end()), release);

    const auto* plain = std::get_if<ButtonCharacter>(library->Find(bare));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->trackAsMenu);
    EXPECT_EQ(plain->records.size(), 1u);
    EXPECT_TRUE(plain->actions.empty());
}

} // namespace
