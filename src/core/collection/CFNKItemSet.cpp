/*
 * Keeps entries in a vector sorted by order number. Each entry holds an ID, its order and an item
 * pointer that Resolve fetches from the item cache on first access and keeps. Insertion and
 * lookups scan linearly.
 */
#include "collection/CFNKItemSet.h"

#include "LibraryErrors.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCache.h"

#include <algorithm>

CFNKItemSet::~CFNKItemSet() = default;

void CFNKItemSet::Insert(const Entry& entry)
{
    // A duplicate ID keeps the first entry, even when its order number differs.
    for (const auto& e : m_entries)
        if (e.id == entry.id)
            return;
    // After every entry with an equal or lower order number.
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry.order,
                               [](int32_t order, const Entry& e) { return order < e.order; });
    // With orders 1, 3, 3, 5, a new 3 goes after both 3s and before 5.
    m_entries.insert(at, entry);
}

CFNKItem* CFNKItemSet::Resolve(Entry& entry)
{
    if (!entry.item)
        entry.item = GetItem(entry.id);
    // A cache miss throws, and the pointer stays empty, so a later call tries the cache again.
    if (!entry.item)
        throw null_exception();
    return entry.item;
}

void CFNKItemSet::AddEntry(int32_t id, int32_t order) { Insert({id, order, nullptr}); }

void CFNKItemSet::AddItem(CFNKItem* item)
{
    if (!item)
        throw null_exception();
    Insert({item->GetItemID(), item->GetOrderNumber(), item});
}

std::vector<CFNKItem*> CFNKItemSet::GetItems()
{
    std::vector<CFNKItem*> items;
    items.reserve(m_entries.size());
    for (auto& e : m_entries)
        items.push_back(Resolve(e));
    return items;
}

bool CFNKItemSet::RemoveItem(int32_t id)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry& e) { return e.id == id; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

CFNKItem* CFNKItemSet::FindItem(int32_t id)
{
    for (auto& e : m_entries)
        if (e.id == id)
            return Resolve(e);
    return nullptr;
}

std::vector<int32_t> CFNKItemSet::ItemIds() const
{
    std::vector<int32_t> ids;
    for (const auto& e : m_entries)
        ids.push_back(e.id);
    return ids;
}

std::unique_ptr<CFNKItemCollection> CFNKItemSet::CloneCollection() const
{
    auto copy = std::make_unique<CFNKItemSet>();
    copy->m_entries = m_entries;
    // The clone's type is always 0, whatever this set's type is.
    copy->SetType(0);
    return copy;
}

CFNKItem* CFNKItemSet::FindItemByOrder(int32_t order)
{
    for (auto& e : m_entries)
        if (e.order == order)
            return Resolve(e);
    return nullptr;
}
