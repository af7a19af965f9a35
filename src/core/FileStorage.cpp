/*
 * Keeps the current storage in an atomic pointer, falling back to a static StdFileStorage while
 * none is set, and keeps the last failure in a mutex-guarded record. RaiseWriteError records each
 * failure before throwing, so LastStorageFailure shows it even when the exception is caught.
 */
#include "FileStorage.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace fnk {
namespace {

StdFileStorage& StandardStorage()
{
    static StdFileStorage storage;
    return storage;
}

std::atomic<IFileStorage*>& CurrentStorage()
{
    static std::atomic<IFileStorage*> storage{nullptr};
    return storage;
}

struct FailureRecord {
    std::mutex mutex;
    StorageFailure failure;
};

FailureRecord& Failures()
{
    static FailureRecord record;
    return record;
}

} // namespace

IFileStorage::~IFileStorage() = default;

int StdFileStorage::WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    // Cleared so a failure that leaves errno unset maps to EIO.
    errno = 0;
    // "x": fail rather than write into a file someone else made meanwhile.
    std::FILE* f = std::fopen(path.c_str(), "wbx");
    if (!f)
        return errno ? errno : EIO;
    // Unbuffered, so a write error shows in fwrite's count and errno rather than only at fclose.
    std::setvbuf(f, nullptr, _IONBF, 0);
    int error = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size())
        error = errno ? errno : EIO;
    // A close error is reported only when the write succeeded, so the first cause is kept.
    if (std::fclose(f) != 0 && error == 0)
        error = errno ? errno : EIO;
    return error;
}

void SetFileStorage(IFileStorage* storage) { CurrentStorage().store(storage); }

IFileStorage& FileStorage()
{
    IFileStorage* storage = CurrentStorage().load();
    return storage ? *storage : StandardStorage();
}

std::string SystemErrorText(int errorNumber)
{
    return std::generic_category().message(errorNumber);
}

bool WriteError::IsDiskFullError(int errorNumber) noexcept
{
#ifdef EDQUOT
    // EDQUOT counts only where the platform defines it.
    if (errorNumber == EDQUOT)
        return true;
#endif
    return errorNumber == ENOSPC;
}

WriteError::WriteError(const std::string& action, const std::filesystem::path& path, int errorNumber)
    : std::runtime_error("cannot " + action + " " + path.string() + ": "
                         + (errorNumber ? SystemErrorText(errorNumber) : std::string("unknown error"))),
      m_errno(errorNumber)
{
}

void RaiseWriteError(const std::string& action, const std::filesystem::path& path, int errorNumber)
{
    WriteError error(action, path, errorNumber);
    RecordStorageFailure({error.what(), error.DiskFull(), false});
    throw error;
}

StorageFailure LastStorageFailure()
{
    std::lock_guard lock(Failures().mutex);
    return Failures().failure;
}

void RecordStorageFailure(StorageFailure failure)
{
    std::lock_guard lock(Failures().mutex);
    Failures().failure = std::move(failure);
}

// Stores an empty record, whose empty text means nothing failed.
void ClearStorageFailure() { RecordStorageFailure({}); }

} // namespace fnk
