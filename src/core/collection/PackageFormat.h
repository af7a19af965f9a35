#pragma once
// The package container shared by daily packages, Free packages, item
// packages and trade files: constants and the parsed form. Integers in the
// body are 32-bit in the writer's byte order; the body's first byte tells
// a reader whether to swap them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace fnk::package {

inline constexpr size_t kHeaderLengthOffset = 1;
inline constexpr size_t kNumberFieldSize = 10;      ///< ASCII decimal, NUL padded
inline constexpr size_t kIdOffset = 11;
inline constexpr size_t kIdSize = 8;
inline constexpr size_t kReservedOffset = 19;
inline constexpr size_t kReservedSize = 20;
inline constexpr size_t kHeaderVersionOffset = 39;
inline constexpr size_t kHeaderTextOffset = 41;
inline constexpr size_t kHeaderBlockSize = 442;     ///< always read as one block
inline constexpr int32_t kHeaderLength = 430;        ///< H in every file written
inline constexpr size_t kBodyLengthOffset = 442;     ///< 12 + H
inline constexpr size_t kBodyOffset = 452;           ///< 22 + H
inline constexpr size_t kContainerOverhead = 22;     ///< file size = H + D + 22
inline constexpr size_t kMaxHeaderText = 401;
inline constexpr char kFreeId[] = "00000000";
inline constexpr char kMessageHeaderVersion[] = "01";
inline constexpr char kNativeMarker = '1';
inline constexpr int32_t kBodyHeadSize = 17;         ///< marker, type, A, E, k
inline constexpr size_t kItemRecordFixedSize = 32;   ///< 8 integers
inline constexpr size_t kPartFixedSize = 12;         ///< key, main image, extra count
inline constexpr size_t kImageHeadSize = 12;         ///< size, kind, number
/// Largest package or trade file the reader accepts (bounds memory).
inline constexpr uint64_t kMaxPackageFileSize = 512ull * 1024 * 1024;

enum PackageType : int32_t {
    kTypeUnreadable = -2,  ///< CheckType: the file cannot be opened or read
    kTypeNone = -1,        ///< nothing read yet
    kTypeCharacter = 0,    ///< a dated character
    kTypeFree = 1,         ///< a Free package (ID "00000000" with stored type 0, or an unknown type)
    kTypeItems = 2,        ///< items for the closet only
    kTypeTrade = 3,        ///< a character sent by a user, with a greeting
};

/// One part of an item record.
struct PartRecord {
    int32_t key = 0;
    int32_t mainImage = 0;
    std::vector<int32_t> extraImages;

    bool operator==(const PartRecord&) const = default;
};

/// An item record as carried in a package and kept in an item's "item" file.
struct ItemRecord {
    int32_t id = 0;
    int32_t category = 0;
    int32_t order = 0;
    int32_t kind = 0;
    int32_t slot = 0;
    int32_t extra = 0;
    int32_t baseImage = 0;
    std::vector<PartRecord> parts;

    /// Bytes the record occupies: 32 + 12 * parts + 4 * extra images.
    size_t ByteSize() const;
    bool operator==(const ItemRecord&) const = default;
};

/// An image entry: head (size, kind, number) and the data, which is a view
/// into bytes held by the caller (the package buffer or a writer's input).
struct ImageEntry {
    int32_t kind = 0;
    int32_t number = 0;
    std::span<const uint8_t> data;
};

/// Everything a package holds, as parsed; image data points into the
/// buffer that was parsed, which must outlive this object.
struct PackageContents {
    int32_t headerLength = 0;          ///< H as read
    uint64_t bodyLengthField = 0;      ///< D as read (0 in trade files)
    std::string id;                    ///< 8 bytes at offset 11
    std::string headerVersion;         ///< 2 bytes at offset 39
    std::string headerText;            ///< bytes from offset 41 to the first NUL in the block
    char marker = kNativeMarker;       ///< platform marker of the writer
    bool swapped = false;              ///< marker differs from ours
    int32_t storedType = 0;            ///< type as stored in the body
    int32_t type = 0;                  ///< classified type (Free case folded into 1)
    int32_t a = 0;                     ///< A: 17 + size of item records
    int32_t e = 0;                     ///< E: A + size of image entries
    std::vector<int32_t> referencedIds;
    std::vector<ItemRecord> records;
    std::vector<ImageEntry> images;
    bool hasTrailer = false;
    std::string trailer;               ///< message of a trade file (bytes as stored)
};

} // namespace fnk::package
