/*
 * Reads each item from the item store on first request and keeps it in the singleton's ID-ordered
 * map. The raw pointers handed out stay valid until Clear deletes every item.
 */
#include "collection/CFNKItemCache.h"

#include "LibraryErrors.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemStore.h"

CFNKItemCache& CFNKItemCache::Instance()
{
    static CFNKItemCache cache;
    return cache;
}

CFNKItem* CFNKItemCache::GetItem(int32_t id)
{
    if (auto it = m_items.find(id); it != m_items.end())
        return it->second.get();
    CFNKItemStore store;
    auto item = std::make_unique<CFNKItem>();
    item->SetItemID(id);
    // A failed read throws before insertion, so the partly filled item is freed and nothing is
    // cached.
    if (!store.ReadItem(store.ItemFilePath(id), *item))
        fnk::ThrowCode(fnk::kErrItemRead);
    // Part 1 is selected before caching, so a freshly read item draws the part keyed 1.
    item->SelectPart(1);
    const int32_t recorded = item->GetItemID();
    if (m_items.count(recorded))
        fnk::ThrowCode(fnk::kErrItemCachedTwice);
    CFNKItem* result = item.get();
    m_items.emplace(recorded, std::move(item));
    return result;
}

CFNKItem* CFNKItemCache::Find(int32_t id) const
{
    auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second.get();
}

void CFNKItemCache::Clear() { m_items.clear(); }

CFNKItem* GetItem(int32_t id) { return CFNKItemCache::Instance().GetItem(id); }
