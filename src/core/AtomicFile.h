#pragma once
// Whole-file reads with a size bound, and writes that replace a file
// atomically: the bytes go to a temporary file beside the target, which is
// written and synced through the process's file storage (FileStorage.h) and
// renamed over it, after which its folder is synced. A crash, a kill or a
// full disk at any moment leaves either the old content or the new one,
// never a mixture; at worst a temporary file is left, which
// RemoveStaleTemporaries deletes at the next start.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnk {

/// Writes bytes to path atomically. On failure returns false, leaves the
/// old file untouched, removes the temporary file and, when error is given,
/// says what failed with the system's reason ("No space left on device").
/// The failure is also recorded (LastStorageFailure).
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string* error = nullptr);

/// As WriteFileAtomically, but a file that holds these bytes already is
/// left alone (not even its time changes). Throws WriteError on failure.
/// Returns true when the file was written.
bool ReplaceFileIfChanged(const std::filesystem::path& path, std::span<const uint8_t> bytes);

/// True when path is a regular file holding exactly bytes.
bool FileHolds(const std::filesystem::path& path, std::span<const uint8_t> bytes);

/// A set of files replaced together: each is first written in full under a
/// temporary name (Stage), and only when every one was written are they
/// renamed over their targets (Commit). A failure while staging leaves
/// every target as it was; temporaries not committed are removed when the
/// set is destroyed.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    /// Writes bytes for path under a temporary name, unless path holds
    /// them already. Throws WriteError (nothing of this file is left).
    void Stage(const std::filesystem::path& path, std::span<const uint8_t> bytes);
    /// Renames every staged file over its target and syncs the folders.
    /// Throws WriteError; files renamed before the failure stay replaced
    /// (each whole), the others keep their old content.
    void Commit();
    /// Removes the staged temporaries.
    void Discard() noexcept;
    size_t Count() const noexcept { return m_staged.size(); }

private:
    struct Staged {
        std::filesystem::path target;
        std::filesystem::path temporary;
    };
    std::vector<Staged> m_staged;
};

/// A fresh temporary name beside path, of the form RemoveStaleTemporaries
/// removes ("<name>.tmp<digits>_<digits>").
std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);

/// A fresh name beside path for a file that fills slowly outside the data
/// lock (a download): "<name>.part<digits>_<digits>". RemoveStaleTemporaries
/// removes it only once it is older than kStalePartAge, so a download that
/// runs while another process starts is not taken for a killed one.
std::filesystem::path PartialPathFor(const std::filesystem::path& path);
inline constexpr std::chrono::minutes kStalePartAge{30};

/// True for the name of a temporary file of an interrupted write: those
/// made by the writers above ("<name>.tmp<digits>_<digits>") and the
/// staging files of the data installer ("<name>.install<digits>").
bool IsTemporaryFileName(std::string_view name);
/// True for the name of a partial download ("<name>.part<digits>_<digits>").
bool IsPartialFileName(std::string_view name);

/// Removes every temporary file of an interrupted write (IsTemporaryFileName)
/// and every partial download older than kStalePartAge under folder and its
/// subfolders (links are not followed). Call it at start-up while holding
/// the data lock, so that no other writer's temporary file is taken for a
/// stale one. Returns the files removed.
std::vector<std::filesystem::path> RemoveStaleTemporaries(const std::filesystem::path& folder);

/// Reads a whole file. Returns nothing when it cannot be opened or is
/// larger than maxBytes (so a hostile file cannot exhaust memory).
std::optional<std::vector<uint8_t>> ReadFileBounded(const std::filesystem::path& path,
                                                    uint64_t maxBytes);

} // namespace fnk
