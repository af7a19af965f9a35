#include "collection/CFNKPackage.h"

#include "AtomicFile.h"
#include "ByteReader.h"
#include "DataLock.h"
#include "FileStorage.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKFileService.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCache.h"
#include "collection/CFNKItemSet.h"
#include "collection/CFNKItemStore.h"
#include "collection/CollectionEnvironment.h"
#include "collection/PackageParser.h"
#include "collection/PackageWriter.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

using namespace fnk::package;

namespace {

void MakeThumbnailQuietly(const CFNKItemStore& store, const CFNKItem& item)
{
    if (!CollectionEnvironment::HasImageService())
        return;
    try {
        store.MakeThumbnail(item);
    } catch (const std::exception&) {
        // A thumbnail that cannot be rendered leaves the old one (or none);
        // the item itself is usable.
    }
}

// The image file of an item as an image entry (its data viewing file).
ImageEntry LoadImageFile(const std::string& path, std::vector<uint8_t>& file)
{
    auto bytes = fnk::ReadFileBounded(path, kMaxPackageFileSize);
    if (!bytes)
        throw std::runtime_error("cannot read image file " + path);
    file = std::move(*bytes);
    fnk::ByteReader in(file);
    ImageEntry entry;
    const int32_t size = in.I32LE();
    entry.kind = in.I32LE();
    entry.number = in.I32LE();
    if (!in.Ok() || size < 0 || static_cast<size_t>(size) > in.Remaining())
        throw std::runtime_error("image file " + path + " is shorter than its head says");
    entry.data = in.Bytes(static_cast<size_t>(size));
    return entry;
}

} // namespace

CFNKPackage::~CFNKPackage() = default;

void CFNKPackage::Reset()
{
    m_type = kTypeNone;
    m_itemList.clear();
    m_id.clear();
    m_headerText.clear();
    m_trailer.clear();
    m_messageFlag = false;
    m_imageOwners.clear();
    m_imagesWritten = 0;
}

int32_t CFNKPackage::CheckType(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return kTypeUnreadable;
    uint8_t head[kBodyOffset + 5];
    const size_t got = std::fread(head, 1, sizeof head, f);
    // A folder opens but cannot be read.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed)
        return kTypeUnreadable;
    return PackageParser::Classify(std::span<const uint8_t>(head, got));
}

void CFNKPackage::Read(const std::string& path)
{
    Reset();
    // The file is read in one go into a buffer of its size, checked
    // against the bound first.
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        throw std::runtime_error("cannot open package " + path);
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || static_cast<uint64_t>(size) > kMaxPackageFileSize || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        throw std::runtime_error("cannot read package " + path + " (unreadable or larger than "
                                 + std::to_string(kMaxPackageFileSize) + " bytes)");
    }
    const auto length = static_cast<size_t>(size);
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(length ? length : 1);
    const size_t got = length ? std::fread(bytes.get(), 1, length, f) : 0;
    std::fclose(f);
    if (got != length)
        throw std::runtime_error("cannot read package " + path);
    ReadBytes(std::span<const uint8_t>(bytes.get(), length));
}

void CFNKPackage::ReadBytes(std::span<const uint8_t> bytes)
{
    Reset();
    // Everything is parsed and checked before the first file is written,
    // so a malformed package leaves no item folders behind.
    const PackageContents contents = PackageParser::Parse(bytes);

    std::map<int32_t, int32_t> owners;
    for (const auto& r : contents.records) {
        owners.emplace(r.baseImage, r.id);
        for (const auto& part : r.parts) {
            owners.emplace(part.mainImage, r.id);
            for (int32_t number : part.extraImages)
                owners.emplace(number, r.id);
        }
    }

    const std::string& itemsFolder = CollectionEnvironment::Paths().itemsFolder;
    if (!contents.records.empty() && itemsFolder.empty())
        throw std::runtime_error("no items folder configured");
    CFNKItemStore store(itemsFolder);
    // Item and image files that an earlier package brought already stay as
    // they are when their content is the same; the others are written in
    // full under temporary names first and only then renamed over the old
    // ones, so a kill or a full disk never leaves a damaged item behind,
    // and a failure leaves no folder or file this package made.
    fnk::DataLockGuard lock;
    fnk::StagedFiles files;
    std::vector<std::filesystem::path> newFolders;
    try {
        std::vector<uint8_t> buffer;
        if (!contents.records.empty()) {
            CFNKFileService& folders = CollectionEnvironment::FileService();
            for (const auto& r : contents.records) {
                const std::filesystem::path folder = store.ItemFolder(r.id);
                std::error_code ec;
                if (!std::filesystem::exists(folder, ec)) {
                    folders.CreateFolder(itemsFolder, r.id);
                    if (!std::filesystem::is_directory(folder, ec)) {
                        // The folder service does not say why; asking the
                        // file system once more does (a full disk).
                        std::filesystem::create_directory(folder, ec);
                        if (ec)
                            fnk::RaiseWriteError("create the folder", folder, ec.value());
                    }
                    newFolders.push_back(folder);
                }
                buffer.clear();
                PackageWriter::AppendItemRecord(buffer, r);
                files.Stage(store.ItemFilePath(r.id), buffer);
            }
        }
        for (const auto& image : contents.images) {
            auto owner = owners.find(image.number);
            // An image no record uses has no folder to go to; it is left out
            // rather than written somewhere arbitrary.
            if (owner == owners.end())
                continue;
            buffer.clear();
            PackageWriter::AppendImageEntry(buffer, image);
            files.Stage(store.ImagePath(owner->second, image.number), buffer);
            ++m_imagesWritten;
        }
        files.Commit();
    } catch (...) {
        files.Discard();
        for (auto it = newFolders.rbegin(); it != newFolders.rend(); ++it) {
            std::error_code ignored;
            std::filesystem::remove(*it, ignored); // only when empty
        }
        m_imagesWritten = 0;
        throw;
    }

    m_type = contents.type;
    m_itemList = contents.referencedIds;
    for (const auto& r : contents.records)
        m_itemList.push_back(r.id);
    m_id = contents.id;
    m_headerText = contents.headerText;
    m_trailer = contents.trailer;
    m_messageFlag = contents.headerVersion == kMessageHeaderVersion || contents.hasTrailer;
    m_imageOwners = std::move(owners);
}

void CFNKPackage::AddItemsTo(CFNKItemCollection& items)
{
    CFNKItemStore store;
    for (int32_t id : m_itemList) {
        CFNKItem* item = GetItem(id);
        items.AddItem(item);
        MakeThumbnailQuietly(store, *item);
    }
}

void CFNKPackage::MakeCharacter(CFNKCharacter& character)
{
    auto outfit = std::make_unique<CFNKOutfit>();
    outfit->SetType(m_type);
    AddItemsTo(*outfit);
    character.SetID(m_id);
    const bool trade = m_type == kTypeTrade;
    character.SetMessage(trade ? m_trailer : m_headerText);
    character.SetMessageFlag(trade || m_messageFlag);
    character.SetOutfit(std::move(outfit));
}

std::unique_ptr<CFNKItemCollection> CFNKPackage::MakeItemSet()
{
    if (m_type != kTypeItems)
        return nullptr;
    auto set = std::make_unique<CFNKItemSet>();
    set->SetType(kTypeItems);
    AddItemsTo(*set);
    return set;
}

void CFNKPackage::WriteTrade(CFNKCharacter& character, std::ostream& out)
{
    character.GetOutfit().SetType(kTypeTrade);
    auto clone = character.GetOutfit().Clone();
    const std::vector<CFNKItem*> items = clone->GetItems();
    const CFNKItem* body = nullptr;
    for (const CFNKItem* item : items) {
        if (item->GetCategory() == 9) {
            body = item;
            break;
        }
    }
    if (!body)
        throw std::runtime_error("the character to trade has no body item");
    if (body->GetItemID() == 0)
        throw std::runtime_error("the character's body item has ID 0");
    const int32_t bodyId = body->GetItemID();
    clone->RemoveItem(bodyId);

    PackagePlan plan;
    plan.id = character.GetID();
    plan.headerVersion = kMessageHeaderVersion;
    plan.headerText = "0";
    plan.storedType = kTypeTrade;
    plan.referencedIds = {bodyId};
    plan.trailer = character.GetMessage();

    // Every image file is read before a byte is written, so a missing file
    // leaves no half-written trade file.
    std::vector<std::vector<uint8_t>> files;
    std::vector<std::string> paths;
    for (const CFNKItem* item : clone->GetItems()) {
        plan.records.push_back(CFNKItemStore::ToRecord(*item));
        if (const CFNKItemPart* base = item->GetBasePart(); base && base->GetMainImage())
            paths.push_back(base->GetMainImage()->GetPath());
        for (const auto& part : item->Parts()) {
            if (part->GetMainImage())
                paths.push_back(part->GetMainImage()->GetPath());
            for (const auto& extra : part->ExtraImages())
                paths.push_back(extra->GetPath());
        }
    }
    files.resize(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
        plan.images.push_back(LoadImageFile(paths[i], files[i]));

    const std::vector<uint8_t> bytes = PackageWriter::Write(plan);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out)
        throw std::runtime_error("cannot write the trade file");
}
