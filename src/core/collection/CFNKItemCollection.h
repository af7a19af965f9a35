#pragma once
// A collection of items that does not own them (the item cache does): a
// character's outfit, a closet category list or a set of items from an
// item package. It carries the package type it came from and the IDs of
// items that belong to it but are carried only by ID.

#include <cstdint>
#include <memory>
#include <vector>

class CFNKItem;

class CFNKItemCollection {
public:
    virtual ~CFNKItemCollection();

    /// Adds an entry by item ID and order number; the item is fetched from
    /// the item cache when first needed. An ID already held is kept.
    virtual void AddEntry(int32_t id, int32_t order) = 0;
    /// Adds an item (its ID and order number); an ID already held is kept.
    /// A null item raises null_exception.
    virtual void AddItem(CFNKItem* item) = 0;
    /// The items in iteration order (fetching entries added by ID; an item
    /// that cannot be read raises the item cache's error).
    virtual std::vector<CFNKItem*> GetItems() = 0;
    /// Removes the item with the ID; false when it is not held.
    virtual bool RemoveItem(int32_t id) = 0;
    /// The item with the ID, or null when it is not held.
    virtual CFNKItem* FindItem(int32_t id) = 0;
    virtual size_t ItemCount() const = 0;
    /// The items in ascending order number (equal numbers in adding order).
    virtual std::vector<CFNKItem*> ItemsByOrderNumber() = 0;
    /// The IDs in iteration order, without fetching items.
    virtual std::vector<int32_t> ItemIds() const = 0;
    /// A new collection of the same kind with the same entries and type;
    /// referenced IDs are not copied.
    virtual std::unique_ptr<CFNKItemCollection> CloneCollection() const = 0;
    /// The first item with the order number, or null.
    virtual CFNKItem* FindItemByOrder(int32_t order) = 0;

    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    std::vector<int32_t>& ReferencedIds() { return m_referenced; }
    const std::vector<int32_t>& ReferencedIds() const { return m_referenced; }

private:
    int32_t m_type = 0;
    std::vector<int32_t> m_referenced;
};
