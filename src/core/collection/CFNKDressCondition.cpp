/*
 * Evaluates a tree of shared, immutable dressing conditions against an outfit's items. The
 * factories build either leaves that test one slot or And/Or nodes over two subtrees, and Evaluate
 * walks the tree recursively.
 */
#include "collection/CFNKDressCondition.h"

#include "LibraryErrors.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCollection.h"

#include <stdexcept>

CFNKDressCondition::CFNKDressCondition(Op op, int32_t slot, std::shared_ptr<const CFNKDressCondition> a,
                                       std::shared_ptr<const CFNKDressCondition> b)
    : m_op(op), m_slot(slot), m_a(std::move(a)), m_b(std::move(b))
{
}

CFNKDressCondition::~CFNKDressCondition() = default;

DressConditionPtr CFNKDressCondition::Worn(int32_t slot)
{
    return std::make_shared<CFNKDressCondition>(Op::Worn, slot, nullptr, nullptr);
}

DressConditionPtr CFNKDressCondition::NotWorn(int32_t slot)
{
    return std::make_shared<CFNKDressCondition>(Op::NotWorn, slot, nullptr, nullptr);
}

DressConditionPtr CFNKDressCondition::And(DressConditionPtr a, DressConditionPtr b)
{
    return std::make_shared<CFNKDressCondition>(Op::And, 0, std::move(a), std::move(b));
}

DressConditionPtr CFNKDressCondition::Or(DressConditionPtr a, DressConditionPtr b)
{
    return std::make_shared<CFNKDressCondition>(Op::Or, 0, std::move(a), std::move(b));
}

bool CFNKDressCondition::Evaluate(CFNKItemCollection& outfit) const
{
    switch (m_op) {
    case Op::Worn:
    case Op::NotWorn: {
        // A leaf scans the items in order and stops at the first one whose slot matches, so a null
        // item after the match is never reached. With slots 200 and 295 worn, Worn(295) is true
        // and NotWorn(295) is false.
        bool worn = false;
        for (CFNKItem* item : outfit.GetItems()) {
            if (!item)
                throw null_exception();
            if (item->GetSlot() == m_slot) {
                worn = true;
                break;
            }
        }
        return m_op == Op::Worn ? worn : !worn;
    }
    case Op::And:
        // C++ short-circuiting means the second operand is evaluated only when the first does not
        // already decide the result.
        return (!m_a || m_a->Evaluate(outfit)) && (!m_b || m_b->Evaluate(outfit));
    case Op::Or:
        return (!m_a || m_a->Evaluate(outfit)) || (!m_b || m_b->Evaluate(outfit));
    }
    throw std::runtime_error("dressing condition with an unknown operator");
}
