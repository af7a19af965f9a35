// vantrelle-tool paths: every folder and file of the program and the
// installation check, as JSON.
#include "ToolCommand.h"

#include "data/BrowserCommand.h"
#include "data/DataPaths.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

namespace {

constexpr const char* kUsage =
    "[--data-home DIR] [--share-dir DIR]: every path (data root DIR/fennock when given) and the installation "
    "check result, as JSON";

int Usage()
{
    std::cerr << "usage: vantrelle-tool paths " << kUsage << "\n";
    return 2;
}

// Installed: <prefix>/bin/vantrelle-tool with <prefix>/share/vantrelle; in a
// build tree: <build>/bin with <build>/share/vantrelle.
std::string DefaultShareDir()
{
    // read_symlink with an error code does not throw; if /proc/self/exe cannot be read, the share
    // folder is left empty.
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    const auto share = exe.parent_path().parent_path() / "share" / "vantrelle";
    // For /usr/bin/vantrelle-tool this tries /usr/share/vantrelle, and falls back to /usr/bin when
    // that is not a directory.
    if (std::filesystem::is_directory(share, ec))
        return share.string();
    return exe.parent_path().string();
}

std::string Quoted(const std::string& s) { return "\"" + tool::JsonEscape(s) + "\""; }

int Run(const tool::Args& args)
{
    // Only --data-home and --share-dir are accepted, each with a following value; a bare argument,
    // or an option given last with no value, ends in the usage message.
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--data-home" || args[i] == "--share-dir") && i + 1 < args.size()) {
            ++i;
            continue;
        }
        return Usage();
    }
    const std::string dataHome = tool::OptionValue(args, "data-home");
    const std::string shareDir = tool::OptionValue(args, "share-dir", DefaultShareDir());

    fnk::EnvLookup system = fnk::SystemEnvironment();
    fnk::EnvLookup env = system;
    // The override replaces only XDG_DATA_HOME and passes every other name to the system lookup;
    // the path is made absolute so a relative DIR is resolved against the current folder.
    if (!dataHome.empty()) {
        std::error_code ec;
        const std::string absolute = std::filesystem::absolute(dataHome, ec).string();
        // The lambda captures the system lookup and the path by value, so it stays usable after
        // this block ends.
        env = [system, absolute](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME")
                return absolute;
            return system(name);
        };
    }
    const fnk::DataPaths p = fnk::MakeDataPaths(fnk::FindDataRoots(shareDir, env));

    // Pointers into p are valid because p lives until Run returns; each entry is printed with a
    // trailing comma, which the libraryPaths key that follows makes valid JSON.
    const std::pair<const char*, const std::string*> named[] = {
        {"shareDir", &p.roots.shareDir},     {"dataRoot", &p.roots.dataRoot},
        {"stateFolder", &p.stateFolder},     {"configFile", &p.configFile},
        {"desktopDir", &p.roots.desktopDir}, {"resourceLibrary", &p.resourceLibrary},
        {"diaryFolder", &p.diaryFolder},     {"tempFolder", &p.tempFolder},
        {"freeFolder", &p.freeFolder},       {"imageFolder", &p.imageFolder},
        {"itemsFolder", &p.itemsFolder},     {"settingsFile", &p.settingsFile},
        {"clientFile", &p.clientFile},       {"editionFile", &p.editionFile},
        {"guideSource", &p.guideSource},     {"soundFolder", &p.soundFolder},
        {"tradeFolder", &p.tradeFolder},     {"tradeGuide", &p.tradeGuide},
        {"initialItemSet", &p.initialItemSet}, {"failureMovie", &p.failureMovie},
    };
    std::ostringstream out;
    out << "{\n";
    for (const auto& [name, value] : named)
        out << "  \"" << name << "\": " << Quoted(*value) << ",\n";
    out << "  \"libraryPaths\": [";
    const auto library = fnk::LibraryPaths(p);
    for (size_t i = 0; i < library.size(); ++i)
        out << (i ? ", " : "") << Quoted(library[i]);
    out << "],\n  \"installationPaths\": [";
    const auto install = fnk::InstallationPaths(p);
    for (size_t i = 0; i < install.size(); ++i) {
        std::error_code ec;
        // An empty path is reported as missing without touching the file system, and exists with
        // an error code reports false instead of throwing.
        const bool exists = !install[i].empty() && std::filesystem::exists(install[i], ec);
        out << (i ? ",\n    " : "\n    ") << "{\"path\": " << Quoted(install[i])
            << ", \"exists\": " << (exists ? "true" : "false") << "}";
    }
    out << "\n  ],\n  \"installationCheck\": " << fnk::CheckInstallation(p) << ",\n";
    // The browser command is looked up with the unmodified system environment, not the data-home
    // override.
    out << "  \"browserCommand\": " << Quoted(fnk::BrowserCommand(system)) << "\n}\n";
    std::cout << out.str();
    return 0;
}

const tool::ToolCommandRegistration kRegistration("paths", kUsage, Run);

} // namespace
