/*
 * Takes the data root's lock by polling a non-blocking flock until a deadline and releases it by
 * closing the descriptor. DataRootServices hands storage and lock to the core library, then clears
 * stale temporaries under that lock at start.
 */
#include "FlockDataLock.h"

#include "AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace fnk::platform {

FlockDataLock::FlockDataLock(std::filesystem::path dataRoot) : m_file(std::move(dataRoot) / kFileName) {}

FlockDataLock::~FlockDataLock() { Release(); }

bool FlockDataLock::Acquire(std::chrono::milliseconds timeout, std::string& reason)
{
    // Already held: a second Acquire succeeds without opening another descriptor.
    if (m_fd >= 0)
        return true;
    const int fd = ::open(m_file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        reason = "cannot open the lock file " + m_file.string() + ": " + std::strerror(errno);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        // Non-blocking, so the wait can honour the timeout instead of blocking in the kernel.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_fd = fd;
            return true;
        }
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error != EWOULDBLOCK) {
            reason = "cannot lock " + m_file.string() + ": " + std::strerror(error);
            break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            reason = "another program is writing the data folder " + m_file.parent_path().string()
                + " (waited " + std::to_string(timeout.count()) + " ms)";
            break;
        }
        // The pause doubles from 5 ms and is capped at 100 ms (5, 10, 20, 40, 80, 100, 100 ...).
        // It never sleeps past the deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
    }
    ::close(fd);
    return false;
}

void FlockDataLock::Release() noexcept
{
    if (m_fd < 0)
        return;
    // Closing the only descriptor of the open file releases the lock.
    ::close(m_fd);
    m_fd = -1;
}

DataRootServices::DataRootServices(const std::filesystem::path& dataRoot, std::chrono::milliseconds wait)
    : m_lock(dataRoot)
{
    SetFileStorage(&m_storage);
    SetDataLock(&m_lock, wait);
    try {
        // A DataInUseError from taking the lock is kept as the clean-up error, so construction
        // still succeeds and the temporaries wait for the next start.
        DataLockGuard hold;
        m_removed = RemoveStaleTemporaries(dataRoot);
    } catch (const DataInUseError& e) {
        m_cleanupError = e.what();
    }
}

DataRootServices::~DataRootServices()
{
    // Unhooks in the reverse order of the set-up, while both members still exist.
    SetDataLock(nullptr);
    SetFileStorage(nullptr);
}

} // namespace fnk::platform
