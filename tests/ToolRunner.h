#pragma once
// Runs the built vantrelle-tool as a user would and captures what it prints
// on standard output (standard error is dropped) and its exit status.

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

struct ToolRun {
    int exitCode = -1;
    std::string out;
};

/// The text in single quotes, safe as one word of a shell command.
inline std::string ShellQuoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

/// Runs vantrelle-tool with arguments given as shell text.
inline ToolRun RunToolLine(const std::string& arguments)
{
    const std::string command = ShellQuoted(VANTRELLE_TOOL_PATH) + " " + arguments + " 2>/dev/null";
    ToolRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

/// Runs vantrelle-tool with each argument passed as one word.
inline ToolRun RunTool(const std::vector<std::string>& args)
{
    std::string line;
    for (const auto& a : args)
        line += (line.empty() ? "" : " ") + ShellQuoted(a);
    return RunToolLine(line);
}
