#pragma once
// The outfit of a character (iterated by ascending item ID) or a closet
// category list (iterated by ascending order number, equal numbers in the
// order they were added). An ID is held at most once.

#include "collection/CFNKItemCollection.h"

#include <map>
#include <set>
#include <tuple>

class CFNKOutfit : public CFNKItemCollection {
public:
    /// byOrderNumber: fixed at construction; set for category lists.
    explicit CFNKOutfit(bool byOrderNumber = false);
    ~CFNKOutfit() override;

    void AddEntry(int32_t id, int32_t order) override;
    void AddItem(CFNKItem* item) override;
    std::vector<CFNKItem*> GetItems() override;
    bool RemoveItem(int32_t id) override;
    CFNKItem* FindItem(int32_t id) override;
    size_t ItemCount() const override { return m_byId.size(); }
    std::vector<CFNKItem*> ItemsByOrderNumber() override;
    std::vector<int32_t> ItemIds() const override;
    std::unique_ptr<CFNKItemCollection> CloneCollection() const override;
    CFNKItem* FindItemByOrder(int32_t order) override;

    /// The same as CloneCollection with the outfit's own type.
    std::unique_ptr<CFNKOutfit> Clone() const;
    bool OrdersByNumber() const { return m_byOrderNumber; }
    bool Contains(int32_t id) const { return m_byId.count(id) != 0; }

private:
    struct Entry {
        int32_t order = 0;
        uint64_t sequence = 0;
        CFNKItem* item = nullptr;
    };
    void Insert(int32_t id, int32_t order, CFNKItem* item);
    CFNKItem* Resolve(int32_t id, Entry& entry);

    bool m_byOrderNumber;
    uint64_t m_nextSequence = 0;
    std::map<int32_t, Entry> m_byId;
    std::set<std::tuple<int32_t, uint64_t, int32_t>> m_byOrder;  ///< order, sequence, ID
};
