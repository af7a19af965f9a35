// vantrelle-tool: inspects and produces the files of the program from the
// command line.
#include "ToolCommand.h"

#include <cstdio>
#include <exception>
#include <iostream>

// Fontconfig keeps its font cache for the life of the process on purpose;
// the leak checker of sanitizer builds is told not to count it.
extern "C" const char* __lsan_default_suppressions()
{
    // Holds the command table and argument helpers shared by the tool's commands, along with main,
    // which dispatches to them. Each command file registers itself through a static
    // ToolCommandRegistration, which appends to the Commands list during static initialization,
    // before main runs. main then matches argv[1] against the registered names and runs the first
    // match with the remaining arguments. An exception from a command ends with status 1; an
    // unknown or missing command ends with status 2.
    return "leak:libfontconfig.so\n";
}

namespace tool {

std::vector<ToolCommand>& Commands()
{
    // A function-local static is constructed on first use, so it already exists when registration
    // objects in other files construct; a vector at namespace scope could be used before its own
    // construction.
    static std::vector<ToolCommand> commands;
    return commands;
}

ToolCommandRegistration::ToolCommandRegistration(std::string name, std::string usage,
                                                 std::function<int(const Args&)> run)
{
    Commands().push_back({std::move(name), std::move(usage), std::move(run)});
}

std::string OptionValue(const Args& args, const std::string& name, const std::string& fallback)
{
    // The first match wins. An option given as the last argument has no value, so {"--out"} yields
    // the fallback.
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--" + name)
            return args[i + 1];
    return fallback;
}

// Only presence counts: a lone "--window" is true here even though OptionValue returns the
// fallback for it.
bool HasFlag(const Args& args, const std::string& name)
{
    for (const auto& a : args)
        if (a == "--" + name)
            return true;
    return false;
}

Args Positionals(const Args& args, const std::vector<std::string>& optionsWithValue)
{
    Args out;
    for (size_t i = 0; i < args.size(); ++i) {
        const auto& a = args[i];
        // Options that take a value skip the next argument, while other "--" words are dropped
        // without consuming one. For example, {"a.pkg", "--items", "dir"} with {"items"} gives
        // {"a.pkg"}.
        if (a.rfind("--", 0) == 0) {
            for (const auto& o : optionsWithValue)
                if (a == "--" + o) {
                    ++i;
                    break;
                }
            continue;
        }
        out.push_back(a);
    }
    return out;
}

std::string JsonEscape(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

} // namespace tool

static void PrintUsage(std::ostream& out)
{
    out << "usage: vantrelle-tool COMMAND [ARGS...]\n\ncommands:\n";
    for (const auto& c : tool::Commands())
        out << "  " << c.name << " " << c.usage << "\n";
}

int main(int argc, char** argv)
{
    // With no command, usage goes to stderr with status 2; an explicit help request sends it to
    // stdout with status 0.
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "help") {
        PrintUsage(argc < 2 ? std::cerr : std::cout);
        return argc < 2 ? 2 : 0;
    }
    const std::string name = argv[1];
    tool::Args args(argv + 2, argv + argc);
    // If two commands share a name, the one registered first runs.
    for (const auto& c : tool::Commands()) {
        if (c.name != name)
            continue;
        try {
            return c.run(args);
        } catch (const std::exception& e) {
            std::cerr << "vantrelle-tool " << name << ": " << e.what() << "\n";
            return 1;
        }
    }
    std::cerr << "vantrelle-tool: unknown command \"" << name << "\"\n";
    PrintUsage(std::cerr);
    return 2;
}
