#pragma once
// The lock of one data root: the file ".vantrelle.lock" in the root, held
// with flock. Every process that writes the root takes it through the core
// library's DataLockGuard. The kernel releases it when the process ends,
// however it ends, so a killed writer never leaves the data locked. The file
// is opened with O_CLOEXEC, so programs started meanwhile (a browser) do not
// inherit it.

#include "DataLock.h"
#include "PosixFileStorage.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace fnk::platform {

class FlockDataLock : public IDataLock {
public:
    static constexpr const char* kFileName = ".vantrelle.lock";

    explicit FlockDataLock(std::filesystem::path dataRoot);
    ~FlockDataLock() override;
    FlockDataLock(const FlockDataLock&) = delete;
    FlockDataLock& operator=(const FlockDataLock&) = delete;

    bool Acquire(std::chrono::milliseconds timeout, std::string& reason) override;
    void Release() noexcept override;

    const std::filesystem::path& LockFile() const { return m_file; }

private:
    std::filesystem::path m_file;
    int m_fd = -1;
};

/// What every writer process does at start once its data root is known:
/// hands the platform's file storage and the root's lock to the core
/// library, then, holding the lock, removes the temporary files that a
/// killed or failed write left (fnk::RemoveStaleTemporaries). Undone when
/// the object ends. Acquire failing (another writer kept the root for
/// longer than the wait) leaves the temporaries for the next start.
class DataRootServices {
public:
    explicit DataRootServices(const std::filesystem::path& dataRoot,
                              std::chrono::milliseconds wait = kDefaultDataLockWait);
    ~DataRootServices();
    DataRootServices(const DataRootServices&) = delete;
    DataRootServices& operator=(const DataRootServices&) = delete;

    /// The temporaries removed at start.
    const std::vector<std::filesystem::path>& Removed() const { return m_removed; }
    /// Why the start-up clean-up could not run; empty when it ran.
    const std::string& CleanupError() const { return m_cleanupError; }

private:
    PosixFileStorage m_storage;
    FlockDataLock m_lock;
    std::vector<std::filesystem::path> m_removed;
    std::string m_cleanupError;
};

} // namespace fnk::platform
