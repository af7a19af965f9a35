// vantrelle-tool install-data: lays out the per-user data root from the
// content installed with the program, never touching existing files.
#include "ToolCommand.h"

#include "data/DataPaths.h"
#include "install/DataInstaller.h"

#include <filesystem>
#include <iostream>
#include <sstream>
#include <system_error>

namespace {

// The data root is DIR/fennock when --data-home is given, because DIR stands in for XDG_DATA_HOME
// below.
constexpr const char* kUsage =
    "[--data-home DIR] [--edition primary|partner] [--share-dir DIR]: lays out the data root (DIR/fennock when "
    "given) from the installed content without overwriting anything, and prints what it did and the "
    "installation check, as JSON";

int Usage()
{
    std::cerr << "usage: vantrelle-tool install-data " << kUsage << "\n";
    return 2;
}

// <prefix>/bin/vantrelle-tool beside <prefix>/share/vantrelle, in an
// installation and in a build tree alike.
std::string ShareDirBesideProgram()
{
    std::error_code ec;
    // /proc/self/exe is the Linux link to the running program; when it cannot be read, the empty
    // result leads Run to report the missing folder. For /opt/v/bin/vantrelle-tool the result is
    // /opt/v/share/vantrelle.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return (exe.parent_path().parent_path() / "share" / "vantrelle").string();
}

std::string Quoted(const std::string& s) { return "\"" + tool::JsonEscape(s) + "\""; }

int Run(const tool::Args& args)
{
    // Each argument must be one of the three options followed by a value. A stray word, or an
    // option with no value at the end, gives a usage error.
    for (size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--data-home" || args[i] == "--edition" || args[i] == "--share-dir") &&
            i + 1 < args.size()) {
            ++i;
            continue;
        }
        return Usage();
    }
    // Keep is used when --edition is absent; any text other than primary or partner is refused.
    fnk::install::Edition edition = fnk::install::Edition::Keep;
    const std::string editionText = tool::OptionValue(args, "edition");
    if (editionText == "primary")
        edition = fnk::install::Edition::Primary;
    else if (editionText == "partner")
        edition = fnk::install::Edition::Partner;
    else if (!editionText.empty())
        return Usage();

    std::error_code ec;
    // The folder beside the program is the default when --share-dir is not given.
    std::string shareDir = tool::OptionValue(args, "share-dir", ShareDirBesideProgram());
    if (!shareDir.empty())
        shareDir = std::filesystem::absolute(shareDir, ec).lexically_normal().string();
    if (shareDir.empty() || !std::filesystem::is_directory(shareDir, ec)) {
        std::cerr << "install-data: no installed content folder at \"" << shareDir << "\" (give --share-dir)\n";
        return 1;
    }
    const fnk::EnvLookup system = fnk::SystemEnvironment();
    fnk::EnvLookup env = system;
    const std::string dataHome = tool::OptionValue(args, "data-home");
    if (!dataHome.empty()) {
        const std::string absolute = std::filesystem::absolute(dataHome, ec).lexically_normal().string();
        // The lookup copies the system lookup and answers only XDG_DATA_HOME itself; every other
        // variable still comes from the real environment.
        env = [system, absolute](std::string_view name) -> std::optional<std::string> {
            if (name == "XDG_DATA_HOME")
                return absolute;
            return system(name);
        };
    }
    // The data root and every derived path come from the same lookup the program would use, with
    // the share folder given.
    const fnk::DataPaths paths = fnk::MakeDataPaths(fnk::FindDataRoots(shareDir, env));
    // InstallDataRoot reports one step per path, each created, kept or failed.
    const fnk::install::InstallResult result = fnk::install::InstallDataRoot(paths, edition);

    using Action = fnk::install::InstallStep::Action;
    std::ostringstream out;
    out << "{\n  \"dataRoot\": " << Quoted(paths.roots.dataRoot) << ",\n  \"shareDir\": " << Quoted(shareDir);
    // One pass over the steps per action, so "created" lists only created paths and "kept" only
    // kept ones. A kind with no steps prints as [].
    for (const auto& [name, action] : {std::pair{"created", Action::Created}, std::pair{"kept", Action::Kept}}) {
        out << ",\n  \"" << name << "\": [";
        bool first = true;
        for (const auto& step : result.steps)
            if (step.action == action) {
                out << (first ? "\n    " : ",\n    ") << Quoted(step.path);
                first = false;
            }
        out << (first ? "]" : "\n  ]");
    }
    out << ",\n  \"failed\": [";
    bool first = true;
    // Failed steps carry their error text as well, so they get their own array of objects.
    for (const auto& step : result.steps)
        if (step.action == Action::Failed) {
            out << (first ? "\n    " : ",\n    ") << "{\"path\": " << Quoted(step.path)
                << ", \"error\": " << Quoted(step.error) << "}";
            first = false;
        }
    out << (first ? "]" : "\n  ]") << ",\n  \"installationCheck\": " << result.check << "\n}\n";
    std::cout << out.str();

    // Failures also go to stderr, so a script that ignores the JSON still sees them.
    for (const auto& step : result.steps)
        if (step.action == Action::Failed)
            std::cerr << "install-data: " << step.path << ": " << step.error << "\n";
    if (result.Count(Action::Failed) > 0)
        return 1;
    // The picture library belongs to the program, not to the data root:
    // a build without it still gets a complete data root.
    if (result.check == fnk::kInstallationNoResources) {
        std::cerr << "install-data: the data root is complete, but the program's picture library "
                  << paths.resourceLibrary << " is missing\n";
        return 0;
    }
    // Any other check result, apart from Ok and missing resources, exits with 1.
    return result.check == fnk::kInstallationOk ? 0 : 1;
}

const tool::ToolCommandRegistration kRegistration("install-data", kUsage, Run);

} // namespace
