#pragma once
// The roots every file of the program lies under. They are found once from
// the environment (FindDataRoots); every other path is derived from them by
// MakeDataPaths, a pure function, so tests can point all of it at a
// temporary folder.

#include "data/Environment.h"

#include <string>
#include <string_view>

namespace fnk {

struct DataRoots {
    /// Read-only content installed with the program (picture library,
    /// default content); found by the caller relative to the executable.
    std::string shareDir;
    /// The per-user data root: $XDG_DATA_HOME/fennock.
    std::string dataRoot;
    /// Where the event log goes: $XDG_STATE_HOME/vantrelle.
    std::string stateDir;
    /// The installation record: $XDG_CONFIG_HOME/Orrindale/Vantrelle.conf.
    std::string configFile;
    /// The user's desktop folder, which holds the trade folder.
    std::string desktopDir;
};

/// Finds the roots from the environment. XDG variables that are unset,
/// empty or not absolute fall back to their defaults under $HOME; the
/// desktop comes from $XDG_DESKTOP_DIR, else the XDG_DESKTOP_DIR line of
/// $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Desktop. Without an absolute
/// $HOME the roots that need it stay empty.
DataRoots FindDataRoots(const std::string& shareDir, const EnvLookup& env = SystemEnvironment());

/// The desktop folder named by the XDG_DESKTOP_DIR line of a user-dirs.dirs
/// text ("$HOME/..." or an absolute path in double quotes); empty when the
/// text has no usable line.
std::string DesktopFromUserDirs(std::string_view text, const std::string& home);

} // namespace fnk
