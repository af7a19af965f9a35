#pragma once
// Parses a package or trade file held in memory. Every count and length is
// checked against the bytes really present before anything is allocated,
// so a hostile file is rejected with bounded memory. Nothing is written.

#include "collection/PackageFormat.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>

namespace fnk::package {

/// A malformed package: what was wrong and the byte offset in the file.
class PackageError : public std::runtime_error {
public:
    PackageError(const std::string& what, size_t offset);
    size_t Offset() const noexcept { return m_offset; }

private:
    size_t m_offset;
};

class PackageParser {
public:
    /// The classified type from the start of the file, as the program's
    /// CheckType does: the stored type, except that ID "00000000" with
    /// stored type 0 gives 1; bytes too short to hold the type give 0.
    static int32_t Classify(std::span<const uint8_t> file);

    /// Parses the whole file. Types 0 to 2 must be exactly H + D + 22 bytes;
    /// a trade file's length field is not checked. Throws PackageError.
    static PackageContents Parse(std::span<const uint8_t> file);

    /// The leading decimal number of a 10-byte length field (stops at the
    /// first non-digit; no digits give 0).
    static uint64_t ParseDecimalField(std::span<const uint8_t> field);
};

} // namespace fnk::package
