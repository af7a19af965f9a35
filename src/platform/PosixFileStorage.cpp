/*
 * Creates new files with O_EXCL, so an existing file is never overwritten, and writes until every
 * byte is out. Files and folders are synced through one helper. Each call returns 0 or an errno
 * value.
 */
#include "PosixFileStorage.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace fnk::platform {
namespace {

// O_DIRECTORY is passed only for folders; it makes the open fail when the path is not a folder.
int SyncPath(const std::filesystem::path& path, int flags)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
    if (fd < 0)
        return errno;
    int error = 0;
    if (::fsync(fd) != 0)
        error = errno;
    ::close(fd);
    // Some file systems cannot sync a folder; nothing more can be done there.
    if (error == EINVAL && (flags & O_DIRECTORY))
        error = 0;
    return error;
}

} // namespace

int PosixFileStorage::WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    size_t done = 0;
    int error = 0;
    // write may take fewer bytes than asked, so the loop resumes at done until all are written;
    // EINTR retries the same write.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // A close error is reported only when the writes succeeded, so the first failure is the one
    // returned.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    return error;
}

int PosixFileStorage::SyncFile(const std::filesystem::path& path) { return SyncPath(path, 0); }

int PosixFileStorage::SyncFolder(const std::filesystem::path& folder) { return SyncPath(folder, O_DIRECTORY); }

} // namespace fnk::platform
