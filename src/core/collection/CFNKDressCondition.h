#pragma once
// A condition of the dressing rules, evaluated against an outfit: a leaf
// (a slot is worn / not worn) or AND / OR of two conditions, where a
// missing operand counts as true.

#include <cstdint>
#include <memory>

class CFNKItemCollection;

class CFNKDressCondition {
public:
    enum class Op { Worn, NotWorn, And, Or };

    static std::shared_ptr<const CFNKDressCondition> Worn(int32_t slot);
    static std::shared_ptr<const CFNKDressCondition> NotWorn(int32_t slot);
    static std::shared_ptr<const CFNKDressCondition> And(std::shared_ptr<const CFNKDressCondition> a,
                                                         std::shared_ptr<const CFNKDressCondition> b);
    static std::shared_ptr<const CFNKDressCondition> Or(std::shared_ptr<const CFNKDressCondition> a,
                                                        std::shared_ptr<const CFNKDressCondition> b);

    CFNKDressCondition(Op op, int32_t slot, std::shared_ptr<const CFNKDressCondition> a,
                       std::shared_ptr<const CFNKDressCondition> b);
    virtual ~CFNKDressCondition();

    /// Whether the condition holds for the outfit. A null item in the walk
    /// raises null_exception.
    virtual bool Evaluate(CFNKItemCollection& outfit) const;
    Op GetOp() const { return m_op; }
    int32_t GetSlot() const { return m_slot; }

private:
    Op m_op;
    int32_t m_slot;
    std::shared_ptr<const CFNKDressCondition> m_a;
    std::shared_ptr<const CFNKDressCondition> m_b;
};

using DressConditionPtr = std::shared_ptr<const CFNKDressCondition>;
