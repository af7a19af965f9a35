#pragma once
// The command that opens a web address: $BROWSER when set, else xdg-open.
// Only the command line is built here; starting it is the windows' job.

#include "data/Environment.h"

#include <string>
#include <vector>

namespace fnk {

inline constexpr const char* kDefaultBrowser = "xdg-open";

/// The browser command: the first non-empty entry of the colon-separated
/// $BROWSER list, else "xdg-open".
std::string BrowserCommand(const EnvLookup& env = SystemEnvironment());

/// The argument vector that opens url with command: the command split at
/// blanks, every "%s" replaced by the url ("%%" gives "%"), and the url
/// appended when no "%s" appears. No shell ever sees the url.
std::vector<std::string> BrowserArguments(const std::string& command, const std::string& url);

} // namespace fnk
