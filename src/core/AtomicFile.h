#pragma once
// Whole-file reads with a size bound, and writes that replace a file
// atomically: the bytes go to a temporary file beside the target, which is
// flushed, closed and renamed over it. A crash or a full disk at any moment
// leaves either the old content or the new one, never a mixture.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fnk {

/// Writes bytes to path atomically. On failure returns false, leaves the
/// old file untouched, removes the temporary file and, when error is given,
/// says what failed.
bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string* error = nullptr);
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string* error = nullptr);

/// Reads a whole file. Returns nothing when it cannot be opened or is
/// larger than maxBytes (so a hostile file cannot exhaust memory).
std::optional<std::vector<uint8_t>> ReadFileBounded(const std::filesystem::path& path,
                                                    uint64_t maxBytes);

} // namespace fnk
