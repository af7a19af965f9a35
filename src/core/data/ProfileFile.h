#pragma once
// One INI file read or written at once per operation, with the semantics of
// ProfileText. Writes replace the file atomically and are serialised within
// the process, so two threads changing different keys lose neither change.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fnk {

/// Largest INI file read. A larger one reads as empty and is never
/// rewritten (a write fails and keeps it).
inline constexpr uint64_t kProfileFileMax = 1024 * 1024;

class ProfileFile {
public:
    explicit ProfileFile(std::filesystem::path path);

    /// The value of key in section, or fallback when the file, section or
    /// key is missing or the file cannot be read.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view fallback) const;
    /// The leading integer of the value read with the default text fallback.
    int ReadInt(std::string_view section, std::string_view key, std::string_view fallback) const;

    /// Sets one key. Returns false (and changes nothing) when the entry is
    /// not writable, the existing file cannot be read whole, or the new file
    /// cannot be written; error then says what and where.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value,
                     std::string* error = nullptr);
    /// Sets several keys of one section in a single replacement of the file.
    bool WriteStrings(std::string_view section,
                      const std::vector<std::pair<std::string, std::string>>& entries,
                      std::string* error = nullptr);

    const std::filesystem::path& Path() const noexcept { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace fnk
