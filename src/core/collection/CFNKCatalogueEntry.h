/*
 * Holds one category-index record as three plain integers that start at zero; every accessor is
 * virtual so a subclass can change how they are read or set, and nothing checks their ranges.
 */
#pragma once
// One record of the category index: category, item ID, order number.

#include <cstdint>

class CFNKCatalogueEntry {
public:
    CFNKCatalogueEntry() = default;
    CFNKCatalogueEntry(int32_t category, int32_t id, int32_t order)
        : m_category(category), m_id(id), m_order(order) {}
    virtual ~CFNKCatalogueEntry() = default;

    virtual int32_t GetCategory() const { return m_category; }
    virtual void SetCategory(int32_t category) { m_category = category; }
    virtual int32_t GetItemID() const { return m_id; }
    virtual void SetItemID(int32_t id) { m_id = id; }
    virtual int32_t GetOrderNumber() const { return m_order; }
    virtual void SetOrderNumber(int32_t order) { m_order = order; }

private:
    int32_t m_category = 0;
    int32_t m_id = 0;
    int32_t m_order = 0;
};
