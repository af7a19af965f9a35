#pragma once
// File storages for tests: one that records every write and sync, one whose
// disk fills up after a number of bytes (the writes fail with ENOSPC, the
// bytes that fitted stay in the file as on a real disk), and a data lock
// that records whether it is held.

#include "DataLock.h"
#include "FileStorage.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

class RecordingStorage : public fnk::StdFileStorage {
public:
    int WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override
    {
        events.push_back("write " + path.string());
        if (onWrite)
            onWrite(path);
        if (budget >= 0 && static_cast<int64_t>(bytes.size()) > budget) {
            // What fits is written, then the disk is full.
            const auto fits = static_cast<size_t>(budget);
            fnk::StdFileStorage::WriteNewFile(path, bytes.first(fits));
            budget = 0;
            return ENOSPC;
        }
        if (budget >= 0)
            budget -= static_cast<int64_t>(bytes.size());
        return fnk::StdFileStorage::WriteNewFile(path, bytes);
    }
    int SyncFile(const std::filesystem::path& path) override
    {
        events.push_back("sync " + path.string());
        return 0;
    }
    int SyncFolder(const std::filesystem::path& folder) override
    {
        events.push_back("sync folder " + folder.string());
        if (onSyncFolder)
            onSyncFolder(folder);
        return 0;
    }

    /// Bytes the disk still takes; negative: no limit.
    int64_t budget = -1;
    std::vector<std::string> events;
    std::function<void(const std::filesystem::path&)> onWrite;
    std::function<void(const std::filesystem::path&)> onSyncFolder;
};

/// Hands a storage to the library for the life of the object.
class StorageScope {
public:
    explicit StorageScope(fnk::IFileStorage& storage) { fnk::SetFileStorage(&storage); }
    ~StorageScope() { fnk::SetFileStorage(nullptr); }
    StorageScope(const StorageScope&) = delete;
    StorageScope& operator=(const StorageScope&) = delete;
};

/// A data lock that another process may be holding (refuse) and that says
/// whether it is held.
class RecordingLock : public fnk::IDataLock {
public:
    bool Acquire(std::chrono::milliseconds, std::string& reason) override
    {
        if (refuse) {
            reason = "held by the test";
            return false;
        }
        held = true;
        ++acquired;
        return true;
    }
    void Release() noexcept override { held = false; }

    bool refuse = false;
    bool held = false;
    int acquired = 0;
};

class LockScope {
public:
    explicit LockScope(fnk::IDataLock& lock) { fnk::SetDataLock(&lock); }
    ~LockScope() { fnk::SetDataLock(nullptr); }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;
};

} // namespace testsupport
