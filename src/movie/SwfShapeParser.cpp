/*
 * Reads the bodies of shape, glyph and morph shape tags into Shape and MorphShape values, and
 * builds the shape a morph shows at a given ratio. ReadStyleGroup reads a fill array and a line
 * array. ReadRecords reads edge and style-change records, turning the edges' relative deltas into
 * absolute pen positions. Unknown fill kinds, style counts the data cannot hold and style arrays
 * cut short throw SwfParseError; record data that runs out simply ends the record list. MorphAt
 * pairs each start record with its end counterpart in sequence and interpolates the pair.
 */
#include "SwfShapeParser.h"

#include "SwfBitReader.h"
#include "SwfConstants.h"
#include "SwfParseError.h"

#include <algorithm>
#include <cmath>

namespace fnk::swf {

namespace {

Rgba ReadRgb(ByteReader& r, bool alpha)
{
    Rgba c;
    c.r = r.U8();
    c.g = r.U8();
    c.b = r.U8();
    // Without alpha the colour is opaque.
    c.a = alpha ? r.U8() : 255;
    return c;
}

void Check(const ByteReader& r, const char* what)
{
    // Throws with the offset where reading first failed.
    if (!r.Ok())
        throw SwfParseError(std::string(what) + " cut short", r.FailOffset());
}

Gradient ReadGradient(ByteReader& r, int shapeVersion, bool focal)
{
    SwfBitReader bits(r);
    Gradient g;
    // One header byte holds 2 bits of spread, 2 of interpolation and 4 of stop count, so there are
    // at most 15 stops.
    g.spread = static_cast<uint8_t>(bits.UB(2));
    g.interpolation = static_cast<uint8_t>(bits.UB(2));
    unsigned n = bits.UB(4);
    // Reading stops once the reader fails; the caller's Check then throws.
    for (unsigned i = 0; i < n && r.Ok(); ++i) {
        GradientStop s;
        s.ratio = r.U8();
        // Stops are RGBA from shape version 3, RGB before.
        s.color = ReadRgb(r, shapeVersion >= 3);
        g.stops.push_back(s);
    }
    if (focal)
        g.focal = std::clamp(r.I16LE() / 256.0, -1.0, 1.0);
    return g;
}

FillStyle ReadFill(ByteReader& r, int shapeVersion)
{
    FillStyle f;
    // The kind byte comes first; the rest of the style depends on it.
    f.kind = r.U8();
    SwfBitReader bits(r);
    switch (f.kind) {
    case uint8_t(FillKind::Solid):
        f.color = ReadRgb(r, shapeVersion >= 3);
        break;
    case uint8_t(FillKind::LinearGradient):
    case uint8_t(FillKind::RadialGradient):
    case uint8_t(FillKind::FocalGradient):
        f.matrix = bits.ReadMatrix();
        f.gradient = ReadGradient(r, shapeVersion, f.kind == uint8_t(FillKind::FocalGradient));
        break;
    case uint8_t(FillKind::RepeatingBitmap):
    case uint8_t(FillKind::ClippedBitmap):
    case uint8_t(FillKind::RepeatingBitmapHard):
    case uint8_t(FillKind::ClippedBitmapHard):
        f.bitmapId = r.U16LE();
        f.matrix = bits.ReadMatrix();
        break;
    default:
        // An unknown kind throws, since its size is unknown and nothing after it could be read.
        throw SwfParseError("unknown fill style type " + std::to_string(f.kind), r.Offset());
    }
    return f;
}

size_t ReadCount(ByteReader& r, bool extended)
{
    // One byte; with extended counts, 0xFF announces a 16-bit count after it, so bytes FF 2C 01
    // give 300. Without extension 0xFF is just 255.
    size_t n = r.U8();
    if (n == 0xFF && extended)
        n = r.U16LE();
    return n;
}

StyleGroup ReadStyleGroup(ByteReader& r, int shapeVersion)
{
    StyleGroup g;
    // Counts are extended from shape version 2.
    size_t fills = ReadCount(r, shapeVersion >= 2);
    // Every fill style takes at least two bytes: refuse counts the rest cannot hold.
    if (!r.Has(fills))
        throw SwfParseError("fill style count exceeds the data", r.Offset());
    for (size_t i = 0; i < fills; ++i) {
        g.fills.push_back(ReadFill(r, shapeVersion));
        Check(r, "fill style");
    }
    size_t lines = ReadCount(r, shapeVersion >= 2);
    // Each line style takes at least a 16-bit width, hence two bytes per style.
    if (!r.Has(lines * 2))
        throw SwfParseError("line style count exceeds the data", r.Offset());
    for (size_t i = 0; i < lines; ++i) {
        LineStyle l;
        l.width = r.U16LE();
        // Version 4 styles carry flag bytes with caps, join and scaling flags after the width.
        if (shapeVersion >= 4) {
            SwfBitReader bits(r);
            l.startCap = static_cast<uint8_t>(bits.UB(2));
            l.join = static_cast<uint8_t>(bits.UB(2));
            l.hasFill = bits.Flag();
            l.noHScale = bits.Flag();
            l.noVScale = bits.Flag();
            bits.UB(1);  // pixel hinting
            bits.UB(5);
            l.noClose = bits.Flag();
            l.endCap = static_cast<uint8_t>(bits.UB(2));
            // A join of 2 adds an 8.8 fixed miter limit: 768 gives 3.0.
            if (l.join == 2)
                l.miterLimit = r.U16LE() / 256.0;
            if (l.hasFill) {
                l.fill = ReadFill(r, shapeVersion);
                // A stroke with its own fill gets a single colour: the solid colour, the first
                // gradient stop, or a default colour for a bitmap fill or a gradient without
                // stops.
                l.color = l.fill.kind == uint8_t(FillKind::Solid) ? l.fill.color
                          : (!l.fill.gradient.stops.empty() ? l.fill.gradient.stops[0].color : Rgba{});
            } else {
                // Without a fill the colour is RGBA at this version.
                l.color = ReadRgb(r, true);
            }
        } else {
            l.color = ReadRgb(r, shapeVersion >= 3);
        }
        Check(r, "line style");
        g.lines.push_back(l);
    }
    return g;
}

/// Edges are stored relative to the pen; a long run of them can walk the
/// pen past the 32-bit range, where it stays at the edge of the range.
int32_t AddSaturated(int32_t a, int32_t b)
{
    // Summed in 64 bits, which cannot overflow: INT32_MAX - 5 plus 10 gives INT32_MAX.
    const int64_t sum = int64_t(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

/// Reads SHAPE records up to the end record. With groups == nullptr new
/// styles are not allowed (glyphs, morph end edges).
void ReadRecords(ByteReader& r, int shapeVersion, std::vector<StyleGroup>* groups, std::vector<ShapeRecord>& out)
{
    SwfBitReader bits(r);
    // Records start on a byte boundary. The first 4-bit pair gives the widths of fill and line
    // indices until a new style group resets them.
    bits.Align();
    unsigned fillBits = bits.UB(4);
    unsigned lineBits = bits.UB(4);
    int32_t x = 0, y = 0;
    // A failed read ends the list with the records read so far.
    while (r.Ok()) {
        // Bounding the record count keeps a huge tag from growing the list without limit.
        if (out.size() >= kMaxShapeRecords)
            throw SwfParseError("too many shape records", r.Offset());
        if (bits.Flag()) {
            ShapeRecord e;
            // An edge begins with a straight flag, then a 4-bit field giving each delta's width
            // minus 2, so widths run from 2 to 17 bits.
            bool straight = bits.Flag();
            unsigned n = bits.UB(4) + 2;
            if (straight) {
                int32_t dx = 0, dy = 0;
                // A general line carries both deltas; otherwise a flag picks a vertical (dy only)
                // or horizontal (dx only) line.
                if (bits.Flag()) {
                    dx = bits.SB(n);
                    dy = bits.SB(n);
                } else if (bits.Flag()) {
                    dy = bits.SB(n);
                } else {
                    dx = bits.SB(n);
                }
                e.kind = ShapeRecord::Kind::Line;
                e.x = AddSaturated(x, dx);
                e.y = AddSaturated(y, dy);
            } else {
                // The control is relative to the pen and the anchor relative to the control, so
                // the anchor delta is added to the control, not to the pen.
                int32_t cdx = bits.SB(n), cdy = bits.SB(n), adx = bits.SB(n), ady = bits.SB(n);
                e.kind = ShapeRecord::Kind::Curve;
                e.cx = AddSaturated(x, cdx);
                e.cy = AddSaturated(y, cdy);
                e.x = AddSaturated(e.cx, adx);
                e.y = AddSaturated(e.cy, ady);
            }
            x = e.x;
            y = e.y;
            out.push_back(e);
            continue;
        }
        // Five flags: new styles, line, fill1, fill0, move; all zero is the end record.
        unsigned flags = bits.UB(5);
        if (flags == 0)
            break;  // end record
        ShapeRecord s;
        const bool newStyles = flags & 0x10, line = flags & 0x08, fill1 = flags & 0x04, fill0 = flags & 0x02,
                   move = flags & 0x01;
        // A move is absolute, with its own 5-bit coordinate width, and sets the pen that later
        // edges add to.
        if (move) {
            unsigned n = bits.UB(5);
            s.hasMove = true;
            s.x = x = bits.SB(n);
            s.y = y = bits.SB(n);
        }
        if (fill0) {
            s.hasFill0 = true;
            // Style indices are read with the widths currently in force.
            s.fill0 = bits.UB(fillBits);
        }
        if (fill1) {
            s.hasFill1 = true;
            s.fill1 = bits.UB(fillBits);
        }
        if (line) {
            s.hasLine = true;
            s.line = bits.UB(lineBits);
        }
        if (newStyles) {
            // Version 1 shapes and glyphs cannot carry new styles; a movie
            // that sets the flag anyway is read as if it did not (players
            // stop there, so the shape ends).
            if (groups == nullptr || shapeVersion < 2)
                break;
            // A bound on the number of style groups.
            if (groups->size() >= 1024)
                throw SwfParseError("too many style groups", r.Offset());
            bits.Align();
            // The new group is appended to the caller's groups and the record names its index; the
            // index widths for the new group follow.
            groups->push_back(ReadStyleGroup(r, shapeVersion));
            s.newGroup = static_cast<int>(groups->size() - 1);
            fillBits = bits.UB(4);
            lineBits = bits.UB(4);
        }
        out.push_back(s);
    }
    // Leaves the reader on a byte boundary after the shape.
    bits.Align();
}

} // namespace

Shape SwfShapeParser::ParseDefineShape(ByteReader& r, int shapeVersion)
{
    Shape s;
    SwfBitReader bits(r);
    // The declared bounds; version 4 adds edge bounds and a flag byte, both skipped.
    s.bounds = bits.ReadRect();
    if (shapeVersion >= 4) {
        bits.ReadRect();  // edge bounds
        r.U8();           // flags: winding rule, stroke scaling
    }
    // The first style group is group 0; records carrying new styles append more and refer to them
    // by index.
    s.groups.push_back(ReadStyleGroup(r, shapeVersion));
    ReadRecords(r, shapeVersion, &s.groups, s.records);
    // A shape whose records run past the tag is drawn as far as it goes,
    // as players do; only damage before the first record is an error.
    return s;
}

Shape SwfShapeParser::ParseGlyph(std::span<const uint8_t> bytes)
{
    ByteReader r(bytes);
    Shape s;
    // A glyph has no style arrays, so one default fill makes style index 1 resolve, and no line
    // style exists. Version 1 with no group list makes any new-styles flag end the glyph.
    s.groups.push_back({});
    s.groups[0].fills.push_back(FillStyle{});
    ReadRecords(r, 1, nullptr, s.records);
    return s;
}

MorphShape SwfShapeParser::ParseMorphShape(ByteReader& r, int morphVersion)
{
    MorphShape m;
    SwfBitReader bits(r);
    m.startBounds = bits.ReadRect();
    m.endBounds = bits.ReadRect();
    if (morphVersion >= 2) {
        bits.ReadRect();
        bits.ReadRect();
        r.U8();
    }
    // The end edges' offset is counted from just past this 32-bit field.
    uint32_t endOffset = r.U32LE();
    size_t endStart = r.Offset() + endOffset;
    // Morph counts are always extended.
    size_t fills = ReadCount(r, true);
    if (!r.Has(fills))
        throw SwfParseError("morph fill count exceeds the data", r.Offset());
    for (size_t i = 0; i < fills; ++i) {
        FillStyle a, b;
        // Start and end share the kind, and the data for the two follows interleaved.
        a.kind = b.kind = r.U8();
        switch (a.kind) {
        case uint8_t(FillKind::Solid):
            a.color = ReadRgb(r, true);
            b.color = ReadRgb(r, true);
            break;
        case uint8_t(FillKind::LinearGradient):
        case uint8_t(FillKind::RadialGradient):
        case uint8_t(FillKind::FocalGradient): {
            a.matrix = bits.ReadMatrix();
            b.matrix = bits.ReadMatrix();
            SwfBitReader gb(r);
            // Spread, interpolation and stop count are shared; each stop pairs a start ratio and
            // colour with an end ratio and colour.
            a.gradient.spread = b.gradient.spread = static_cast<uint8_t>(gb.UB(2));
            a.gradient.interpolation = b.gradient.interpolation = static_cast<uint8_t>(gb.UB(2));
            unsigned n = gb.UB(4);
            for (unsigned k = 0; k < n && r.Ok(); ++k) {
                GradientStop sa, sb;
                sa.ratio = r.U8();
                sa.color = ReadRgb(r, true);
                sb.ratio = r.U8();
                sb.color = ReadRgb(r, true);
                a.gradient.stops.push_back(sa);
                b.gradient.stops.push_back(sb);
            }
            if (a.kind == uint8_t(FillKind::FocalGradient)) {
                a.gradient.focal = std::clamp(r.I16LE() / 256.0, -1.0, 1.0);
                b.gradient.focal = std::clamp(r.I16LE() / 256.0, -1.0, 1.0);
            }
            break;
        }
        case uint8_t(FillKind::RepeatingBitmap):
        case uint8_t(FillKind::ClippedBitmap):
        case uint8_t(FillKind::RepeatingBitmapHard):
        case uint8_t(FillKind::ClippedBitmapHard):
            // Both ends use one bitmap, each with its own matrix.
            a.bitmapId = b.bitmapId = r.U16LE();
            a.matrix = bits.ReadMatrix();
            b.matrix = bits.ReadMatrix();
            break;
        default:
            throw SwfParseError("unknown morph fill type " + std::to_string(a.kind), r.Offset());
        }
        Check(r, "morph fill style");
        m.startStyles.fills.push_back(a);
        m.endStyles.fills.push_back(b);
    }
    size_t lines = ReadCount(r, true);
    // Each morph line style takes at least two 16-bit widths, four bytes.
    if (!r.Has(lines * 4))
        throw SwfParseError("morph line count exceeds the data", r.Offset());
    for (size_t i = 0; i < lines; ++i) {
        LineStyle a, b;
        a.width = r.U16LE();
        b.width = r.U16LE();
        if (morphVersion >= 2) {
            SwfBitReader lb(r);
            // Caps, join and flags are shared by both ends; a join of 2 adds one miter limit used
            // by both.
            a.startCap = b.startCap = static_cast<uint8_t>(lb.UB(2));
            a.join = b.join = static_cast<uint8_t>(lb.UB(2));
            bool hasFill = lb.Flag();
            a.noHScale = b.noHScale = lb.Flag();
            a.noVScale = b.noVScale = lb.Flag();
            lb.UB(1);
            lb.UB(5);
            a.noClose = b.noClose = lb.Flag();
            a.endCap = b.endCap = static_cast<uint8_t>(lb.UB(2));
            if (a.join == 2)
                a.miterLimit = b.miterLimit = r.U16LE() / 256.0;
            if (hasFill) {
                // A morph fill for the stroke: only its solid colours are used.
                uint8_t kind = r.U8();
                // Kind 0 is solid, with a start and an end RGBA colour; any other kind throws.
                if (kind == 0) {
                    a.color = ReadRgb(r, true);
                    b.color = ReadRgb(r, true);
                } else {
                    throw SwfParseError("morph line with a non-solid fill is not supported", r.Offset());
                }
            } else {
                a.color = ReadRgb(r, true);
                b.color = ReadRgb(r, true);
            }
        } else {
            // Morph line colours are always RGBA, start first.
            a.color = ReadRgb(r, true);
            b.color = ReadRgb(r, true);
        }
        Check(r, "morph line style");
        m.startStyles.lines.push_back(a);
        m.endStyles.lines.push_back(b);
    }
    std::vector<StyleGroup> none;
    // Both record lists are read without style groups, as version 1, so a new-styles flag ends the
    // list.
    ReadRecords(r, 1, nullptr, m.startRecords);
    // The end edges are read only when their offset lies within the data and the seek succeeds.
    // Otherwise endRecords stays empty and MorphAt keeps just the leading style records.
    if (endStart <= r.Size() && r.Seek(endStart))
        ReadRecords(r, 1, nullptr, m.endRecords);
    return m;
}

namespace {

double Lerp(double a, double b, double t) { return a + (b - a) * t; }
// Rounds to the nearest integer, halves away from zero.
int32_t LerpI(int32_t a, int32_t b, double t) { return static_cast<int32_t>(std::lround(Lerp(a, b, t))); }

Rgba LerpColor(Rgba a, Rgba b, double t)
{
    // Each channel, alpha included, is interpolated and rounded on its own.
    auto c = [&](uint8_t x, uint8_t y) { return static_cast<uint8_t>(std::lround(Lerp(x, y, t))); };
    return {c(a.r, b.r), c(a.g, b.g), c(a.b, b.b), c(a.a, b.a)};
}

Matrix LerpMatrix(const Matrix& a, const Matrix& b, double t)
{
    return {Lerp(a.a, b.a, t), Lerp(a.b, b.b, t), Lerp(a.c, b.c, t),
            Lerp(a.d, b.d, t), Lerp(a.tx, b.tx, t), Lerp(a.ty, b.ty, t)};
}

} // namespace

Shape SwfShapeParser::MorphAt(const MorphShape& m, double t)
{
    // Ratios outside 0 to 1 are clamped: t = 0 gives the start shape and t = 1 the end shape.
    t = std::clamp(t, 0.0, 1.0);
    Shape s;
    // Rect fields are taken in the order xMin, xMax, yMin, yMax.
    s.bounds = {LerpI(m.startBounds.xMin, m.endBounds.xMin, t), LerpI(m.startBounds.xMax, m.endBounds.xMax, t),
                LerpI(m.startBounds.yMin, m.endBounds.yMin, t), LerpI(m.startBounds.yMax, m.endBounds.yMax, t)};
    StyleGroup g;
    for (size_t i = 0; i < m.startStyles.fills.size(); ++i) {
        // Kind, bitmap id and gradient spread come from the start style; colour, matrix, focal and
        // stops are interpolated. The parser always pushes start and end styles in pairs, so the
        // end array is as long.
        FillStyle f = m.startStyles.fills[i];
        const FillStyle& e = m.endStyles.fills[i];
        f.color = LerpColor(f.color, e.color, t);
        f.matrix = LerpMatrix(f.matrix, e.matrix, t);
        f.gradient.focal = Lerp(f.gradient.focal, e.gradient.focal, t);
        // Only as many stops as both ends have are interpolated; extra start stops keep their
        // start values.
        for (size_t k = 0; k < f.gradient.stops.size() && k < e.gradient.stops.size(); ++k) {
            f.gradient.stops[k].ratio =
                static_cast<uint8_t>(std::lround(Lerp(f.gradient.stops[k].ratio, e.gradient.stops[k].ratio, t)));
            f.gradient.stops[k].color = LerpColor(f.gradient.stops[k].color, e.gradient.stops[k].color, t);
        }
        g.fills.push_back(f);
    }
    for (size_t i = 0; i < m.startStyles.lines.size(); ++i) {
        LineStyle l = m.startStyles.lines[i];
        const LineStyle& e = m.endStyles.lines[i];
        // Only width and colour change; caps, join and flags come from the start style.
        l.width = static_cast<uint16_t>(std::lround(Lerp(l.width, e.width, t)));
        l.color = LerpColor(l.color, e.color, t);
        g.lines.push_back(l);
    }
    s.groups.push_back(g);

    // Walk the start records; each edge pairs with the next end edge, and
    // each move with the end's move at the same place in the sequence.
    size_t j = 0;
    int32_t ex = 0, ey = 0;  // current point of the end shape
    int32_t sx = 0, sy = 0;  // current point of the start shape
    const auto& E = m.endRecords;
    // Record coordinates are absolute, so each pair interpolates points directly.
    for (const ShapeRecord& a : m.startRecords) {
        ShapeRecord out = a;
        if (a.kind == ShapeRecord::Kind::Style) {
            // A start style record consumes at most one end style record, taking that record's
            // move as the end pen.
            if (j < E.size() && E[j].kind == ShapeRecord::Kind::Style) {
                if (E[j].hasMove) {
                    ex = E[j].x;
                    ey = E[j].y;
                }
                ++j;
            }
            if (a.hasMove) {
                sx = a.x;
                sy = a.y;
                // A start move interpolates toward the end pen, which keeps its previous value
                // when the end has no matching move.
                out.x = LerpI(a.x, ex, t);
                out.y = LerpI(a.y, ey, t);
            }
            s.records.push_back(out);
            continue;
        }
        // End style records before the next end edge are skipped, but their moves still update the
        // end pen.
        while (j < E.size() && E[j].kind == ShapeRecord::Kind::Style) {
            if (E[j].hasMove) {
                ex = E[j].x;
                ey = E[j].y;
            }
            ++j;
        }
        if (j >= E.size())
            break;  // end edges ran out: draw what pairs
        const ShapeRecord& b = E[j++];
        // Straight edges take their midpoint as a control when paired with a curve.
        auto control = [](const ShapeRecord& r, int32_t px, int32_t py) {
            if (r.kind == ShapeRecord::Kind::Curve)
                return std::pair<double, double>{double(r.cx), double(r.cy)};
            // For a line, the control is the midpoint between pen and end. A line from (0,0) to
            // (100,0) paired at t = 0.5 with a curve whose control is (50,80) gives the control
            // (50,40).
            return std::pair<double, double>{(double(px) + r.x) / 2.0, (double(py) + r.y) / 2.0};
        };
        // Only two straight edges stay straight; any pair with a curve becomes a curve.
        if (a.kind == ShapeRecord::Kind::Line && b.kind == ShapeRecord::Kind::Line) {
            out.kind = ShapeRecord::Kind::Line;
        } else {
            auto [acx, acy] = control(a, sx, sy);
            auto [bcx, bcy] = control(b, ex, ey);
            out.kind = ShapeRecord::Kind::Curve;
            out.cx = static_cast<int32_t>(std::lround(Lerp(acx, bcx, t)));
            out.cy = static_cast<int32_t>(std::lround(Lerp(acy, bcy, t)));
        }
        out.x = LerpI(a.x, b.x, t);
        out.y = LerpI(a.y, b.y, t);
        // Both pens move to their edges' ends, for the next pair's midpoints and moves.
        sx = a.x;
        sy = a.y;
        ex = b.x;
        ey = b.y;
        s.records.push_back(out);
    }
    return s;
}

} // namespace fnk::swf
