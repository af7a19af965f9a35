#pragma once
// File storage over POSIX calls: new files are created exclusively and
// written in full, and both files and folders are synced with fsync, so a
// saved file survives a power loss once the save has returned.

#include "FileStorage.h"

namespace fnk::platform {

class PosixFileStorage : public IFileStorage {
public:
    int WriteNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) override;
    int SyncFile(const std::filesystem::path& path) override;
    int SyncFolder(const std::filesystem::path& folder) override;
};

} // namespace fnk::platform
