/*
 * Keeps the item index: one map per category from item ID to catalogue entry, plus category lists
 * built on first request and patched in place afterwards. Every change goes through the maps and
 * marks the ID in m_changed, and most changes end in Save. Save takes the data lock, merges what
 * other processes wrote to the index file, and writes every entry back atomically as 12-byte
 * little-endian records.
 */
#include "collection/CFNKItemCatalogue.h"

#include "AtomicFile.h"
#include "ByteReader.h"
#include "DataLock.h"
#include "LibraryErrors.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCache.h"
#include "collection/CFNKItemCollection.h"

#include <cstdio>
#include <stdexcept>

namespace {

void AppendI32(std::vector<uint8_t>& out, int32_t value)
{
    // Writes little-endian through an unsigned copy, so negative values shift without sign issues:
    // 0x01020304 becomes 04 03 02 01.
    const auto v = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

} // namespace

CFNKItemCatalogue::CFNKItemCatalogue(std::string indexPath) : m_path(std::move(indexPath)) {}

CFNKItemCatalogue::~CFNKItemCatalogue()
{
    try {
        Save();
    } catch (...) {
        // A destructor cannot raise; shutdown saves explicitly first and
        // reports the failure there.
    }
}

std::map<int32_t, CFNKCatalogueEntry>& CFNKItemCatalogue::Map(int32_t category)
{
    if (category < 0 || category >= kCategoryCount)
        fnk::ThrowSubscript();
    return m_maps[static_cast<size_t>(category)];
}

const std::map<int32_t, CFNKCatalogueEntry>& CFNKItemCatalogue::IndexMap(int32_t category) const
{
    if (category < 0 || category >= kCategoryCount)
        fnk::ThrowSubscript();
    return m_maps[static_cast<size_t>(category)];
}

CFNKCategory* CFNKItemCatalogue::ListIfBuilt(int32_t category)
{
    auto it = m_lists.find(category);
    return it == m_lists.end() ? nullptr : it->second.get();
}

CFNKCategory* CFNKItemCatalogue::GetCategory(int32_t category)
{
    // The body category is never listed; this returns null before Map is consulted.
    if (category == kBody)
        return nullptr;
    auto& map = Map(category);
    // Each list is built once per category; afterwards the add, move and merge methods patch it
    // rather than rebuilding it.
    if (CFNKCategory* list = ListIfBuilt(category))
        return list;
    auto list = MakeList();
    for (const auto& [id, entry] : map) {
        // An item whose folder has gone is left out of the list (its index
        // entry stays), so one damaged folder does not hide a category.
        try {
            CFNKItem* item = CFNKItemCache::Instance().GetItem(id);
            list->AddEntry(item->GetItemID(), entry.GetOrderNumber());
            list->FindItem(item->GetItemID());
        } catch (const generic_exception&) {
        }
    }
    CFNKCategory* result = list.get();
    // m_lists owns the list, so the returned pointer lives until Load clears the lists.
    m_lists[category] = std::move(list);
    return result;
}

void CFNKItemCatalogue::MoveToTrash(CFNKItem* item)
{
    if (!item)
        throw std::invalid_argument("no item to move to the trash");
    const int32_t category = item->GetCategory();
    auto& own = Map(category);
    auto& trash = Map(kTrash);
    const int32_t id = item->GetItemID();
    // Both maps are looked up first, so an invalid category throws before any change is made.
    if (category == kTrash)
        return;
    if (CFNKCategory* list = ListIfBuilt(category))
        list->RemoveItem(id);
    // The order is computed before any erase: with three entries in the trash, the item gets order
    // 4.
    const auto order = static_cast<int32_t>(trash.size() + 1);
    if (CFNKCategory* list = ListIfBuilt(kTrash))
        list->AddEntry(id, order);
    own.erase(id);
    trash.erase(id);
    trash.emplace(id, CFNKCatalogueEntry(kTrash, id, order));
    // Marking the ID before saving makes Save's merge keep this move rather than the file's older
    // entry.
    m_changed.insert(id);
    Save();
}

void CFNKItemCatalogue::RestoreFromTrash(CFNKItem* item)
{
    if (!item)
        throw std::invalid_argument("no item to restore from the trash");
    // The item's own category is used. MoveToTrash does not change it, so the item returns to the
    // category it left, with its own order number rather than its trash order.
    const int32_t category = item->GetCategory();
    auto& own = Map(category);
    auto& trash = Map(kTrash);
    const int32_t id = item->GetItemID();
    if (CFNKCategory* list = ListIfBuilt(kTrash))
        list->RemoveItem(id);
    if (CFNKCategory* list = ListIfBuilt(category))
        list->AddItem(item);
    trash.erase(id);
    // emplace leaves any entry already present for the ID untouched.
    own.emplace(id, CFNKCatalogueEntry(category, id, item->GetOrderNumber()));
    m_changed.insert(id);
    Save();
}

bool CFNKItemCatalogue::Add(CFNKItem* item)
{
    if (!item)
        throw null_exception();
    const int32_t category = item->GetCategory();
    if (category == kBody || Map(kTrash).count(item->GetItemID()))
        return false;
    Map(category);   // rejects categories outside 0 to 8 before any change
    if (CFNKCategory* list = ListIfBuilt(category))
        list->AddItem(item);
    AddIndexEntry(item);
    m_changed.insert(item->GetItemID());
    return true;
}

int CFNKItemCatalogue::AddItem(CFNKItem* item)
{
    // A body returns kBody without touching the index; any other item returns 1 whether or not it
    // was added.
    if (item && item->GetCategory() == kBody)
        return kBody;
    if (Add(item))
        Save();
    return 1;
}

void CFNKItemCatalogue::AddItems(CFNKItemCollection& items)
{
    bool added = false;
    for (CFNKItem* item : items.GetItems())
        added = Add(item) || added;
    if (added)
        Save();
}

std::vector<CFNKCatalogueEntry> CFNKItemCatalogue::ReadIndexFile() const
{
    std::vector<CFNKCatalogueEntry> records;
    // A missing or unreadable file gives no records, so Load starts empty and the merge changes
    // nothing.
    std::FILE* f = std::fopen(m_path.c_str(), "rb");
    if (!f)
        return records;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    std::fclose(f);

    fnk::ByteReader in(bytes);
    while (in.Has(kRecordSize)) {
        const int32_t category = in.I32LE();
        const int32_t id = in.I32LE();
        const int32_t order = in.I32LE();
        // A record outside 0 to 8 ends loading; what came before stays.
        if (category < 0 || category >= kCategoryCount)
            break;
        records.emplace_back(category, id, order);
    }
    return records;
}

void CFNKItemCatalogue::Load()
{
    // Load replaces everything from the file and destroys the built lists, so CFNKCategory
    // pointers from GetCategory must not be kept across a Load.
    for (auto& map : m_maps)
        map.clear();
    m_lists.clear();
    m_changed.clear();
    for (const auto& record : ReadIndexFile())
        m_maps[static_cast<size_t>(record.GetCategory())].emplace(record.GetItemID(), record);
}

void CFNKItemCatalogue::MergeIndexFile()
{
    std::set<int32_t> seen;
    for (const auto& record : ReadIndexFile()) {
        const int32_t id = record.GetItemID();
        // The file's first record of an ID counts, as when loading.
        if (!seen.insert(id).second || m_changed.count(id))
            continue;
        // Holds the in-memory category of the ID, or -1 when no map holds it; the lowest category
        // holding the ID wins.
        int32_t current = -1;
        for (int32_t c = 0; c < kCategoryCount && current < 0; ++c)
            if (m_maps[static_cast<size_t>(c)].count(id))
                current = c;
        const int32_t category = record.GetCategory();
        // An unchanged entry is skipped. Otherwise the file's entry replaces the local one, both
        // in the maps and in any built list. IDs absent from the file stay as they are.
        if (current == category
            && m_maps[static_cast<size_t>(current)].at(id).GetOrderNumber() == record.GetOrderNumber())
            continue;
        if (current >= 0) {
            m_maps[static_cast<size_t>(current)].erase(id);
            if (CFNKCategory* list = ListIfBuilt(current))
                list->RemoveItem(id);
        }
        m_maps[static_cast<size_t>(category)].emplace(id, record);
        if (CFNKCategory* list = ListIfBuilt(category))
            list->AddEntry(id, record.GetOrderNumber());
    }
}

void CFNKItemCatalogue::Save()
{
    // The lock spans both the merge and the write, so no other process can write the file between
    // them.
    fnk::DataLockGuard lock;
    MergeIndexFile();
    std::vector<uint8_t> out;
    for (const auto& map : m_maps) {
        for (const auto& [id, entry] : map) {
            AppendI32(out, entry.GetCategory());
            AppendI32(out, entry.GetItemID());
            AppendI32(out, entry.GetOrderNumber());
        }
    }
    // Entries are written category by category, each in ascending ID order. On failure m_changed
    // is kept, so the next save still prefers the local changes.
    if (!fnk::WriteFileAtomically(m_path, std::span<const uint8_t>(out)))
        fnk::ThrowCode(fnk::kErrWrite);
    m_changed.clear();
}

void CFNKItemCatalogue::AddIndexEntry(CFNKItem* item)
{
    if (!item)
        throw null_exception();
    Map(item->GetCategory())
        .emplace(item->GetItemID(),
                 CFNKCatalogueEntry(item->GetCategory(), item->GetItemID(), item->GetOrderNumber()));
}

std::unique_ptr<CFNKCategory> CFNKItemCatalogue::MakeList() const { return std::make_unique<CFNKCategory>(); }
