#pragma once
// A clothing item or a character's body. One object per item ID, owned by
// the item cache; outfits and category lists only point at it.

#include "collection/CFNKItemPart.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFNKItem {
public:
    CFNKItem() = default;
    virtual ~CFNKItem();
    CFNKItem(const CFNKItem&) = delete;
    CFNKItem& operator=(const CFNKItem&) = delete;

    /// Takes ownership of a part, appended after the others.
    virtual void AddPart(std::unique_ptr<CFNKItemPart> part);
    /// 0 to 7 closet categories, 8 the trash, 9 a character's body.
    virtual int32_t GetCategory() const { return m_category; }
    virtual void SetCategory(int32_t category) { m_category = category; }
    virtual int32_t GetItemID() const { return m_id; }
    virtual void SetItemID(int32_t id) { m_id = id; }
    /// The dressing rule key.
    virtual int32_t GetKind() const { return m_kind; }
    virtual void SetKind(int32_t kind) { m_kind = kind; }
    virtual void SetSlot(int32_t slot) { m_slot = slot; }
    /// Items with equal slots exclude each other when worn.
    virtual int32_t GetSlot() const { return m_slot; }
    virtual void SetExtra(int32_t extra) { m_extra = extra; }
    /// Kept with the item and written back unchanged.
    virtual int32_t GetExtra() const { return m_extra; }
    virtual int32_t GetOrderNumber() const { return m_order; }
    virtual void SetOrderNumber(int32_t order) { m_order = order; }
    /// The part holding the base image (the thumbnail's source), or null.
    virtual CFNKItemPart* GetBasePart() const { return m_base.get(); }
    virtual void SetBasePart(std::unique_ptr<CFNKItemPart> part);
    virtual void SetStateFlag(uint8_t flag) { m_state = flag; }
    virtual uint8_t GetStateFlag() const { return m_state; }
    /// The part drawn when the item is worn, or null.
    virtual CFNKItemPart* GetSelectedPart() const { return m_selected; }
    /// Selects a part this item owns (or null).
    virtual void SetSelectedPart(CFNKItemPart* part) { m_selected = part; }
    /// The first part with the key becomes selected; none matching leaves
    /// no part selected.
    virtual void SelectPart(int32_t key);
    virtual size_t PartCount() const { return m_parts.size(); }
    virtual const std::vector<std::unique_ptr<CFNKItemPart>>& Parts() const { return m_parts; }

private:
    int32_t m_category = 0;
    int32_t m_id = 0;
    int32_t m_kind = 0;
    int32_t m_order = 0;
    int32_t m_slot = 0;
    int32_t m_extra = 0;
    uint8_t m_state = 1;
    std::vector<std::unique_ptr<CFNKItemPart>> m_parts;
    std::unique_ptr<CFNKItemPart> m_base;
    CFNKItemPart* m_selected = nullptr;
};
