/*
 * Builds a user's data root step by step and records each step in an InstallResult.
 * InstallDataRoot creates the folders first, parents before children, then the empty stores and
 * the settings file, then the copies from the share folder, and last the edition file derived from
 * its share copy, and finally runs the installation check. Every file goes through WriteNewFile,
 * which writes a staging file beside the target and links it into place, so an existing name is
 * left untouched. The Installer helper only gathers steps: a failed step is recorded and the run
 * goes on.
 */
#include "install/DataInstaller.h"

#include "AtomicFile.h"
#include "data/SettingsKeys.h"

#include <chrono>
#include <filesystem>
#include <random>
#include <system_error>

namespace fnk::install {

namespace fs = std::filesystem;

namespace {

/// Content files are small; anything bigger is not ours.
constexpr uint64_t kMaxContentFile = 64u * 1024 * 1024;

// Names a staging file beside path: the path plus ".install" and a number from a per-thread
// generator seeded from the steady clock and the path's hash, so two runs at once are unlikely to
// pick the same staging name.
std::string StagingNameFor(const std::string& path)
{
    thread_local std::mt19937_64 rng{static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count()) ^ std::hash<std::string>{}(path)};
    return path + ".install" + std::to_string(rng() % 1000000007ULL);
}

// Appends one InstallStep per call to the caller's result, in call order; it holds a reference, so
// the result must outlive it.
class Installer {
public:
    explicit Installer(InstallResult& result) : m_result(result) {}

    void Folder(const std::string& path)
    {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link still counts as present and is
        // reported instead of being replaced.
        const auto status = fs::symlink_status(path, ec);
        if (fs::exists(status)) {
            // A link to a folder is the user's choice and is followed.
            if (fs::is_directory(path, ec))
                return Add(path, InstallStep::Action::Kept);
            return Add(path, InstallStep::Action::Failed, "exists and is not a folder");
        }
        // create_directory makes one level only, which is why InstallDataRoot creates each parent
        // folder before its children.
        if (!fs::create_directory(path, ec) && ec)
            return Add(path, InstallStep::Action::Failed, "cannot create the folder: " + ec.message());
        Add(path, InstallStep::Action::Created);
    }

    void File(const std::string& path, std::string_view bytes)
    {
        std::string error;
        const auto action = WriteNewFile(path, bytes, &error);
        Add(path, action, error);
    }

    /// Copies share/relative to target unless target exists.
    void Copy(const std::string& shareDir, const std::string& relative, const std::string& target)
    {
        std::error_code ec;
        // Checked before the source is read, so an existing target is kept even when the share
        // file is missing or unreadable.
        if (fs::exists(fs::symlink_status(target, ec)))
            return Add(target, InstallStep::Action::Kept);
        const std::string source = shareDir + "/" + relative;
        const auto bytes = ReadFileBounded(source, kMaxContentFile);
        if (!bytes)
            return Add(target, InstallStep::Action::Failed, "cannot read the installed content " + source);
        // File checks existence again, so a target that appeared while the source was read is
        // still kept.
        File(target, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    }

    void Add(const std::string& path, InstallStep::Action action, std::string error = {})
    {
        m_result.steps.push_back({path, action, std::move(error)});
    }

private:
    InstallResult& m_result;
};

} // namespace

bool InstallResult::Succeeded() const
{
    // Both must pass: a run where every step succeeded but the check reports a problem still
    // counts as failed.
    return check == kInstallationOk && Count(InstallStep::Action::Failed) == 0;
}

size_t InstallResult::Count(InstallStep::Action action) const
{
    size_t n = 0;
    for (const auto& step : steps)
        n += step.action == action;
    return n;
}

const std::vector<std::string>& CopiedFiles()
{
    // Built once on first call and shared; this order is the order of the copy steps.
    static const std::vector<std::string> files{
        "guide.html",
        "initial_items_set.fnk",
        "image/common/failure.swf",
        "sound/calendar_diary_button.wav",
        "sound/calendar_message_button.wav",
        "sound/calendar_file_button.wav",
        "sound/closet_item_table.wav",
        "sound/closet_trash_in_button.wav",
        "sound/closet_trash_out_button.wav",
        "sound/common_tab_button.wav",
        "sound/diary_animation_s_button.wav",
        "sound/diary_animation_e_button.wav",
        "sound/diary_congratulations.wav",
    };
    return files;
}

std::string DefaultSettingsText()
{
    return std::string("[") + settings::kSound + "]\n" + settings::kSoundOn + "=1\n";
}

std::string EditionText(std::string_view shareText, Edition edition)
{
    if (edition == Edition::Keep)
        return std::string(shareText);
    const std::string line = std::string("AppliKind=") + (edition == Edition::Primary ? "01" : "02");
    std::string out;
    bool replaced = false;
    size_t at = 0;
    // Walks the text line by line, each piece keeping its own newline; for example
    // "A=1\r\nAppliKind=00\r\n" with Primary becomes "A=1\r\nAppliKind=01\r\n".
    while (at < shareText.size()) {
        size_t end = shareText.find('\n', at);
        const size_t next = end == std::string_view::npos ? shareText.size() : end + 1;
        std::string_view current = shareText.substr(at, next - at);
        // The program takes the first line that mentions the key.
        if (!replaced && current.find("AppliKind") != std::string_view::npos) {
            out += line;
            // The replaced line keeps a CRLF ending when it had one; any other line, including a
            // last line with no newline, ends in LF.
            out += current.size() >= 2 && current[current.size() - 2] == '\r' ? "\r\n" : "\n";
            replaced = true;
        } else {
            out += current;
        }
        at = next;
    }
    // With no such line the key goes first: "A=1\n" with Partner becomes "AppliKind=02\nA=1\n".
    if (!replaced)
        out = line + "\n" + out;
    return out;
}

InstallStep::Action WriteNewFile(const std::string& path, std::string_view bytes, std::string* error)
{
    auto failed = [&](const std::string& why) {
        if (error)
            *error = why;
        return InstallStep::Action::Failed;
    };
    std::error_code ec;
    // Any existing name, even a dangling link, is reported as Kept without writing anything.
    if (fs::exists(fs::symlink_status(path, ec)))
        return InstallStep::Action::Kept;
    const std::string staging = StagingNameFor(path);
    std::string writeError;
    if (!WriteFileAtomically(staging, bytes, &writeError))
        return failed(writeError);
    // A hard link never replaces an existing name, so a file that appeared
    // since the check above stays as it is.
    fs::create_hard_link(staging, path, ec);
    InstallStep::Action action = InstallStep::Action::Created;
    // The link failed: either the name appeared meanwhile, or the file system cannot make hard
    // links.
    if (ec) {
        std::error_code ignored;
        if (fs::exists(fs::symlink_status(path, ignored))) {
            action = InstallStep::Action::Kept;
        } else {
            // File systems without hard links: rename, which the check
            // just above leaves only a tiny window to race with.
            fs::rename(staging, path, ec);
            if (ec) {
                // The staging copy is removed so a failed rename leaves nothing behind.
                fs::remove(staging, ignored);
                return failed("cannot create " + path + ": " + ec.message());
            }
            return InstallStep::Action::Created;
        }
    }
    // After a link both names share the same data, so dropping the staging name leaves the file at
    // path; after Kept it discards the unused copy.
    fs::remove(staging, ec);
    return action;
}

InstallResult InstallDataRoot(const DataPaths& paths, Edition edition)
{
    InstallResult result;
    Installer in(result);
    const std::string& root = paths.roots.dataRoot;
    // A relative or empty root would resolve against the working directory; the run stops with one
    // failed step but still records the check.
    if (root.empty() || root.front() != '/') {
        in.Add(root, InstallStep::Action::Failed, "the data root is not an absolute path");
        result.check = CheckInstallation(paths);
        return result;
    }
    // The parents of the data root ($XDG_DATA_HOME) may not exist yet.
    std::error_code ec;
    const fs::path parent = fs::path(root).parent_path();
    // Errors here are ignored: a parent that could not be made shows up as the failed Folder step
    // of the root.
    if (!parent.empty() && !fs::exists(parent, ec))
        fs::create_directories(parent, ec);

    const std::string& share = paths.roots.shareDir;
    // Parents come before children, since Folder creates one level at a time: the image folder
    // before its common subfolder.
    in.Folder(root);
    in.Folder(paths.diaryFolder);
    in.Folder(paths.tempFolder);
    in.Folder(paths.freeFolder);
    in.Folder(paths.imageFolder);
    in.Folder(paths.imageFolder + "/common");
    in.Folder(paths.itemsFolder);
    in.Folder(paths.soundFolder);

    // Empty stores read as empty: no diary pages, no month states, no
    // closet items yet (the starter wardrobe is added at the first start).
    in.File(paths.diaryIndex, {});
    in.File(paths.sheetInfo, {});
    in.File(paths.categoryIndex, {});
    // An empty client file is a client that has not registered yet.
    in.File(paths.clientFile, {});
    in.File(paths.settingsFile, DefaultSettingsText());

    // Each copy lands at the same relative path under the root.
    for (const std::string& relative : CopiedFiles())
        in.Copy(share, relative, root + "/" + relative);

    // Checked before the share copy is read, as in Copy, so a kept edition file needs no readable
    // source.
    if (fs::exists(fs::symlink_status(paths.editionFile, ec))) {
        in.Add(paths.editionFile, InstallStep::Action::Kept);
    } else {
        const std::string source = share + "/" + kEditionFileName;
        const auto bytes = ReadFileBounded(source, kMaxContentFile);
        if (!bytes)
            in.Add(paths.editionFile, InstallStep::Action::Failed, "cannot read the installed content " + source);
        else
            in.File(paths.editionFile,
                    EditionText(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                                edition));
    }
    // The check runs after every step, whatever failed, so Succeeded can weigh both.
    result.check = CheckInstallation(paths);
    return result;
}

} // namespace fnk::install
