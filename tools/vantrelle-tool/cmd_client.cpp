// vantrelle-tool client: the two forms of the client identity.
#include "ToolCommand.h"

#include "data/CFNKClientIdCodec.h"

#include <iostream>

namespace {

constexpr const char* kUsage =
    "encode ID [--offset R] | decode TEXT: transmitted form of a stored id (10 hex digits; R 1..255 makes it "
    "repeatable), or stored form and result code (JSON) of a transmitted one";

int Usage()
{
    std::cerr << "usage: vantrelle-tool client " << kUsage << "\n";
    return 2;
}

int Encode(const tool::Args& args)
{
    // pos[0] is the word "encode" and pos[1] the id, because Positionals drops "--offset" and its
    // value.
    const tool::Args pos = tool::Positionals(args, {"offset"});
    // Any option other than --offset is refused; starting at 1 skips the subcommand word.
    for (size_t i = 1; i < args.size(); ++i)
        if (args[i].rfind("--", 0) == 0 && args[i] != "--offset")
            return Usage();
    // A trailing "--offset" has no value after it, so it is refused here instead of being read as
    // an empty value.
    if (pos.size() != 2 || (tool::HasFlag(args, "offset") && args.back() == "--offset"))
        return Usage();
    std::string encoded;
    if (tool::HasFlag(args, "offset")) {
        const std::string text = tool::OptionValue(args, "offset");
        int offset = 0;
        try {
            size_t used = 0;
            // stoi throws on text with no number or out of int range, and used catches trailing
            // characters, so "12x" is refused.
            offset = std::stoi(text, &used);
            if (used != text.size())
                return Usage();
        } catch (const std::exception&) {
            return Usage();
        }
        if (offset < 1 || offset > 255) {
            std::cerr << "vantrelle-tool client encode: offset " << text << " is outside 1..255\n";
            return 2;
        }
        encoded = CFNKClientIdCodec::EncodeWithOffset(pos[1], offset);
    } else {
        encoded = CFNKClientIdCodec::Encode(pos[1]);
    }
    // An empty result from the codec is reported as an id that is not 10 hexadecimal digits.
    if (encoded.empty()) {
        std::cerr << "vantrelle-tool client encode: \"" << pos[1] << "\" is not 10 hexadecimal digits\n";
        return 1;
    }
    std::cout << encoded << "\n";
    return 0;
}

int Decode(const tool::Args& args)
{
    if (args.size() != 2)
        return Usage();
    std::string stored;
    // The stored form and code are printed even when decoding fails, so callers see both; the exit
    // status is 0 only for kOk.
    const int code = CFNKClientIdCodec::Decode(args[1], stored);
    std::cout << "{\"stored\": \"" << tool::JsonEscape(stored) << "\", \"code\": " << code << "}\n";
    return code == CFNKClientIdCodec::kOk ? 0 : 1;
}

int Run(const tool::Args& args)
{
    if (args.empty())
        return Usage();
    if (args[0] == "encode")
        return Encode(args);
    if (args[0] == "decode")
        return Decode(args);
    return Usage();
}

// This static object adds "client" to the tool's command list during static initialisation.
const tool::ToolCommandRegistration kRegistration("client", kUsage, Run);

} // namespace
