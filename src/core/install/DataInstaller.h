#pragma once
// Lays out a user's data root from the content installed with the program
// (the share folder): every folder and file the installation check looks
// for, the starter wardrobe and the sounds. A file or folder that already
// exists is never touched, so running it again over a used data root only
// fills in what is missing. New files appear atomically: they are written
// beside their final name and linked into place only when no file of that
// name has appeared meanwhile.

#include "data/DataPaths.h"

#include <string>
#include <string_view>
#include <vector>

namespace fnk::install {

/// Which edition the edition file names. Keep copies the share folder's
/// file as it is.
enum class Edition { Keep, Primary, Partner };

/// What happened to one path.
struct InstallStep {
    enum class Action { Created, Kept, Failed };
    std::string path;
    Action action = Action::Failed;
    std::string error;   ///< why it failed (empty otherwise)
};

struct InstallResult {
    std::vector<InstallStep> steps;   ///< in the order they were taken
    int check = -1;                   ///< CheckInstallation afterwards

    bool Succeeded() const;
    size_t Count(InstallStep::Action action) const;
};

/// The files copied from the share folder into the data root, as paths
/// relative to both (the edition file is handled apart).
const std::vector<std::string>& CopiedFiles();

/// The settings file a new data root starts with: the sounds on, every
/// other key at its default.
std::string DefaultSettingsText();

/// An edition text for the edition: the share folder's text with its
/// "AppliKind" line replaced ("01" primary, "02" partner, added first when
/// missing); Keep returns the text unchanged.
std::string EditionText(std::string_view shareText, Edition edition);

/// Lays out the data root of paths from paths.roots.shareDir. The data root
/// must be an absolute path; otherwise nothing is done and the result holds
/// one failed step. Never overwrites or removes anything.
InstallResult InstallDataRoot(const DataPaths& paths, Edition edition = Edition::Keep);

/// Writes bytes to path only when no file of that name exists. Returns
/// Created or Kept; Failed with the reason in *error.
InstallStep::Action WriteNewFile(const std::string& path, std::string_view bytes, std::string* error);

} // namespace fnk::install
