#pragma once
// Writes the package container for all four types: character, Free, item
// and trade packages. Used by the trade file writer, tests, the stand-in
// service and the content generator.

#include "collection/PackageFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fnk::package {

/// What goes into a package. The body length is filled in for types 0 to
/// 2 and left "000000000" for trade files, as the program writes them.
struct PackagePlan {
    std::string id = "00000000";              ///< at most 8 bytes are written
    std::string headerVersion = "00";         ///< "01": the header text is a message
    std::string headerText = "0";             ///< at most 401 bytes, NUL-terminated in the block
    int32_t storedType = kTypeCharacter;
    std::vector<int32_t> referencedIds;
    std::vector<ItemRecord> records;
    std::vector<ImageEntry> images;           ///< data must stay alive while writing
    std::string trailer;                      ///< written for storedType 3 only
    /// Write the body as a machine of the other byte order would (a marker
    /// other than "1" and every integer swapped).
    bool foreignByteOrder = false;
    /// Fill in the body length field; by default for every type but 3.
    enum class BodyLength { Auto, Fill, Zero } bodyLength = BodyLength::Auto;
};

class PackageWriter {
public:
    /// The complete file.
    static std::vector<uint8_t> Write(const PackagePlan& plan);

    /// The 442-byte header block followed by the 10-byte body length field.
    static std::vector<uint8_t> WriteContainerHead(const std::string& id, const std::string& headerVersion,
                                                   const std::string& headerText, uint64_t bodyLength,
                                                   bool fillBodyLength);

    /// Appends one item record in little-endian order (or swapped).
    static void AppendItemRecord(std::vector<uint8_t>& out, const ItemRecord& record, bool swap = false);
    /// Appends one image entry (12-byte head and data).
    static void AppendImageEntry(std::vector<uint8_t>& out, const ImageEntry& image, bool swap = false);
};

} // namespace fnk::package
