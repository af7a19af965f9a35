/*
 * Builds a package file. Write sizes the records and images to fill in A and E, then lays out the
 * body in the order PackageParser reads it. It then puts the 452-byte head from WriteContainerHead
 * in front, so the file is always 452 + D bytes, the H + D + 22 the parser checks.
 */
#include "collection/PackageWriter.h"

#include "ByteReader.h"

#include <algorithm>
#include <cstring>

namespace fnk::package {

namespace {

// The low byte always goes first. With swap set, the value is swapped beforehand, as a machine of
// the other byte order would write it.
void AppendI32(std::vector<uint8_t>& out, int32_t value, bool swap)
{
    uint32_t v = static_cast<uint32_t>(value);
    if (swap)
        v = Swap32(v);
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

// Copies at most maxSize bytes and adds no NUL; the zero-filled block supplies the terminator
// wherever a field is shorter.
void PutField(std::vector<uint8_t>& block, size_t offset, const std::string& text, size_t maxSize)
{
    const size_t n = std::min(text.size(), maxSize);
    std::memcpy(block.data() + offset, text.data(), n);
}

} // namespace

std::vector<uint8_t> PackageWriter::WriteContainerHead(const std::string& id, const std::string& headerVersion,
                                                       const std::string& headerText, uint64_t bodyLength,
                                                       bool fillBodyLength)
{
    std::vector<uint8_t> head(kBodyOffset, 0);
    head[0] = '0';
    PutField(head, kHeaderLengthOffset, std::to_string(kHeaderLength), kNumberFieldSize);
    // The ID field starts as "0000000" and a NUL; a shorter ID leaves the rest.
    PutField(head, kIdOffset, "0000000", kIdSize);
    // The ID overwrites the prefill, so "AB" leaves "AB00000" followed by the NUL at byte 18.
    PutField(head, kIdOffset, id, kIdSize);
    PutField(head, kReservedOffset, "0000000000000000000", kReservedSize - 1);
    PutField(head, kHeaderVersionOffset, headerVersion, 2);
    // The header text is NUL-terminated inside the block.
    PutField(head, kHeaderTextOffset, headerText, kMaxHeaderText - 1);
    // Nine digits at most, which keeps the field's last byte NUL; the zero text reads back as 0.
    PutField(head, kBodyLengthOffset, fillBodyLength ? std::to_string(bodyLength) : "000000000",
             kNumberFieldSize - 1);
    return head;
}

void PackageWriter::AppendItemRecord(std::vector<uint8_t>& out, const ItemRecord& r, bool swap)
{
    for (int32_t v : {r.id, r.category, r.order, r.kind, r.slot, r.extra, r.baseImage,
                      static_cast<int32_t>(r.parts.size())})
        AppendI32(out, v, swap);
    for (const auto& part : r.parts) {
        AppendI32(out, part.key, swap);
        AppendI32(out, part.mainImage, swap);
        AppendI32(out, static_cast<int32_t>(part.extraImages.size()), swap);
        for (int32_t number : part.extraImages)
            AppendI32(out, number, swap);
    }
}

void PackageWriter::AppendImageEntry(std::vector<uint8_t>& out, const ImageEntry& image, bool swap)
{
    AppendI32(out, static_cast<int32_t>(image.data.size()), swap);
    AppendI32(out, image.kind, swap);
    AppendI32(out, image.number, swap);
    out.insert(out.end(), image.data.begin(), image.data.end());
}

std::vector<uint8_t> PackageWriter::Write(const PackagePlan& plan)
{
    const bool swap = plan.foreignByteOrder;
    std::vector<uint8_t> body;
    size_t recordBytes = 0;
    for (const auto& r : plan.records)
        recordBytes += r.ByteSize();
    size_t imageBytes = 0;
    for (const auto& image : plan.images)
        imageBytes += kImageHeadSize + image.data.size();
    // A counts the 17-byte body head and the records; E adds each image's 12-byte head and data.
    // One record with a part of 2 extras (52 bytes) and a 100-byte image give A = 69 and E = 181.
    const auto a = static_cast<int32_t>(kBodyHeadSize + recordBytes);
    const auto e = static_cast<int32_t>(a + imageBytes);

    // The parser swaps for any marker but '1', so '0' marks the foreign order.
    body.push_back(swap ? '0' : static_cast<uint8_t>(kNativeMarker));
    AppendI32(body, plan.storedType, swap);
    AppendI32(body, a, swap);
    AppendI32(body, e, swap);
    AppendI32(body, static_cast<int32_t>(plan.referencedIds.size()), swap);
    for (int32_t id : plan.referencedIds)
        AppendI32(body, id, swap);
    AppendI32(body, static_cast<int32_t>(plan.records.size()), swap);
    for (const auto& r : plan.records)
        AppendItemRecord(body, r, swap);
    for (const auto& image : plan.images)
        AppendImageEntry(body, image, swap);
    // Only stored type 3 carries the length-prefixed message, which the parser reads for
    // classified type 3.
    if (plan.storedType == kTypeTrade) {
        AppendI32(body, static_cast<int32_t>(plan.trailer.size()), swap);
        body.insert(body.end(), plan.trailer.begin(), plan.trailer.end());
    }

    // Auto fills the length for every type but 3; Fill and Zero override that choice.
    bool fill = plan.storedType != kTypeTrade;
    if (plan.bodyLength == PackagePlan::BodyLength::Fill)
        fill = true;
    else if (plan.bodyLength == PackagePlan::BodyLength::Zero)
        fill = false;
    std::vector<uint8_t> file =
        WriteContainerHead(plan.id, plan.headerVersion, plan.headerText, body.size(), fill);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

} // namespace fnk::package
