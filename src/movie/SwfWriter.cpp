/*
 * Builds a complete SWF file in memory. Each Define call takes the next character id, encodes its
 * tag body through ByteWriter and SwfBitWriter, and appends the tag to m_definitions, so ids
 * follow call order. Shapes go through WriteStyleGroup and WriteRecords, which turn absolute
 * ShapeRecords into relative edge records. Finish then writes the stage rectangle, frame rate,
 * root frame count, all definitions and the root timeline's tags. It wraps them in the signature
 * and length header, optionally zlib-compressed.
 */
#include "SwfWriter.h"

#include "ByteWriter.h"
#include "SwfBitWriter.h"
#include "SwfConstants.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fnk::swf {

namespace {

// The fourth byte is written only on request: shape versions below 3 and the background colour use
// RGB.
void WriteRgba(ByteWriter& w, Rgba c, bool alpha)
{
    w.U8(c.r);
    w.U8(c.g);
    w.U8(c.b);
    if (alpha)
        w.U8(c.a);
}

void WriteMatrix(ByteWriter& w, const Matrix& m)
{
    SwfBitWriter bits(w);
    bits.WriteMatrix(m);
}

void WriteFill(ByteWriter& w, const FillStyle& f, int shapeVersion)
{
    w.U8(f.kind);
    const bool alpha = shapeVersion >= 3;
    switch (static_cast<FillKind>(f.kind)) {
    case FillKind::Solid:
        WriteRgba(w, f.color, alpha);
        break;
    case FillKind::LinearGradient:
    case FillKind::RadialGradient:
    case FillKind::FocalGradient: {
        WriteMatrix(w, f.matrix);
        // The low nibble of the next byte holds the stop count, so at most 15 stops are written
        // and extra ones are dropped; spread 1, interpolation 0 and 3 stops pack to 0x43.
        size_t n = std::min<size_t>(f.gradient.stops.size(), 15);
        w.U8(static_cast<uint8_t>((f.gradient.spread & 3) << 6 | (f.gradient.interpolation & 3) << 4 | n));
        for (size_t i = 0; i < n; ++i) {
            w.U8(f.gradient.stops[i].ratio);
            WriteRgba(w, f.gradient.stops[i].color, alpha);
        }
        if (static_cast<FillKind>(f.kind) == FillKind::FocalGradient)
            w.U16LE(static_cast<uint16_t>(static_cast<int16_t>(std::lround(f.gradient.focal * 256))));
        break;
    }
    // Every kind not handled above is written as a bitmap fill: character id, then matrix.
    default:
        w.U16LE(f.bitmapId);
        WriteMatrix(w, f.matrix);
        break;
    }
}

void WriteLine(ByteWriter& w, const LineStyle& l, int shapeVersion)
{
    w.U16LE(l.width);
    // Before version 4 a line style is only width and colour, with alpha from version 3 on.
    if (shapeVersion < 4) {
        WriteRgba(w, l.color, shapeVersion >= 3);
        return;
    }
    {
        // The flags and reserved fields below add up to exactly 16 bits, so the byte fields that
        // follow start aligned.
        SwfBitWriter bits(w);
        bits.UB(l.startCap, 2);
        bits.UB(l.join, 2);
        bits.Flag(l.hasFill);
        bits.Flag(l.noHScale);
        bits.Flag(l.noVScale);
        bits.Flag(false);
        bits.UB(0, 5);
        bits.Flag(l.noClose);
        bits.UB(l.endCap, 2);
    }
    // Only a miter join carries a limit, in 8.8: 3.0 is written as 768.
    if (l.join == 2)
        w.U16LE(static_cast<uint16_t>(std::lround(l.miterLimit * 256)));
    if (l.hasFill)
        WriteFill(w, l.fill, 4);
    else
        WriteRgba(w, l.color, true);
}

void WriteCount(ByteWriter& w, size_t n)
{
    // Counts of 255 and above use the 0xFF escape and a 16-bit count clipped to 65535; 300 is
    // written FF 2C 01.
    if (n >= 0xFF) {
        w.U8(0xFF);
        w.U16LE(static_cast<uint16_t>(std::min<size_t>(n, 0xFFFF)));
    } else {
        w.U8(static_cast<uint8_t>(n));
    }
}

void WriteStyleGroup(ByteWriter& w, const StyleGroup& g, int shapeVersion)
{
    WriteCount(w, g.fills.size());
    for (const auto& f : g.fills)
        WriteFill(w, f, shapeVersion);
    WriteCount(w, g.lines.size());
    for (const auto& l : g.lines)
        WriteLine(w, l, shapeVersion);
}

struct EdgeEncoder {
    SwfBitWriter& bits;

    void Straight(int32_t dx, int32_t dy)
    {
        unsigned n = SwfBitWriter::SignedBits({dx, dy});
        // Halving uses dx / 2 and dx - dx / 2 so the two pieces sum to the original delta, e.g. 7
        // becomes 3 then 4; recursion repeats until each piece fits.
        if (n > 17) {  // the 4-bit size field allows 2..17 bits: split the edge
            Straight(dx / 2, dy / 2);
            Straight(dx - dx / 2, dy - dy / 2);
            return;
        }
        n = std::max(n, 2u);
        bits.UB(1, 1);  // edge
        bits.UB(1, 1);  // straight
        bits.UB(n - 2, 4);
        // A general line stores both deltas. An axis-aligned one stores a vertical flag and one
        // delta, and a zero-length edge goes out as horizontal with dx 0.
        if (dx != 0 && dy != 0) {
            bits.UB(1, 1);
            bits.SB(dx, n);
            bits.SB(dy, n);
        } else {
            bits.UB(0, 1);
            bool vertical = dx == 0;
            bits.Flag(vertical);
            bits.SB(vertical ? dy : dx, n);
        }
    }

    void Curve(int32_t cdx, int32_t cdy, int32_t adx, int32_t ady)
    {
        unsigned n = std::max(SwfBitWriter::SignedBits({cdx, cdy, adx, ady}), 2u);
        if (n > 17) {
            // Halve the curve (de Casteljau at t = 0.5) in absolute terms.
            double p1x = cdx, p1y = cdy, p2x = cdx + adx, p2y = cdy + ady;
            // Relative to the start, control (10, 0) and anchor delta (0, 10) give m1 (5, 0), m2
            // (10, 5) and m (7.5, 2.5), rounded to (8, 3). The halves become (5, 0),(3, 3) and (2,
            // 2),(0, 5), still ending at (10, 10) because each point is rounded once.
            double m1x = p1x / 2, m1y = p1y / 2;
            double m2x = (p1x + p2x) / 2, m2y = (p1y + p2y) / 2;
            double mx = (m1x + m2x) / 2, my = (m1y + m2y) / 2;
            auto r = [](double v) { return static_cast<int32_t>(std::lround(v)); };
            Curve(r(m1x), r(m1y), r(mx) - r(m1x), r(my) - r(m1y));
            Curve(r(m2x) - r(mx), r(m2y) - r(my), r(p2x) - r(m2x), r(p2y) - r(m2y));
            return;
        }
        bits.UB(1, 1);
        bits.UB(0, 1);
        bits.UB(n - 2, 4);
        bits.SB(cdx, n);
        bits.SB(cdy, n);
        bits.SB(adx, n);
        bits.SB(ady, n);
    }
};

/// Shape records after the style arrays; `groups` may be empty for the end
/// shape of a morph, which carries no styles.
void WriteRecords(ByteWriter& w, const Shape& s, int shapeVersion, bool withStyles)
{
    size_t group = 0;
    // Index widths come from the group's style counts; without styles, as for a morph's end shape,
    // they are 0, so no index bits are written.
    auto bitsFor = [&](size_t g) {
        if (!withStyles || g >= s.groups.size())
            return std::pair<unsigned, unsigned>{0, 0};
        return std::pair<unsigned, unsigned>{
            SwfBitWriter::UnsignedBits(static_cast<uint32_t>(s.groups[g].fills.size())),
            SwfBitWriter::UnsignedBits(static_cast<uint32_t>(s.groups[g].lines.size()))};
    };
    auto [fillBits, lineBits] = bitsFor(0);
    SwfBitWriter bits(w);
    bits.UB(fillBits, 4);
    bits.UB(lineBits, 4);
    EdgeEncoder edges{bits};
    int32_t x = 0, y = 0;
    for (const ShapeRecord& r : s.records) {
        if (r.kind == ShapeRecord::Kind::Style) {
            // Group 0 is written before the records, so only a later, existing group index with
            // shape version 2 or above starts new styles.
            const bool newStyles = withStyles && r.newGroup > 0 && shapeVersion >= 2 &&
                                   size_t(r.newGroup) < s.groups.size();
            const bool f0 = withStyles && r.hasFill0, f1 = withStyles && r.hasFill1, ln = withStyles && r.hasLine;
            if (newStyles) {
                // Indices in a record are read with the bits of the old group
                // but name styles of the new one, so the new group goes in a
                // record of its own and the indices follow in the next.
                bits.UB(0, 1);
                // Of the five flags only the first, new styles, is set; the style arrays are
                // byte-aligned, hence the flush before them, and the new widths follow them.
                bits.UB(0x10, 5);
                group = static_cast<size_t>(r.newGroup);
                bits.Flush();
                WriteStyleGroup(w, s.groups[group], shapeVersion);
                std::tie(fillBits, lineBits) = bitsFor(group);
                bits.UB(fillBits, 4);
                bits.UB(lineBits, 4);
            }
            // A style record with no flags set would be the same six zero bits as the end record,
            // so it is skipped.
            if (!(f0 || f1 || ln || r.hasMove))
                continue;
            bits.UB(0, 1);
            bits.Flag(false);
            bits.Flag(ln);
            bits.Flag(f1);
            bits.Flag(f0);
            bits.Flag(r.hasMove);
            if (r.hasMove) {
                unsigned n = (r.x == 0 && r.y == 0) ? 0 : SwfBitWriter::SignedBits({r.x, r.y});
                bits.UB(n, 5);
                bits.SB(r.x, n);
                bits.SB(r.y, n);
                x = r.x;
                y = r.y;
            }
            // Indices use the widths of the group in force, updated just above when this record
            // switched groups.
            if (f0)
                bits.UB(r.fill0, fillBits);
            if (f1)
                bits.UB(r.fill1, fillBits);
            if (ln)
                bits.UB(r.line, lineBits);
        } else if (r.kind == ShapeRecord::Kind::Line) {
            edges.Straight(r.x - x, r.y - y);
            x = r.x;
            y = r.y;
        } else {
            // Control relative to the pen, anchor relative to the control, as Curve expects; the
            // pen then moves to the anchor.
            edges.Curve(r.cx - x, r.cy - y, r.x - r.cx, r.y - r.cy);
            x = r.x;
            y = r.y;
        }
    }
    bits.UB(0, 6);  // end record
    bits.Flush();
}

// Any cap, join, stroke fill, scaling or close option that is set needs the version 4 line style,
// and with it DefineShape4.
bool NeedsLineStyle2(const Shape& s)
{
    for (const auto& g : s.groups)
        for (const auto& l : g.lines)
            if (l.startCap || l.endCap || l.join || l.hasFill || l.noHScale || l.noVScale || l.noClose)
                return true;
    return false;
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& in)
{
    // The buffer starts at compressBound, the worst case, and is cut to the size compress2
    // reports.
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    std::vector<uint8_t> out(size);
    if (compress2(out.data(), &size, in.data(), static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("SWF writer: zlib compression failed");
    out.resize(size);
    return out;
}

} // namespace

SwfWriter::SwfWriter(uint8_t version, const Rect& frame, double frameRate)
    : m_version(version), m_frame(frame), m_frameRate(frameRate)
{
}

void SwfWriter::SetBackgroundColor(Rgba color)
{
    ByteWriter w;
    WriteRgba(w, color, false);
    SwfTimelineWriter::AppendTag(m_definitions, uint16_t(TagCode::SetBackgroundColor), w.Data());
}

uint16_t SwfWriter::DefineShape(const Shape& shape)
{
    const bool v4 = NeedsLineStyle2(shape);
    const int version = v4 ? 4 : 3;
    uint16_t id = NextId();
    ByteWriter w;
    w.U16LE(id);
    {
        SwfBitWriter bits(w);
        bits.WriteRect(shape.bounds);
        // Version 4 repeats the bounds as edge bounds, then adds a flag byte, flushed so the style
        // arrays start on a byte.
        if (v4) {
            bits.WriteRect(shape.bounds);
            bits.UB(0, 5);
            bits.Flag(false);  // winding rule
            bits.Flag(false);  // non-scaling strokes
            bits.Flag(true);   // scaling strokes
            bits.Flush();
        }
    }
    WriteStyleGroup(w, shape.groups.empty() ? StyleGroup{} : shape.groups[0], version);
    WriteRecords(w, shape, version, true);
    SwfTimelineWriter::AppendTag(m_definitions, uint16_t(v4 ? TagCode::DefineShape4 : TagCode::DefineShape3),
                                 w.Data(), true);
    return id;
}

uint16_t SwfWriter::DefineMorphShape(const Shape& start, const Shape& end)
{
    uint16_t id = NextId();
    ByteWriter w;
    w.U16LE(id);
    {
        SwfBitWriter bits(w);
        bits.WriteRect(start.bounds);
        bits.WriteRect(end.bounds);
    }
    // The 32-bit field is patched once the start records are written, with the byte distance from
    // just after it to the end edges.
    size_t offsetPos = w.Size();
    w.U32LE(0);
    size_t afterOffset = w.Size();
    StyleGroup sg = start.groups.empty() ? StyleGroup{} : start.groups[0];
    // When the end shape has no groups, or fewer styles than the start, the missing end styles are
    // taken from the start, so they stay constant over the morph.
    StyleGroup eg = end.groups.empty() ? sg : end.groups[0];
    WriteCount(w, sg.fills.size());
    for (size_t i = 0; i < sg.fills.size(); ++i) {
        const FillStyle& a = sg.fills[i];
        const FillStyle& b = i < eg.fills.size() ? eg.fills[i] : a;
        // Focal gradients are written as radial ones, losing the focal point.
        uint8_t kind = a.kind == uint8_t(FillKind::FocalGradient) ? uint8_t(FillKind::RadialGradient) : a.kind;
        w.U8(kind);
        if (kind == uint8_t(FillKind::Solid)) {
            WriteRgba(w, a.color, true);
            WriteRgba(w, b.color, true);
        } else if (kind == uint8_t(FillKind::LinearGradient) || kind == uint8_t(FillKind::RadialGradient)) {
            WriteMatrix(w, a.matrix);
            WriteMatrix(w, b.matrix);
            // Start and end stops are paired by index, so the count is the smaller of the two,
            // capped at 15; this count byte carries no spread or interpolation bits.
            size_t n = std::min<size_t>({a.gradient.stops.size(), b.gradient.stops.size(), 15});
            w.U8(static_cast<uint8_t>(n));
            for (size_t k = 0; k < n; ++k) {
                w.U8(a.gradient.stops[k].ratio);
                WriteRgba(w, a.gradient.stops[k].color, true);
                w.U8(b.gradient.stops[k].ratio);
                WriteRgba(w, b.gradient.stops[k].color, true);
            }
        } else {
            w.U16LE(a.bitmapId);
            WriteMatrix(w, a.matrix);
            WriteMatrix(w, b.matrix);
        }
    }
    WriteCount(w, sg.lines.size());
    for (size_t i = 0; i < sg.lines.size(); ++i) {
        const LineStyle& a = sg.lines[i];
        const LineStyle& b = i < eg.lines.size() ? eg.lines[i] : a;
        w.U16LE(a.width);
        w.U16LE(b.width);
        WriteRgba(w, a.color, true);
        WriteRgba(w, b.color, true);
    }
    // Only group 0 is kept, so no new-styles record can appear in the start edges; the end edges
    // follow with no style indices at all.
    Shape startOnly = start;
    startOnly.groups.resize(1);
    WriteRecords(w, startOnly, 3, true);
    w.PatchU32LE(offsetPos, static_cast<uint32_t>(w.Size() - afterOffset));
    WriteRecords(w, end, 3, false);
    SwfTimelineWriter::AppendTag(m_definitions, uint16_t(TagCode::DefineMorphShape), w.Data(), true);
    return id;
}

uint16_t SwfWriter::DefineBitmap(const QImage& image)
{
    // Converted to premultiplied ARGB so pixels can be copied byte-wise as alpha, red, green,
    // blue, row after row with no padding.
    QImage img = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    uint16_t id = NextId();
    std::vector<uint8_t> pixels;
    pixels.reserve(static_cast<size_t>(img.width()) * img.height() * 4);
    for (int y = 0; y < img.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            pixels.push_back(static_cast<uint8_t>(qAlpha(row[x])));
            pixels.push_back(static_cast<uint8_t>(qRed(row[x])));
            pixels.push_back(static_cast<uint8_t>(qGreen(row[x])));
            pixels.push_back(static_cast<uint8_t>(qBlue(row[x])));
        }
    }
    ByteWriter w;
    w.U16LE(id);
    w.U8(5);
    w.U16LE(static_cast<uint16_t>(img.width()));
    w.U16LE(static_cast<uint16_t>(img.height()));
    w.Bytes(Deflate(pixels));
    SwfTimelineWriter::AppendTag(m_definitions, uint16_t(TagCode::DefineBitsLossless2), w.Data(), true);
    return id;
}

uint16_t SwfWriter::DefineJpeg(const std::vector<uint8_t>& imageBytes, const std::optional<std::vector<uint8_t>>& alpha)
{
    uint16_t id = NextId();
    ByteWriter w;
    w.U16LE(id);
    if (alpha) {
        // The image length lets a reader find where the deflated alpha bytes begin.
        w.U32LE(static_cast<uint32_t>(imageBytes.size()));
        w.Bytes(imageBytes);
        w.Bytes(Deflate(*alpha));
    } else {
        w.Bytes(imageBytes);
    }
    SwfTimelineWriter::AppendTag(m_definitions,
                                 uint16_t(alpha ? TagCode::DefineBitsJpeg3 : TagCode::DefineBitsJpeg2), w.Data(), true);
    return id;
}

uint16_t SwfWriter::DefineEditText(const EditTextPlan& plan)
{
    uint16_t id = NextId();
    ByteWriter w;
    w.U16LE(id);
    {
        // Sixteen flag bits follow the bounds; since has colour, has font and has layout are set,
        // the colour, the font id and height, and the layout fields must all follow.
        SwfBitWriter bits(w);
        bits.WriteRect(plan.bounds);
        bits.Flag(true);             // has text
        bits.Flag(plan.wordWrap);
        bits.Flag(plan.multiline);
        bits.Flag(false);            // password
        bits.Flag(true);             // read only
        bits.Flag(true);             // has colour
        bits.Flag(false);            // max length
        bits.Flag(true);             // has font: id 0, which no font uses, so a system font draws it
        bits.Flag(false);            // font class
        bits.Flag(false);            // auto size
        bits.Flag(true);             // has layout
        bits.Flag(true);             // no select
        bits.Flag(plan.border);
        bits.Flag(false);            // was static
        bits.Flag(plan.html);
        bits.Flag(false);            // use outlines
        bits.Flush();
    }
    w.U16LE(0);
    w.U16LE(plan.heightTwips);
    WriteRgba(w, plan.color, true);
    w.U8(plan.align);
    w.U16LE(0);  // left margin
    w.U16LE(0);  // right margin
    w.U16LE(0);  // indent
    w.U16LE(0);  // leading
    w.Text(plan.variable);
    w.U8(0);
    w.Text(plan.text);
    w.U8(0);
    SwfTimelineWriter::AppendTag(m_definitions, uint16_t(TagCode::DefineEditText), w.Data(), true);
    return id;
}

uint16_t SwfWriter::DefineSprite(const SwfTimelineWriter& timeline)
{
    uint16_t id = NextId();
    // Body: id and frame count little-endian, the timeline's tags, then a zero 16-bit tag header,
    // which is an End tag.
    std::vector<uint8_t> body{static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8),
                              static_cast<uint8_t>(timeline.FrameCount() & 0xFF),
                              static_cast<uint8_t>(timeline.FrameCount() >> 8)};
    body.insert(body.end(), timeline.TagBytes().begin(), timeline.TagBytes().end());
    body.push_back(0);
    body.push_back(0);
    SwfTimelineWriter::AppendTag(m_definitions, uint16_t(TagCode::DefineSprite), body, true);
    return id;
}

uint16_t SwfWriter::DefineButton(const ButtonPlan& plan)
{
    uint16_t id = NextId();
    ByteWriter w;
    w.U16LE(id);
    w.U8(plan.trackAsMenu ? 1 : 0);
    // The 16-bit action offset counts from its own position; it stays 0 when the button has no
    // actions.
    const size_t offsetField = w.Data().size();
    w.U16LE(0);   // offset of the first action, patched below
    for (const ButtonPlan::Record& r : plan.records) {
        w.U8(r.states & 0x0F);
        w.U16LE(r.characterId);
        w.U16LE(r.depth);
        {
            SwfBitWriter bits(w);
            bits.WriteMatrix(r.matrix);
        }
        {
            SwfBitWriter bits(w);
            bits.WriteColorTransform(ColorTransform{}, true);
        }
    }
    w.U8(0);   // end of the records
    std::vector<uint8_t> body = w.Data();
    if (!plan.actions.empty()) {
        const size_t first = body.size() - offsetField;
        body[offsetField] = static_cast<uint8_t>(first & 0xFF);
        body[offsetField + 1] = static_cast<uint8_t>(first >> 8);
        // Two entries whose first holds 10 action bytes give a first size field of 4 + 10 = 14 and
        // a final one of 0.
        for (size_t i = 0; i < plan.actions.size(); ++i) {
            const ButtonPlan::Action& a = plan.actions[i];
            // Each entry gives the distance to the next one; the last gives 0.
            const size_t size = i + 1 < plan.actions.size() ? 4 + a.actions.size() : 0;
            body.push_back(static_cast<uint8_t>(size & 0xFF));
            body.push_back(static_cast<uint8_t>(size >> 8));
            body.push_back(static_cast<uint8_t>(a.conditions & 0xFF));
            body.push_back(static_cast<uint8_t>(a.conditions >> 8));
            body.insert(body.end(), a.actions.begin(), a.actions.end());
        }
    }
    SwfTimelineWriter::AppendTag(m_definitions, uint16_t(TagCode::DefineButton2), body, true);
    return id;
}

uint16_t SwfWriter::DefineVideoStream(const VideoStreamPlan& plan)
{
    // Deblocking goes in bits 3 to 1 and smoothing in bit 0, the layout ReadVideoStream decodes.
    const uint8_t flags = uint8_t((plan.deblocking & 7) << 1 | (plan.smoothing ? 1 : 0));
    return DefineRaw(uint16_t(TagCode::DefineVideoStream),
                     {uint8_t(plan.frameCount), uint8_t(plan.frameCount >> 8), uint8_t(plan.width),
                      uint8_t(plan.width >> 8), uint8_t(plan.height), uint8_t(plan.height >> 8), flags, plan.codec});
}

uint16_t SwfWriter::DefineRaw(uint16_t code, const std::vector<uint8_t>& bodyAfterId)
{
    uint16_t id = NextId();
    std::vector<uint8_t> body{static_cast<uint8_t>(id & 0xFF), static_cast<uint8_t>(id >> 8)};
    body.insert(body.end(), bodyAfterId.begin(), bodyAfterId.end());
    SwfTimelineWriter::AppendTag(m_definitions, code, body, true);
    return id;
}

std::vector<uint8_t> SwfWriter::Finish(bool compress) const
{
    ByteWriter body;
    {
        SwfBitWriter bits(body);
        bits.WriteRect(m_frame);
    }
    // Frame rate is 8.8 fixed point clamped to 16 bits: 24 fps gives 6144, 12.5 gives 3200.
    uint16_t rate = static_cast<uint16_t>(std::clamp(std::lround(m_frameRate * 256.0), 0L, 0xFFFFL));
    body.U16LE(rate);
    body.U16LE(m_root.FrameCount());
    // All definitions precede the root timeline's tags, whatever order the calls came in.
    body.Bytes(m_definitions);
    body.Bytes(m_root.TagBytes());
    body.U16LE(0);  // End

    ByteWriter out;
    out.Text(compress ? "CWS" : "FWS");
    out.U8(m_version);
    // The length counts the header plus the uncompressed body, even when the body is then
    // compressed.
    out.U32LE(static_cast<uint32_t>(body.Size() + kHeaderSize));
    if (compress)
        out.Bytes(Deflate(body.Data()));
    else
        out.Bytes(body.Data());
    return out.Take();
}

} // namespace fnk::swf
