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
    SwfActionBuilder& Pop();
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
