/*
 * Serializes the control tags of a timeline into one growing buffer. Each method builds a tag body
 * and hands it to AppendTag, which prefixes the record header and appends it to m_tags. Tags keep
 * call order, so a frame's placements, removals, labels and actions must be issued before its
 * ShowFrame. Only ShowFrame advances the frame count.
 */
#include "SwfTimelineWriter.h"

#include "ByteWriter.h"
#include "SwfBitWriter.h"
#include "SwfConstants.h"
#include "SwfFilters.h"

namespace fnk::swf {

// The short header holds the code in the upper ten bits and the length in the lower six. 0x3F
// marks the long form, so bodies of 63 bytes or more take a 32-bit length after it. Example: code
// 26 with 20 bytes gives 26 × 64 + 20 = 1684.
void SwfTimelineWriter::AppendTag(std::vector<uint8_t>& out, uint16_t code, const std::vector<uint8_t>& body,
                                  bool longForm)
{
    ByteWriter w;
    if (body.size() < 0x3F && !longForm) {
        w.U16LE(static_cast<uint16_t>((code << 6) | body.size()));
    } else {
        w.U16LE(static_cast<uint16_t>((code << 6) | 0x3F));
        w.U32LE(static_cast<uint32_t>(body.size()));
    }
    w.Bytes(body);
    out.insert(out.end(), w.Data().begin(), w.Data().end());
}

void SwfTimelineWriter::Place(const Placement& p)
{
    ByteWriter w;
    uint8_t flags = 0;
    if (p.clipDepth)
        flags |= 0x40;
    if (!p.name.empty())
        flags |= 0x20;
    if (p.ratio)
        flags |= 0x10;
    if (p.colorTransform)
        flags |= 0x08;
    if (p.matrix)
        flags |= 0x04;
    // With no character id, 0x01 marks the placement as a change to the object already at the
    // depth.
    if (p.characterId)
        flags |= 0x02;
    else
        flags |= 0x01;
    // Filters and blend modes need PlaceObject3 and its second flag byte.
    const bool third = p.blendMode || !p.filters.empty();
    w.U8(flags);
    if (third)
        w.U8(uint8_t((p.filters.empty() ? 0 : 0x01) | (p.blendMode ? 0x02 : 0)));
    // Fields follow in flag order from the lowest bit, and each is present only when its flag is
    // set.
    w.U16LE(p.depth);
    if (p.characterId)
        w.U16LE(p.characterId);
    {
        // The matrix and color transform are bit-packed records, kept in their own scope ahead of
        // the byte-aligned fields that follow.
        SwfBitWriter bits(w);
        if (p.matrix)
            bits.WriteMatrix(*p.matrix);
        if (p.colorTransform)
            bits.WriteColorTransform(*p.colorTransform, true);
    }
    if (p.ratio)
        w.U16LE(*p.ratio);
    if (!p.name.empty()) {
        // Names end with a zero byte.
        w.Text(p.name);
        w.U8(0);
    }
    if (p.clipDepth)
        w.U16LE(*p.clipDepth);
    if (third) {
        std::vector<uint8_t> rest;
        // The filter list precedes the blend mode, the same order as their flag bits.
        if (!p.filters.empty())
            AppendFilterList(rest, p.filters);
        if (p.blendMode)
            rest.push_back(*p.blendMode);
        w.Bytes(rest);
        AppendTag(m_tags, uint16_t(TagCode::PlaceObject3), w.Data());
        return;
    }
    AppendTag(m_tags, uint16_t(TagCode::PlaceObject2), w.Data());
}

void SwfTimelineWriter::Place(uint16_t depth, uint16_t characterId, double x, double y)
{
    Placement p;
    p.depth = depth;
    p.characterId = characterId;
    p.matrix = Matrix::Translate(x, y);
    Place(p);
}

void SwfTimelineWriter::Remove(uint16_t depth)
{
    ByteWriter w;
    w.U16LE(depth);
    AppendTag(m_tags, uint16_t(TagCode::RemoveObject2), w.Data());
}

void SwfTimelineWriter::ShowFrame()
{
    AppendTag(m_tags, uint16_t(TagCode::ShowFrame), {});
    ++m_frames;
}

void SwfTimelineWriter::FrameLabel(const std::string& label)
{
    std::vector<uint8_t> body(label.begin(), label.end());
    body.push_back(0);
    AppendTag(m_tags, uint16_t(TagCode::FrameLabel), body);
}

void SwfTimelineWriter::DoAction(const std::vector<uint8_t>& actionBytes)
{
    AppendTag(m_tags, uint16_t(TagCode::DoAction), actionBytes);
}

void SwfTimelineWriter::VideoFrame(uint16_t streamId, uint16_t frame, const std::vector<uint8_t>& packet)
{
    // Stream id and frame number are written little-endian by hand, and the long header form is
    // always used.
    std::vector<uint8_t> body{uint8_t(streamId), uint8_t(streamId >> 8), uint8_t(frame), uint8_t(frame >> 8)};
    body.insert(body.end(), packet.begin(), packet.end());
    AppendTag(m_tags, uint16_t(TagCode::VideoFrame), body, true);
}

void SwfTimelineWriter::RawTag(uint16_t code, const std::vector<uint8_t>& body)
{
    AppendTag(m_tags, code, body);
}

} // namespace fnk::swf
