#pragma once
// The program's command line: an optional package (".fnk") or trade file
// (".trd") path, the ignored shell verb "open" and the switch that turns the
// event log on. Standard C++ only, so it is tested as a table.
//
// A parameter is a flag when it starts with "-", or when it is exactly
// "/D" (an absolute path starts with "/" here, so "/" marks no other flag).
// Plain parameters are joined with single spaces, so a path that the shell
// split at its blanks is whole again.

#include <string>
#include <vector>

namespace fnk::app {

/// The longest path, in bytes, that the program takes (the hand-over to a
/// running instance carries at most this many bytes and a NUL).
inline constexpr size_t kMaxFilePathBytes = 259;

enum FileKind : int {
    kFileNone = -1,
    kFilePackage = 1, ///< ".fnk"
    kFileTrade = 2,   ///< ".trd"
};

struct CFNKCommandLineInfo {
    std::string filePath;     ///< empty when no file was named
    int fileKind = kFileNone; ///< FileKind
    bool logSwitch = false;   ///< "-D" or "/D": the event log is on
    /// A package or trade path was named but is longer than
    /// kMaxFilePathBytes: it is refused (kind none, path empty) and this
    /// holds the refused text for the message.
    std::string refusedPath;
};

/// Parses the parameters after the program name.
CFNKCommandLineInfo ParseCommandLine(const std::vector<std::string>& params);

/// The message shown when a path is refused for its length.
std::string RefusedPathMessage(const std::string& path);

} // namespace fnk::app
