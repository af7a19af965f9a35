/*
 * Owns an item's parts and keeps a non-owning pointer to the selected one.
 */
#include "collection/CFNKItem.h"

CFNKItem::~CFNKItem() = default;

void CFNKItem::AddPart(std::unique_ptr<CFNKItemPart> part)
{
    // Null parts are dropped, so SelectPart can dereference every stored part.
    if (part)
        m_parts.push_back(std::move(part));
}

void CFNKItem::SetBasePart(std::unique_ptr<CFNKItemPart> part) { m_base = std::move(part); }

void CFNKItem::SelectPart(int32_t key)
{
    m_selected = nullptr;
    for (const auto& part : m_parts) {
        if (part->GetKey() == key) {
            m_selected = part.get();
            return;
        }
    }
}
