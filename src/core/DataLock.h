#pragma once
// One lock per data root, shared by every process that writes it (the
// program and the command-line tool). The library takes it around each
// read-modify-write of the data root: unpacking a package's item files,
// keeping a day (day file and diary index), saving the category index and
// the sheet information; each of those reads the file again under the lock
// before changing it, so two writers never lose each other's changes.
//
// The lock itself is a platform service (a lock file held with flock on
// Linux) handed in at start-up; the library only knows this interface.
// Without one, writes are not serialised between processes.

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace fnk {

class IDataLock {
public:
    virtual ~IDataLock();
    /// Takes the lock, waiting at most timeout for another process to
    /// release it. Returns false with the reason when it could not.
    virtual bool Acquire(std::chrono::milliseconds timeout, std::string& reason) = 0;
    /// Releases a lock taken by Acquire.
    virtual void Release() noexcept = 0;
};

/// Another process kept the data root locked for longer than the wait.
class DataInUseError : public std::runtime_error {
public:
    explicit DataInUseError(const std::string& reason);
};

/// How long a writer waits for the lock before it gives up.
inline constexpr std::chrono::milliseconds kDefaultDataLockWait{10000};

/// Hands the process's lock to the library (null: none). Not owned.
void SetDataLock(IDataLock* lock, std::chrono::milliseconds wait = kDefaultDataLockWait);
bool HasDataLock();

/// Holds the process's data lock for its lifetime. Nested guards (on any
/// thread of the process) share one acquisition; the first waits for other
/// processes and throws DataInUseError when the wait runs out. Without a
/// lock handed in it does nothing.
class DataLockGuard {
public:
    DataLockGuard();
    ~DataLockGuard();
    DataLockGuard(const DataLockGuard&) = delete;
    DataLockGuard& operator=(const DataLockGuard&) = delete;

private:
    bool m_held = false;
};

} // namespace fnk
