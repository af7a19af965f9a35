#pragma once
// The plain set of items made from an item package: a vector kept sorted
// by ascending order number (an item with an equal number goes after the
// ones present). Its clone has type 0.

#include "collection/CFNKItemCollection.h"

class CFNKItemSet : public CFNKItemCollection {
public:
    CFNKItemSet() = default;
    ~CFNKItemSet() override;

    void AddEntry(int32_t id, int32_t order) override;
    void AddItem(CFNKItem* item) override;
    std::vector<CFNKItem*> GetItems() override;
    bool RemoveItem(int32_t id) override;
    CFNKItem* FindItem(int32_t id) override;
    size_t ItemCount() const override { return m_entries.size(); }
    std::vector<CFNKItem*> ItemsByOrderNumber() override { return GetItems(); }
    std::vector<int32_t> ItemIds() const override;
    std::unique_ptr<CFNKItemCollection> CloneCollection() const override;
    CFNKItem* FindItemByOrder(int32_t order) override;

private:
    struct Entry {
        int32_t id = 0;
        int32_t order = 0;
        CFNKItem* item = nullptr;
    };
    void Insert(const Entry& entry);
    CFNKItem* Resolve(Entry& entry);

    std::vector<Entry> m_entries;
};
