/*
 * Maps item IDs to files under the items folder and converts between the binary "item" record and
 * CFNKItem. ReadItem reads the whole file, parses it and builds parts whose images read their
 * heads only when asked. ToRecord and WriteItem go the other way. ReadImageData strips the 12-byte
 * head, and MakeThumbnail passes the base image's data to the image service.
 */
#include "collection/CFNKItemStore.h"

#include "AtomicFile.h"
#include "ByteReader.h"
#include "DataLock.h"
#include "collection/CFNKImageService.h"
#include "collection/CFNKItem.h"
#include "collection/CollectionEnvironment.h"
#include "collection/PackageWriter.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <sstream>

namespace {

using fnk::package::ItemRecord;

// Largest item record or image file read into memory.
constexpr uint64_t kMaxItemFileSize = 16ull * 1024 * 1024;

// Kind starts at 0. ReadHeadOnDemand defers opening the image file until kind or size is first
// asked for.
std::unique_ptr<CFNKItemImage> MakeImage(const CFNKItemStore& store, int32_t id, int32_t number)
{
    auto image = std::make_unique<CFNKItemImage>(0, number, store.ImagePath(id, number));
    image->ReadHeadOnDemand();
    return image;
}

// A whole small file, or nothing when it is missing or larger than the
// bound (plain stdio: item files are read by the thousand).
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, uint64_t maxBytes)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return std::nullopt;
    // Read straight into the local buffer, without a stream buffer.
    std::setvbuf(f, nullptr, _IONBF, 0);
    std::vector<uint8_t> bytes;
    uint8_t buffer[4096];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Checked before appending, so the buffer never grows past the bound; a file one byte over
        // 16 MiB fails on the chunk that crosses it.
        if (bytes.size() + n > maxBytes) {
            ok = false;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // A read error also ends the loop, as end of file does; ferror tells the two apart.
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok)
        return std::nullopt;
    return bytes;
}

} // namespace

// Paths are built by plain concatenation, so the folder must end with a separator; with "items/",
// image 3 of item 42 is "items/42/3".
CFNKItemStore::CFNKItemStore(std::string itemsFolder)
    : m_itemsFolder(itemsFolder.empty() ? CollectionEnvironment::Paths().itemsFolder : std::move(itemsFolder))
{
}

std::string CFNKItemStore::ItemFolder(int32_t id) const { return m_itemsFolder + std::to_string(id); }

std::string CFNKItemStore::ItemFilePath(int32_t id) const { return ItemFolder(id) + "/item"; }

std::string CFNKItemStore::ImagePath(int32_t id, int32_t imageNumber) const
{
    return ItemFolder(id) + "/" + std::to_string(imageNumber);
}

std::string CFNKItemStore::ThumbnailPath(int32_t id) const { return ItemFolder(id) + "/thumbnail"; }

bool CFNKItemStore::ParseItemRecord(std::span<const uint8_t> bytes, ItemRecord& r)
{
    fnk::ByteReader in(bytes);
    r.id = in.I32LE();
    r.category = in.I32LE();
    r.order = in.I32LE();
    r.kind = in.I32LE();
    r.slot = in.I32LE();
    r.extra = in.I32LE();
    r.baseImage = in.I32LE();
    const int32_t parts = in.I32LE();
    // The count is bounded before allocating: each part needs at least kPartFixedSize bytes, so a
    // negative or huge count in a short file fails here.
    if (!in.Ok() || parts < 0 || static_cast<uint64_t>(parts) * fnk::package::kPartFixedSize > in.Remaining())
        return false;
    r.parts.assign(static_cast<size_t>(parts), {});
    for (auto& part : r.parts) {
        part.key = in.I32LE();
        part.mainImage = in.I32LE();
        const int32_t extras = in.I32LE();
        // Same bound for the extra image numbers, at 4 bytes each.
        if (!in.Ok() || extras < 0 || static_cast<uint64_t>(extras) * 4 > in.Remaining())
            return false;
        part.extraImages.resize(static_cast<size_t>(extras));
        for (auto& number : part.extraImages)
            number = in.I32LE();
    }
    // Bytes after the last part are not checked.
    return in.Ok();
}

bool CFNKItemStore::ReadItem(const std::string& itemFilePath, CFNKItem& item) const
{
    const auto bytes = ReadSmallFile(itemFilePath, kMaxItemFileSize);
    ItemRecord r;
    // Fields are set only after a successful parse, so the item is untouched on failure.
    if (!bytes || !ParseItemRecord(*bytes, r))
        return false;
    item.SetItemID(r.id);
    item.SetCategory(r.category);
    item.SetOrderNumber(r.order);
    item.SetKind(r.kind);
    item.SetSlot(r.slot);
    item.SetExtra(r.extra);
    // The base part gets only a main image, numbered by baseImage; its key stays 0.
    auto base = std::make_unique<CFNKItemPart>();
    base->SetMainImage(MakeImage(*this, r.id, r.baseImage));
    item.SetBasePart(std::move(base));
    for (const auto& pr : r.parts) {
        auto part = std::make_unique<CFNKItemPart>();
        part->SetKey(pr.key);
        part->SetMainImage(MakeImage(*this, r.id, pr.mainImage));
        for (int32_t number : pr.extraImages)
            part->AddExtraImage(MakeImage(*this, r.id, number));
        item.AddPart(std::move(part));
    }
    return true;
}

ItemRecord CFNKItemStore::ToRecord(const CFNKItem& item)
{
    ItemRecord r;
    r.id = item.GetItemID();
    r.category = item.GetCategory();
    r.order = item.GetOrderNumber();
    r.kind = item.GetKind();
    r.slot = item.GetSlot();
    r.extra = item.GetExtra();
    const CFNKItemPart* base = item.GetBasePart();
    // A missing base part or base image is written as image number 0, as is a part without a main
    // image.
    r.baseImage = base && base->GetMainImage() ? base->GetMainImage()->GetNumber() : 0;
    for (const auto& part : item.Parts()) {
        fnk::package::PartRecord pr;
        pr.key = part->GetKey();
        pr.mainImage = part->GetMainImage() ? part->GetMainImage()->GetNumber() : 0;
        for (const auto& extra : part->ExtraImages())
            pr.extraImages.push_back(extra->GetNumber());
        r.parts.push_back(std::move(pr));
    }
    return r;
}

void CFNKItemStore::WriteItem(const CFNKItem& item, std::vector<uint8_t>& out)
{
    fnk::package::PackageWriter::AppendItemRecord(out, ToRecord(item));
}

bool CFNKItemStore::ReadImageData(const std::string& imagePath, std::vector<uint8_t>& out)
{
    // The bound leaves room for the 12-byte head on top of the largest data.
    const auto bytes = fnk::ReadFileBounded(imagePath, kMaxItemFileSize + 12);
    if (!bytes)
        return false;
    fnk::ByteReader in(*bytes);
    const int32_t size = in.I32LE();
    // The other 8 head bytes are not used here.
    in.Skip(8);
    // A negative size, or one larger than what follows, fails; bytes after the data are ignored.
    if (!in.Ok() || size < 0 || static_cast<size_t>(size) > in.Remaining())
        return false;
    const auto data = in.Bytes(static_cast<size_t>(size));
    out.assign(data.begin(), data.end());
    return true;
}

bool CFNKItemStore::ReadImageData(const std::string& imagePath, std::ostream& out)
{
    std::vector<uint8_t> data;
    if (!ReadImageData(imagePath, data))
        return false;
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(out);
}

bool CFNKItemStore::MakeThumbnail(const CFNKItem& item) const
{
    const CFNKItemPart* base = item.GetBasePart();
    if (!base || !base->GetMainImage())
        return false;
    // Opened for reading and writing, so the image data written into it can then be read by the
    // converter.
    std::stringstream movie(std::ios::in | std::ios::out | std::ios::binary);
    if (!ReadImageData(base->GetMainImage()->GetPath(), movie))
        return false;
    movie.seekg(0);
    std::ostringstream picture(std::ios::binary);
    CollectionEnvironment::ImageService().ConvertThumbnail(movie, picture);
    const std::string bytes = picture.str();
    // An empty result counts as failure, and the old thumbnail is kept.
    if (bytes.empty())
        return false;
    // Unchanged thumbnails are left alone; a changed one is replaced whole.
    try {
        fnk::DataLockGuard lock;
        fnk::ReplaceFileIfChanged(ThumbnailPath(item.GetItemID()),
                                  std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } catch (const std::runtime_error&) {
        // Only a runtime_error from the lock or the replace becomes false; an exception from the
        // image service above reaches the caller.
        return false;
    }
    return true;
}
