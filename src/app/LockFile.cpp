/*
 * Finds a private folder for runtime files and holds exclusive flock locks on named files in it.
 * RuntimeFolder prefers XDG_RUNTIME_DIR, otherwise it makes a per-user folder under /tmp. A
 * NamedLock keeps its descriptor open while held, and the lock ends when Release closes it or the
 * object is destroyed.
 */
#include "LockFile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fnk::app {

namespace {

bool UsableFolder(const std::string& folder, bool mustBeOurs)
{
    if (folder.empty() || folder[0] != '/')
        return false;
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // A fallback folder must belong to this user and have no group or other permission bits, so a
    // folder another user made in /tmp is refused.
    if (mustBeOurs && (st.st_uid != ::getuid() || (st.st_mode & 077) != 0))
        return false;
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

} // namespace

std::string RuntimeFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && UsableFolder(runtime, false))
        return runtime;
    const std::string fallback = "/tmp/vantrelle-" + std::to_string(::getuid());
    ::mkdir(fallback.c_str(), 0700);
    if (UsableFolder(fallback, true))
        return fallback;
    return {};
}

NamedLock::NamedLock(std::string name, std::string folder)
{
    if (folder.empty())
        folder = RuntimeFolder();
    if (!folder.empty())
        m_path = folder + "/" + name;
}

NamedLock::~NamedLock() { Release(); }

bool NamedLock::Open(int& fd)
{
    m_error.clear();
    if (m_path.empty()) {
        m_error = "no runtime folder for the lock files";
        return false;
    }
    // O_NOFOLLOW refuses a symbolic link at the lock path.
    fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        m_error = m_path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool NamedLock::TryAcquire()
{
    if (m_fd >= 0)
        return true;
    int fd = -1;
    if (!Open(fd))
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Contention leaves m_error empty, and IsHeldElsewhere relies on that to tell a busy lock
        // from a failure.
        if (errno != EWOULDBLOCK)
            m_error = m_path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool NamedLock::Acquire()
{
    if (m_fd >= 0)
        return true;
    int fd = -1;
    if (!Open(fd))
        return false;
    int rc;
    do
        rc = ::flock(fd, LOCK_EX);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        m_error = m_path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void NamedLock::Release()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool NamedLock::IsHeldElsewhere(const std::string& name, const std::string& folder)
{
    NamedLock probe(name, folder);
    if (probe.TryAcquire())
        return false;
    // True only when the lock is busy. Because flock locks belong to each open file, another
    // NamedLock in this same process holding it also counts.
    return probe.Error().empty();
}

} // namespace fnk::app
