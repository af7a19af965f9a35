#pragma once
// Assembles AVM1 action bytes for DoAction tags: the timeline actions the
// player understands, plus Push for the stack-based forms.

#include <cstdint>
#include <string>
#include <vector>

namespace fnk::swf {

class SwfActionBuilder {
public:
    SwfActionBuilder& Stop();
    SwfActionBuilder& Play();
    SwfActionBuilder& NextFrame();
    SwfActionBuilder& PreviousFrame();
    /// Goes to a 0-based frame.
    SwfActionBuilder& GotoFrame(uint16_t frame);
    SwfActionBuilder& GotoLabel(const std::string& label);
    /// Directs later timeline actions at a named sprite ("" = back to self).
    SwfActionBuilder& SetTarget(const std::string& target);
    SwfActionBuilder& GetUrl(const std::string& url, const std::string& target);
    /// Calls the host: GetURL with "FSCommand:" + command and the arguments.
    SwfActionBuilder& FsCommand(const std::string& command, const std::string& args);
    SwfActionBuilder& PushString(const std::string& s);
    SwfActionBuilder& PushNumber(double v);
    SwfActionBuilder& PushBool(bool b);
    SwfActionBuilder& PushNull();
    SwfActionBuilder& PushUndefined();
    SwfActionBuilder& PushRegister(uint8_t reg);
    SwfActionBuilder& Pop();
    /// Any action without a payload, by its code (Add2, Trace, GetVariable…).
    SwfActionBuilder& Op(uint8_t code) { return Raw(code); }
    /// DefineFunction with the body's actions (without its End).
    SwfActionBuilder& DefineFunction(const std::string& name, const std::vector<std::string>& params,
                                     const SwfActionBuilder& body);
    /// Jumps by a byte offset from the end of the Jump or If action.
    SwfActionBuilder& Jump(int16_t offset);
    SwfActionBuilder& If(int16_t offset);
    /// The action bytes so far, without the closing End action.
    const std::vector<uint8_t>& Body() const { return m_bytes; }
    /// Pops target then URL.
    SwfActionBuilder& GetUrl2();
    /// Pops a frame number (1-based) or label; plays on when `play`.
    SwfActionBuilder& GotoFrame2(bool play);
    /// Appends any action record (for tests of unknown actions).
    SwfActionBuilder& Raw(uint8_t code, const std::vector<uint8_t>& payload = {});

    /// The action bytes with the closing End action.
    std::vector<uint8_t> Bytes() const;

private:
    void Record(uint8_t code, const std::vector<uint8_t>& payload);
    std::vector<uint8_t> m_bytes;
};

} // namespace fnk::swf
