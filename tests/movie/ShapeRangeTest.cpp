// Shape records whose pen walks past the 32-bit coordinate range: the pen
// stays at the edge of the range (run under the sanitizer build, where an
// overflow aborts).

#include "ByteWriter.h"
#include "MovieGuiApp.h"
#include "MovieSnapshot.h"
#include "SwfBitWriter.h"
#include "SwfCharacterLibrary.h"
#include "SwfConstants.h"
#include "SwfShapeParser.h"
#include "SwfWriter.h"

#include <gtest/gtest.h>

#include <climits>

using namespace fnk;
using namespace fnk::swf;

namespace {

constexpr int32_t kStartX = (1 << 30) - 1;   // largest move a 31-bit field holds
constexpr int32_t kStep = 65535;             // largest 17-bit edge
constexpr int kEdges = 16500;                // kStartX + kEdges * kStep > INT32_MAX

/// A glyph: a move to (x0, y0), then `edges` edges of (dx, dy) each, straight
/// or (with curved) as curves whose control and anchor deltas are both (dx, dy).
std::vector<uint8_t> LongGlyph(int32_t x0, int32_t y0, int32_t dx, int32_t dy, int edges, bool curved)
{
    ByteWriter out;
    {
        SwfBitWriter w(out);
        w.UB(1, 4);   // fill bits
        w.UB(0, 4);   // line bits
        w.Flag(false);
        w.UB(0x03, 5);   // move, fill 0
        w.UB(31, 5);
        w.SB(x0, 31);
        w.SB(y0, 31);
        w.UB(1, 1);
        for (int i = 0; i < edges; ++i) {
            w.Flag(true);
            w.Flag(!curved);
            w.UB(15, 4);   // 17-bit deltas
            if (curved) {
                w.SB(dx, 17);
                w.SB(dy, 17);
                w.SB(dx, 17);
                w.SB(dy, 17);
            } else {
                w.Flag(true);   // general line
                w.SB(dx, 17);
                w.SB(dy, 17);
            }
        }
        w.Flag(false);
        w.UB(0, 5);
    }
    return out.Data();
}

TEST(ShapeRange, PenSaturatesAtTheEdgeOfTheCoordinateRange)
{
    struct Row {
        const char* what;
        int32_t x0, y0, dx, dy;
        bool curved;
        int32_t endX, endY;
    };
    const std::vector<Row> rows = {
        {"lines right and down", kStartX, kStartX, kStep, kStep, false, INT32_MAX, INT32_MAX},
        {"lines left and up", -kStartX, -kStartX, -kStep, -kStep, false, INT32_MIN, INT32_MIN},
        {"curves right", kStartX, 0, kStep, 0, true, INT32_MAX, 0},
        {"within range", 0, 0, 3, -2, false, 3 * kEdges, -2 * kEdges},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const Shape glyph = SwfShapeParser::ParseGlyph(LongGlyph(row.x0, row.y0, row.dx, row.dy, kEdges, row.curved));
        ASSERT_EQ(glyph.records.size(), size_t(kEdges) + 1);
        EXPECT_EQ(glyph.records.back().x, row.endX);
        EXPECT_EQ(glyph.records.back().y, row.endY);
        if (row.curved) {
            EXPECT_EQ(glyph.records.back().cx, INT32_MAX);
        }
    }
}

// The same glyph in a font drawn by a static text: it loads and draws.
TEST(ShapeRange, FontWithAnOutOfRangeGlyphLoadsAndDraws)
{
    MovieGuiApp::EnsureInstance();
    SwfWriter w(6, {0, 7440, 0, 13200}, 12);
    std::vector<uint8_t> font{2, 0};   // offset table of one glyph
    const auto glyph = LongGlyph(kStartX, kStartX, kStep, kStep, kEdges, false);
    font.insert(font.end(), glyph.begin(), glyph.end());
    const uint16_t fontId = w.DefineRaw(uint16_t(TagCode::DefineFont), font);

    ByteWriter text;
    {
        SwfBitWriter b(text);
        b.WriteRect({0, 7440, 0, 13200});
    }
    {
        SwfBitWriter b(text);
        b.WriteMatrix(Matrix{});
    }
    text.U8(1);   // glyph bits
    text.U8(8);   // advance bits
    text.U8(0x8F);   // text record with font, colour, x and y
    text.U16LE(fontId);
    text.U8(200);
    text.U8(0);
    text.U8(0);
    text.U16LE(100);
    text.U16LE(400);
    text.U16LE(240);
    text.U8(1);   // one glyph
    {
        SwfBitWriter b(text);
        b.UB(0, 1);
        b.UB(100, 8);
    }
    text.U8(0);
    const uint16_t textId = w.DefineRaw(uint16_t(TagCode::DefineText), text.Data());
    w.Timeline().Place(1, textId);
    w.Timeline().ShowFrame();
    const auto movie = w.Finish(false);

    const auto lib = SwfCharacterLibrary::Load(movie);
    const auto* f = std::get_if<FontCharacter>(lib->Find(fontId));
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->glyphs.size(), 1u);
    EXPECT_TRUE(lib->Warnings().empty());
    std::string error;
    const QImage frame = MovieSnapshot::RenderFirstFrame(movie, QSize(372, 660), &error);
    EXPECT_FALSE(frame.isNull()) << error;
}

} // namespace
