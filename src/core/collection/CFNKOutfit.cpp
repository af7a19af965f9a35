/*
 * Keeps each entry twice. m_byId maps an ID to its order, insertion sequence and cached item.
 * m_byOrder holds (order, sequence, ID) tuples, so order-number iteration keeps adding order for
 * ties. Insert and RemoveItem update both maps together, and the construction flag selects ID
 * order or order-number order.
 */
#include "collection/CFNKOutfit.h"

#include "LibraryErrors.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCache.h"

CFNKOutfit::CFNKOutfit(bool byOrderNumber) : m_byOrderNumber(byOrderNumber) {}

CFNKOutfit::~CFNKOutfit() = default;

void CFNKOutfit::Insert(int32_t id, int32_t order, CFNKItem* item)
{
    // A duplicate ID is ignored without using up a sequence number.
    if (m_byId.count(id))
        return;
    // The counter only grows, so ties still sort by adding order after removals.
    Entry entry{order, m_nextSequence++, item};
    m_byId.emplace(id, entry);
    m_byOrder.emplace(order, entry.sequence, id);
}

CFNKItem* CFNKOutfit::Resolve(int32_t id, Entry& entry)
{
    if (!entry.item)
        entry.item = GetItem(id);
    if (!entry.item)
        throw null_exception();
    return entry.item;
}

void CFNKOutfit::AddEntry(int32_t id, int32_t order) { Insert(id, order, nullptr); }

void CFNKOutfit::AddItem(CFNKItem* item)
{
    if (!item)
        throw null_exception();
    Insert(item->GetItemID(), item->GetOrderNumber(), item);
}

std::vector<CFNKItem*> CFNKOutfit::GetItems()
{
    if (m_byOrderNumber)
        return ItemsByOrderNumber();
    std::vector<CFNKItem*> items;
    items.reserve(m_byId.size());
    for (auto& [id, entry] : m_byId)
        items.push_back(Resolve(id, entry));
    return items;
}

std::vector<CFNKItem*> CFNKOutfit::ItemsByOrderNumber()
{
    std::vector<CFNKItem*> items;
    items.reserve(m_byOrder.size());
    for (const auto& key : m_byOrder) {
        const int32_t id = std::get<2>(key);
        items.push_back(Resolve(id, m_byId.at(id)));
    }
    return items;
}

std::vector<int32_t> CFNKOutfit::ItemIds() const
{
    std::vector<int32_t> ids;
    ids.reserve(m_byId.size());
    if (m_byOrderNumber) {
        for (const auto& key : m_byOrder)
            ids.push_back(std::get<2>(key));
    } else {
        for (const auto& [id, entry] : m_byId)
            ids.push_back(id);
    }
    return ids;
}

bool CFNKOutfit::RemoveItem(int32_t id)
{
    auto it = m_byId.find(id);
    if (it == m_byId.end())
        return false;
    // Erased by the full key stored at insertion, rebuilt from the ID's entry.
    m_byOrder.erase({it->second.order, it->second.sequence, id});
    m_byId.erase(it);
    return true;
}

CFNKItem* CFNKOutfit::FindItem(int32_t id)
{
    auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : Resolve(id, it->second);
}

std::unique_ptr<CFNKOutfit> CFNKOutfit::Clone() const
{
    auto copy = std::make_unique<CFNKOutfit>(m_byOrderNumber);
    copy->SetType(GetType());
    // Inserting in order-number order keeps the same tie order in the clone.
    for (const auto& key : m_byOrder) {
        const int32_t id = std::get<2>(key);
        const Entry& entry = m_byId.at(id);
        copy->Insert(id, entry.order, entry.item);
    }
    return copy;
}

std::unique_ptr<CFNKItemCollection> CFNKOutfit::CloneCollection() const { return Clone(); }

CFNKItem* CFNKOutfit::FindItemByOrder(int32_t order)
{
    // Sequence 0 and INT32_MIN give the smallest key with this order, so lower_bound finds the
    // first-added entry. With tuples (5,2,7) and (5,4,3), order 5 gives ID 7.
    auto it = m_byOrder.lower_bound({order, 0, INT32_MIN});
    if (it == m_byOrder.end() || std::get<0>(*it) != order)
        return nullptr;
    const int32_t id = std::get<2>(*it);
    return Resolve(id, m_byId.at(id));
}
