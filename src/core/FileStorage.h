#pragma once
// The platform side of every file the library writes. The library makes
// each file under a temporary name through WriteNewFile, asks SyncFile to
// make its bytes durable, renames it over the target and asks SyncFolder to
// make the rename durable. Standard C++ cannot flush a file to the disk, so
// the standard storage used until the platform hands in its own only writes;
// the platform's storage also syncs. Tests hand in storages that fail on
// purpose (a disk that fills up after a number of bytes).

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace fnk {

class IFileStorage {
public:
    virtual ~IFileStorage();

    /// Creates the file path, which does not exist yet, holding bytes.
    /// Returns 0, or the system's error number of the failure (a file left
    /// behind is removed by the caller).
    virtual int WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) = 0;
    /// Makes the content of a written file durable. 0 or the error number.
    virtual int SyncFile(const std::filesystem::path& path) = 0;
    /// Makes the entries of a folder (a file renamed into it) durable.
    /// 0 or the error number.
    virtual int SyncFolder(const std::filesystem::path& folder) = 0;
};

/// Writes with the standard library (errno gives the reason); syncing is
/// left to the operating system.
class StdFileStorage : public IFileStorage {
public:
    int WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
    int SyncFile(const std::filesystem::path&) override { return 0; }
    int SyncFolder(const std::filesystem::path&) override { return 0; }
};

/// The storage every write of the process goes through; null restores the
/// standard one. The storage is not owned and must outlive its use.
void SetFileStorage(IFileStorage* storage);
IFileStorage& FileStorage();

/// A file that could not be written, with the system's reason.
class WriteError : public std::runtime_error {
public:
    /// what() reads "cannot <action> <path>: <reason>".
    WriteError(const std::string& action, const std::filesystem::path& path, int errorNumber);
    /// The system's error number (ENOSPC for a full disk); 0 when unknown.
    int ErrorNumber() const noexcept { return m_errno; }
    /// True when the disk (or the user's quota on it) is full.
    bool DiskFull() const noexcept { return IsDiskFullError(m_errno); }

    static bool IsDiskFullError(int errorNumber) noexcept;

private:
    int m_errno;
};

/// Records the failure (LastStorageFailure) and throws it as a WriteError.
[[noreturn]] void RaiseWriteError(const std::string& action, const std::filesystem::path& path, int errorNumber);

/// The system's text for an error number ("No space left on device").
std::string SystemErrorText(int errorNumber);

/// The last failure of a write or of taking the data lock in this process,
/// kept for callers whose own error path carries no text (a window that
/// shows one fixed message, a command that prints why a keep failed).
struct StorageFailure {
    std::string text;      ///< empty when nothing failed since the last clear
    bool diskFull = false;
    bool dataInUse = false;
};
StorageFailure LastStorageFailure();
void RecordStorageFailure(StorageFailure failure);
void ClearStorageFailure();

} // namespace fnk
