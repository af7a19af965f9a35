#pragma once
// Commands of vantrelle-tool. Each cmd_*.cpp registers its commands with a
// static ToolCommandRegistration, so adding a command touches no shared file.

#include <functional>
#include <string>
#include <vector>

namespace tool {

using Args = std::vector<std::string>;

struct ToolCommand {
    std::string name;
    std::string usage;   ///< one line: arguments and what the command does
    std::function<int(const Args&)> run;
};

std::vector<ToolCommand>& Commands();

struct ToolCommandRegistration {
    ToolCommandRegistration(std::string name, std::string usage, std::function<int(const Args&)> run);
};

/// The value after "--name" in args, or fallback when absent.
std::string OptionValue(const Args& args, const std::string& name, const std::string& fallback = {});
/// True when "--name" appears in args.
bool HasFlag(const Args& args, const std::string& name);
/// The arguments that are neither options nor option values.
Args Positionals(const Args& args, const std::vector<std::string>& optionsWithValue);
/// Escapes text for a JSON string literal (without the quotes).
std::string JsonEscape(const std::string& text);

} // namespace tool
