#pragma once
// The download record "dlrecord.ini": 24 bytes, six little-endian 32-bit
// signed integers: year, month and day of the (program) date the last
// package was downloaded, then year, month and day of the date that
// package carried.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

class DownloadRecord {
public:
    static constexpr size_t kFileSize = 24;
    static constexpr size_t kDateSize = 12;

    int downloadDay = 0; ///< yyyymmdd
    int packageDate = 0; ///< yyyymmdd

    /// The download day in the first 12 bytes; nothing when fewer are there.
    static std::optional<int> ParseDownloadDay(std::span<const uint8_t> bytes);
    /// The package date in bytes 12 to 23; nothing when fewer are there.
    static std::optional<int> ParsePackageDate(std::span<const uint8_t> bytes);
    /// The 24 bytes of a record.
    std::vector<uint8_t> Serialize() const;

    /// Whether the record file exists at all (a first run has none).
    static bool Exists(const std::filesystem::path& file);
    /// The recorded download day. Raises std::runtime_error, naming the
    /// file, when it cannot be read or holds fewer than 12 bytes.
    static int ReadDownloadDay(const std::filesystem::path& file);
    /// The recorded package date, 0 when it cannot be read.
    static int ReadPackageDate(const std::filesystem::path& file);
    /// Replaces the file atomically; false when it cannot be written.
    bool Write(const std::filesystem::path& file) const;
};
