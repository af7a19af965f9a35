/*
 * Turns the parameter list into one CFNKCommandLineInfo. Flags are read or skipped and the verb
 * "open" is dropped. Every other parameter is appended with a space after it, and at the last
 * parameter FinishPath trims, classifies and length-checks the joined text.
 */
#include "CommandLine.h"

#include <algorithm>
#include <cctype>

namespace fnk::app {

namespace {

bool IsFlag(const std::string& p)
{
    return (p.size() > 1 && p[0] == '-') || p == "/D";
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    if (text.size() < s.size())
        return false;
    return std::equal(s.begin(), s.end(), text.end() - static_cast<std::ptrdiff_t>(s.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

void FinishPath(CFNKCommandLineInfo& info)
{
    std::string& path = info.filePath;
    while (!path.empty() && std::isspace(static_cast<unsigned char>(path.back())))
        path.pop_back();
    // Text up to and including the first "exe " is dropped, so "C:/app.exe /d/a.trd" becomes
    // "/d/a.trd"; a match at position 0 is kept.
    const size_t exe = path.find("exe ");
    if (exe != std::string::npos && exe > 0)
        path.erase(0, exe + 4);
    // Only these two suffixes, in any letter case, keep the path; anything else clears it.
    if (EndsWithNoCase(path, ".fnk"))
        info.fileKind = kFilePackage;
    else if (EndsWithNoCase(path, ".trd"))
        info.fileKind = kFileTrade;
    else {
        info.fileKind = kFileNone;
        path.clear();
    }
    // A 300-byte ".trd" path is refused here: the kind goes back to none and the text moves to
    // refusedPath for RefusedPathMessage.
    if (info.fileKind != kFileNone && path.size() > kMaxFilePathBytes) {
        info.refusedPath = path;
        info.fileKind = kFileNone;
        path.clear();
    }
}

} // namespace

CFNKCommandLineInfo ParseCommandLine(const std::vector<std::string>& params)
{
    CFNKCommandLineInfo info;
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string& p = params[i];
        const bool last = i + 1 == params.size();
        if (IsFlag(p)) {
            if (p.substr(1) == "D")
                info.logSwitch = true;
            continue;
        }
        if (p == "open")
            continue;
        info.filePath += p;
        if (!last)
            info.filePath += ' ';
        else
            FinishPath(info);
    }
    return info;
}

std::string RefusedPathMessage(const std::string& path)
{
    return "The file path is too long (" + std::to_string(path.size()) + " bytes; at most " +
           std::to_string(kMaxFilePathBytes) + " are taken): " + path;
}

} // namespace fnk::app
