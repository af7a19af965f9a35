/*
 * Derives the program's roots from the environment. An absolute $HOME, with trailing slashes
 * removed, backs the XDG data, state and config defaults, and a root stays empty when neither its
 * variable nor $HOME is usable. The desktop is resolved in order: $XDG_DESKTOP_DIR, then the
 * XDG_DESKTOP_DIR line of user-dirs.dirs in the config home, then $HOME/Desktop.
 * DesktopFromUserDirs works on text only and touches no file.
 */
#include "data/DataRoots.h"

#include "AtomicFile.h"

namespace fnk {
namespace {

// user-dirs.dirs is a handful of short lines; anything larger is not one.
constexpr uint64_t kUserDirsMax = 64 * 1024;

bool IsAbsolute(const std::string& path) { return !path.empty() && path.front() == '/'; }

// An XDG base variable counts only when set to an absolute path.
std::string XdgOr(const EnvLookup& env, std::string_view name, const std::string& home,
                  const char* homeSuffix)
{
    // A relative value is ignored: XDG_DATA_HOME="data" with home "/home/a" gives
    // "/home/a/.local/share".
    if (auto v = env(name); v && IsAbsolute(*v))
        return *v;
    // Appending the suffix to an empty home would give "/.local/share", a folder at the file
    // system root.
    if (home.empty())
        return {};
    return home + homeSuffix;
}

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The size test keeps a lone "/": "///" becomes "/".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

std::string DesktopFromUserDirs(std::string_view text, const std::string& home)
{
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR";
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        // A final line without "\n" ends at text.size(), so pos becomes size()+1 and the loop
        // stops.
        pos = end + 1;
        if (line.substr(0, kKey.size()) != kKey)
            continue;
        line = Trim(line.substr(kKey.size()));
        // An "=" must follow the key, with blanks allowed between, so a longer name such as
        // XDG_DESKTOP_DIR2 is skipped.
        if (line.empty() || line.front() != '=')
            continue;
        line = Trim(line.substr(1));
        if (line.size() < 2 || line.front() != '"' || line.back() != '"')
            continue;
        std::string_view value = line.substr(1, line.size() - 2);
        if (value.find('\0') != std::string_view::npos)
            continue;
        constexpr std::string_view kHome = "$HOME";
        // "$HOME" counts only when the value ends there or a "/" follows. Home "/home/a" and value
        // "$HOME/Desk/" give "/home/a/Desk"; "$HOMEX" is neither expanded nor absolute, so its
        // line is skipped.
        if (value.substr(0, kHome.size()) == kHome
            && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
            // The loop goes on rather than returning, so a later line with an absolute path can
            // still be used.
            if (home.empty())
                continue;
            return WithoutTrailingSlashes(home + std::string(value.substr(kHome.size())));
        }
        if (!value.empty() && value.front() == '/')
            return WithoutTrailingSlashes(std::string(value));
    }
    return {};
}

DataRoots FindDataRoots(const std::string& shareDir, const EnvLookup& env)
{
    std::string home;
    // A relative $HOME is treated as absent, which keeps every default root out of the current
    // folder.
    if (auto h = env("HOME"); h && IsAbsolute(*h))
        home = WithoutTrailingSlashes(*h);

    DataRoots roots;
    roots.shareDir = shareDir;
    std::string dataHome = XdgOr(env, "XDG_DATA_HOME", home, "/.local/share");
    std::string stateHome = XdgOr(env, "XDG_STATE_HOME", home, "/.local/state");
    std::string configHome = XdgOr(env, "XDG_CONFIG_HOME", home, "/.config");
    if (!dataHome.empty())
        roots.dataRoot = WithoutTrailingSlashes(dataHome) + "/fennock";
    if (!stateHome.empty())
        roots.stateDir = WithoutTrailingSlashes(stateHome) + "/vantrelle";
    if (!configHome.empty())
        roots.configFile = WithoutTrailingSlashes(configHome) + "/Orrindale/Vantrelle.conf";

    if (auto d = env("XDG_DESKTOP_DIR"); d && IsAbsolute(*d)) {
        roots.desktopDir = WithoutTrailingSlashes(*d);
    } else {
        if (!configHome.empty()) {
            // The file is looked for only under a config home that is known.
            if (auto bytes = ReadFileBounded(WithoutTrailingSlashes(configHome) + "/user-dirs.dirs", kUserDirsMax))
                roots.desktopDir = DesktopFromUserDirs(
                    std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), home);
        }
        // This also covers a user-dirs.dirs file that is missing, too large or has no usable line.
        if (roots.desktopDir.empty() && !home.empty())
            roots.desktopDir = home + "/Desktop";
    }
    return roots;
}

} // namespace fnk
