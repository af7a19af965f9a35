/*
 * Parses the container from a byte span. Parse checks the header length and, for types 0 to 2, the
 * file size. It then walks the body through BodyReader, which reads each integer in the writer's
 * byte order and rejects counts the remaining bytes cannot hold. Records are read in the order
 * PackageWriter writes them. Image data comes back as views into the span, which must outlive the
 * result.
 */
#include "collection/PackageParser.h"

#include "ByteReader.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fnk::package {

// Matches what ReadRecord consumes: 32 bytes for seven fields and the part count, 12 per part, and
// 4 per extra image. Two parts with 3 and 0 extras give 32 + 24 + 12 = 68.
size_t ItemRecord::ByteSize() const
{
    size_t size = kItemRecordFixedSize + kPartFixedSize * parts.size();
    for (const auto& part : parts)
        size += 4 * part.extraImages.size();
    return size;
}

PackageError::PackageError(const std::string& what, size_t offset)
    : std::runtime_error("malformed package: " + what + " at byte " + std::to_string(offset)),
      m_offset(offset)
{
}

namespace {

// Reads body integers in the writer's byte order.
class BodyReader {
public:
    BodyReader(std::span<const uint8_t> file, size_t bodyOffset, bool swap)
        : m_reader(file), m_swap(swap)
    {
        m_reader.Seek(bodyOffset);
    }

    int32_t I32(const char* what)
    {
        // Taken before the read, so an error names where the truncated integer starts.
        const size_t at = m_reader.Offset();
        uint32_t v = m_reader.U32LE();
        if (!m_reader.Ok())
            throw PackageError(std::string("truncated ") + what, at);
        return static_cast<int32_t>(m_swap ? Swap32(v) : v);
    }

    /// A count that must fit in what remains when each element takes at
    /// least elementSize bytes, so nothing is allocated for absurd values.
    size_t Count(const char* what, size_t elementSize)
    {
        const size_t at = m_reader.Offset();
        const int32_t n = I32(what);
        // The product is formed in 64 bits, so a huge count cannot wrap; 1000 records of at least
        // 32 bytes need 32000 bytes left. The element size is only a floor, so later reads still
        // throw on truncation.
        if (n < 0 || static_cast<uint64_t>(n) * elementSize > m_reader.Remaining())
            throw PackageError(std::string("impossible ") + what + " " + std::to_string(n), at);
        return static_cast<size_t>(n);
    }

    ByteReader& Reader() { return m_reader; }

private:
    ByteReader m_reader;
    bool m_swap;
};

ItemRecord ReadRecord(BodyReader& in)
{
    ItemRecord r;
    r.id = in.I32("item ID");
    r.category = in.I32("item category");
    r.order = in.I32("item order number");
    r.kind = in.I32("item kind");
    r.slot = in.I32("item slot");
    r.extra = in.I32("item attribute");
    r.baseImage = in.I32("base image number");
    const size_t parts = in.Count("part count", kPartFixedSize);
    r.parts.resize(parts);
    for (auto& part : r.parts) {
        part.key = in.I32("part key");
        part.mainImage = in.I32("part main image");
        const size_t extras = in.Count("extra image count", 4);
        part.extraImages.resize(extras);
        for (auto& number : part.extraImages)
            number = in.I32("extra image number");
    }
    return r;
}

} // namespace

// "430" followed by NUL padding gives 430. A field holds ten digits at most, so the value cannot
// overflow 64 bits.
uint64_t PackageParser::ParseDecimalField(std::span<const uint8_t> field)
{
    uint64_t value = 0;
    for (uint8_t c : field) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

int32_t PackageParser::Classify(std::span<const uint8_t> file)
{
    std::string id;
    if (file.size() > kIdOffset)
        id.assign(reinterpret_cast<const char*>(file.data()) + kIdOffset,
                  std::min(kIdSize, file.size() - kIdOffset));
    int32_t stored = 0;
    // The type is the four bytes after the marker, swapped by the same marker rule Parse uses.
    if (file.size() >= kBodyOffset + 5) {
        const bool swap = file[kBodyOffset] != static_cast<uint8_t>(kNativeMarker);
        const uint32_t v = ByteReader(file.subspan(kBodyOffset + 1, 4)).U32LE();
        stored = static_cast<int32_t>(swap ? Swap32(v) : v);
    }
    // Only this ID paired with stored type 0 is folded here; unknown stored types pass through and
    // Parse folds them later.
    if (id == kFreeId && stored == kTypeCharacter)
        return kTypeFree;
    return stored;
}

PackageContents PackageParser::Parse(std::span<const uint8_t> file)
{
    // 452 bytes of container head plus the 17-byte body head make 469 bytes, the least that gets
    // past here.
    if (file.size() < kBodyOffset + kBodyHeadSize)
        throw PackageError("file of " + std::to_string(file.size()) + " bytes is too short for a package",
                           file.size());

    PackageContents c;
    const uint64_t headerLength = ParseDecimalField(file.subspan(kHeaderLengthOffset, kNumberFieldSize));
    // Every writer uses a 430-byte header and the field offsets depend on
    // it; anything else is not a package we can place.
    if (headerLength != static_cast<uint64_t>(kHeaderLength))
        throw PackageError("header length " + std::to_string(headerLength) + " instead of 430",
                           kHeaderLengthOffset);
    c.headerLength = kHeaderLength;
    c.bodyLengthField = ParseDecimalField(file.subspan(kBodyLengthOffset, kNumberFieldSize));
    c.type = Classify(file);

    if (c.type == kTypeCharacter || c.type == kTypeFree || c.type == kTypeItems) {
        // A 100-byte body needs a file of 100 + 430 + 22 = 552 bytes, and the cap keeps that sum
        // from wrapping. Trade files skip this check.
        if (c.bodyLengthField > kMaxPackageFileSize
            || c.bodyLengthField + kHeaderLength + kContainerOverhead != file.size())
            throw PackageError("file size " + std::to_string(file.size()) + " does not match body length "
                                   + std::to_string(c.bodyLengthField),
                               kBodyLengthOffset);
    }

    const char* text = reinterpret_cast<const char*>(file.data());
    c.id.assign(text + kIdOffset, kIdSize);
    c.headerVersion.assign(text + kHeaderVersionOffset, 2);
    const char* headerText = text + kHeaderTextOffset;
    const size_t maxText = kHeaderBlockSize - kHeaderTextOffset;
    // At most 401 bytes, stopping at the first NUL, so the text never runs into the body length
    // field.
    c.headerText.assign(headerText, strnlen(headerText, maxText));

    c.marker = static_cast<char>(file[kBodyOffset]);
    c.swapped = c.marker != kNativeMarker;
    // Any marker other than '1' means swapped; reading starts just past the marker.
    BodyReader in(file, kBodyOffset + 1, c.swapped);
    c.storedType = in.I32("package type");
    c.a = in.I32("item record size");
    c.e = in.I32("image entry size");
    const size_t k = in.Count("referenced item count", 4);
    c.referencedIds.resize(k);
    for (auto& id : c.referencedIds)
        id = in.I32("referenced item ID");
    const size_t n = in.Count("item record count", kItemRecordFixedSize);
    c.records.reserve(n);
    for (size_t i = 0; i < n; ++i)
        c.records.push_back(ReadRecord(in));

    // The image entries' total is E - A. For A = 17 and E = 129 it is 112, which one 100-byte
    // image with its 12-byte head fills exactly. Offset 461 is where E is stored.
    const int64_t imageBytes = static_cast<int64_t>(c.e) - static_cast<int64_t>(c.a);
    if (imageBytes < 0)
        throw PackageError("image entry size E " + std::to_string(c.e) + " below A " + std::to_string(c.a),
                           kBodyOffset + 9);
    ByteReader& reader = in.Reader();
    int64_t consumed = 0;
    while (consumed < imageBytes) {
        const size_t at = reader.Offset();
        const int32_t size = in.I32("image size");
        ImageEntry image;
        image.kind = in.I32("image kind");
        image.number = in.I32("image number");
        if (size < 0 || static_cast<uint64_t>(size) > reader.Remaining())
            throw PackageError("image " + std::to_string(image.number) + " of " + std::to_string(size)
                                   + " bytes runs past the end",
                               at);
        consumed += static_cast<int64_t>(kImageHeadSize) + size;
        // Entries must add up to exactly E - A; one that steps past it throws instead of reading
        // into the trailer.
        if (consumed > imageBytes)
            throw PackageError("image entries overrun their total of " + std::to_string(imageBytes) + " bytes",
                               at);
        image.data = reader.Bytes(static_cast<size_t>(size));
        c.images.push_back(image);
    }

    if (c.type == kTypeTrade) {
        const size_t length = in.Count("message length", 1);
        const auto bytes = reader.Bytes(length);
        c.trailer.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        c.hasTrailer = true;
    } else if (c.type != kTypeCharacter && c.type != kTypeItems) {
        c.type = kTypeFree;
    }
    return c;
}

} // namespace fnk::package
