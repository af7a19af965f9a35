/*
 * Builds AVM1 action bytes by appending records to one buffer. Each method encodes its operands
 * and calls Record, and every method returns the builder so calls chain. Bytes adds the closing
 * End byte (0) to a copy, while Body and DefineFunction use the buffer without it.
 */
#include "SwfActionBuilder.h"

#include "SwfConstants.h"

#include <cstring>

namespace fnk::swf {

void SwfActionBuilder::Record(uint8_t code, const std::vector<uint8_t>& payload)
{
    m_bytes.push_back(code);
    // Codes below 0x80 carry no length or payload, so any payload passed with them is dropped;
    // longer actions get a little-endian 16-bit length and then the payload.
    if (code >= 0x80) {
        m_bytes.push_back(static_cast<uint8_t>(payload.size() & 0xFF));
        m_bytes.push_back(static_cast<uint8_t>(payload.size() >> 8));
        m_bytes.insert(m_bytes.end(), payload.begin(), payload.end());
    }
}

// A string as its bytes plus a terminating zero; an empty string becomes the single byte 0.
static std::vector<uint8_t> CStringBytes(const std::string& s)
{
    std::vector<uint8_t> v(s.begin(), s.end());
    v.push_back(0);
    return v;
}

SwfActionBuilder& SwfActionBuilder::Stop() { Record(uint8_t(ActionCode::Stop), {}); return *this; }
SwfActionBuilder& SwfActionBuilder::Play() { Record(uint8_t(ActionCode::Play), {}); return *this; }
SwfActionBuilder& SwfActionBuilder::NextFrame() { Record(uint8_t(ActionCode::NextFrame), {}); return *this; }
SwfActionBuilder& SwfActionBuilder::PreviousFrame() { Record(uint8_t(ActionCode::PreviousFrame), {}); return *this; }
SwfActionBuilder& SwfActionBuilder::Pop() { Record(uint8_t(ActionCode::Pop), {}); return *this; }

SwfActionBuilder& SwfActionBuilder::GotoFrame(uint16_t frame)
{
    // The frame is stored as little-endian 16 bits, e.g. frame 258 gives 02 01.
    Record(uint8_t(ActionCode::GotoFrame), {static_cast<uint8_t>(frame & 0xFF), static_cast<uint8_t>(frame >> 8)});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::GotoLabel(const std::string& label)
{
    Record(uint8_t(ActionCode::GotoLabel), CStringBytes(label));
    return *this;
}

SwfActionBuilder& SwfActionBuilder::SetTarget(const std::string& target)
{
    Record(uint8_t(ActionCode::SetTarget), CStringBytes(target));
    return *this;
}

SwfActionBuilder& SwfActionBuilder::GetUrl(const std::string& url, const std::string& target)
{
    std::vector<uint8_t> p = CStringBytes(url);
    std::vector<uint8_t> t = CStringBytes(target);
    p.insert(p.end(), t.begin(), t.end());
    Record(uint8_t(ActionCode::GetUrl), p);
    return *this;
}

SwfActionBuilder& SwfActionBuilder::FsCommand(const std::string& command, const std::string& args)
{
    // e.g. FsCommand("quit", "") records GetUrl with URL "FSCommand:quit" and an empty,
    // zero-terminated target.
    return GetUrl("FSCommand:" + command, args);
}

SwfActionBuilder& SwfActionBuilder::PushString(const std::string& s)
{
    // Push payload: type byte 0 (string), then the zero-terminated text.
    std::vector<uint8_t> p{0};
    std::vector<uint8_t> t = CStringBytes(s);
    p.insert(p.end(), t.begin(), t.end());
    Record(uint8_t(ActionCode::Push), p);
    return *this;
}

SwfActionBuilder& SwfActionBuilder::PushNumber(double v)
{
    // Type 6: a double stored as two little-endian 32-bit halves, high half first.
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // e.g. 1.0 has bits 0x3FF0000000000000, so hi is 0x3FF00000 and lo is 0, written after type
    // byte 6 as 00 00 F0 3F 00 00 00 00.
    uint32_t hi = static_cast<uint32_t>(bits >> 32), lo = static_cast<uint32_t>(bits);
    std::vector<uint8_t> p{6};
    for (uint32_t half : {hi, lo})
        for (int i = 0; i < 4; ++i)
            p.push_back(static_cast<uint8_t>(half >> (8 * i)));
    Record(uint8_t(ActionCode::Push), p);
    return *this;
}

SwfActionBuilder& SwfActionBuilder::GetUrl2()
{
    // One flags byte, all zero.
    Record(uint8_t(ActionCode::GetUrl2), {0});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::GotoFrame2(bool play)
{
    // The single flags byte holds only the play bit.
    Record(uint8_t(ActionCode::GotoFrame2), {static_cast<uint8_t>(play ? 1 : 0)});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::Raw(uint8_t code, const std::vector<uint8_t>& payload)
{
    Record(code, payload);
    return *this;
}

std::vector<uint8_t> SwfActionBuilder::Bytes() const
{
    // Copies the buffer, so the builder can keep appending after Bytes is called.
    std::vector<uint8_t> out = m_bytes;
    out.push_back(0);
    return out;
}

SwfActionBuilder& SwfActionBuilder::PushBool(bool b)
{
    // Push type 5, boolean, with one value byte.
    Record(uint8_t(ActionCode::Push), {5, uint8_t(b ? 1 : 0)});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::PushNull()
{
    // Push types 2 (null) and 3 (undefined) have no value bytes.
    Record(uint8_t(ActionCode::Push), {2});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::PushUndefined()
{
    Record(uint8_t(ActionCode::Push), {3});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::PushRegister(uint8_t reg)
{
    // Push type 4, a register number in one byte.
    Record(uint8_t(ActionCode::Push), {4, reg});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::DefineFunction(const std::string& name, const std::vector<std::string>& params,
                                                   const SwfActionBuilder& body)
{
    // Payload: name and zero, a 16-bit parameter count, each parameter name and zero, then the
    // 16-bit size of the body.
    std::vector<uint8_t> p(name.begin(), name.end());
    p.push_back(0);
    p.push_back(static_cast<uint8_t>(params.size()));
    p.push_back(static_cast<uint8_t>(params.size() >> 8));
    for (const auto& param : params) {
        p.insert(p.end(), param.begin(), param.end());
        p.push_back(0);
    }
    const size_t size = body.m_bytes.size();
    p.push_back(static_cast<uint8_t>(size));
    p.push_back(static_cast<uint8_t>(size >> 8));
    Record(0x9B, p);
    // The body's bytes follow the record itself, outside its payload, and without an End byte; the
    // code size counts exactly these bytes.
    m_bytes.insert(m_bytes.end(), body.m_bytes.begin(), body.m_bytes.end());
    return *this;
}

SwfActionBuilder& SwfActionBuilder::Jump(int16_t offset)
{
    // The signed offset is written as its two's-complement 16 bits, e.g. -5 becomes FB FF.
    Record(uint8_t(ActionCode::Jump), {uint8_t(uint16_t(offset)), uint8_t(uint16_t(offset) >> 8)});
    return *this;
}

SwfActionBuilder& SwfActionBuilder::If(int16_t offset)
{
    Record(uint8_t(ActionCode::If), {uint8_t(uint16_t(offset)), uint8_t(uint16_t(offset) >> 8)});
    return *this;
}

} // namespace fnk::swf
