/*
 * Builds the constant dressing-rule table once and answers lookups by kind. BuildTable composes
 * condition objects into rows, and the same objects are shared by several rows. Each row holds a
 * wear condition, included groups, removed slots and part selections. Table keeps the result in a
 * function-local static, and Find and Lookup search it linearly by key.
 */
#include "collection/CFNKDressRule.h"

#include <initializer_list>
#include <stdexcept>
#include <string>

using namespace dress;

namespace {

using C = CFNKDressCondition;

DressConditionPtr W(int32_t slot) { return C::Worn(slot); }
DressConditionPtr N(int32_t slot) { return C::NotWorn(slot); }

// Folds left into nested And nodes: All({a, b, c}) becomes And(And(a, b), c). A single condition
// is returned as is, and an empty list gives null, which CanWear and And/Or treat as true.
DressConditionPtr All(std::initializer_list<DressConditionPtr> conditions)
{
    DressConditionPtr result;
    for (const auto& c : conditions)
        result = result ? C::And(result, c) : c;
    return result;
}

// Folds into an Or chain of Worn leaves, so AnyWorn({kVestOutF, kVestInn}) is Or(Worn(285),
// Worn(275)).
DressConditionPtr AnyWorn(std::initializer_list<int32_t> slots)
{
    DressConditionPtr result;
    for (int32_t s : slots)
        result = result ? C::Or(result, W(s)) : W(s);
    return result;
}

// Folds into an And chain of NotWorn leaves, which is true only when none of the slots is
// occupied.
DressConditionPtr NoneWorn(std::initializer_list<int32_t> slots)
{
    DressConditionPtr result;
    for (int32_t s : slots)
        result = result ? C::And(result, N(s)) : N(s);
    return result;
}

std::vector<CFNKDressRule> BuildTable()
{
    // Abbreviations of the conditions the selection lists share.
    const auto coat = AnyWorn({kCoatF, kOuterF, kOnePieceOutF});       // C
    const auto noCoat = NoneWorn({kCoatF, kOuterF, kOnePieceOutF});    // not C
    const auto vest = AnyWorn({kVestOutF, kVestInn});                  // V
    const auto noVest = NoneWorn({kVestOutF, kVestInn});               // not V
    const auto bottomA = AnyWorn({kBottomA, kBottomAS});               // BA
    const auto bottomC = AnyWorn({kBottomC, kBottomCS});               // BC
    const auto noBottom = NoneWorn({kBottomA, kBottomAS, kBottomC, kBottomCS});   // B0
    const auto shirtIn = AnyWorn({kShirtIn, kShirtInWt});              // SI
    const auto noShirtIn = NoneWorn({kShirtIn, kShirtInWt});
    const auto shirtOut = AnyWorn({kShirtOut, kShirtOutWt});           // SO
    const auto noShirt = NoneWorn({kShirtOut, kShirtOutWt, kShirtIn, kShirtInWt});   // S0

    // These are the group lists for includedGroups. The group rows below carry the shared effects:
    // kGroupNoWhole removes kWhole, kGroupWestern removes the kimono items and zori, kGroupKimono
    // removes western clothing, and kGroupWholePart selects part 0 when kWhole is worn.
    const std::vector<int32_t> common{kGroupWholePart, kGroupNoWhole};
    const std::vector<int32_t> western{kGroupWholePart, kGroupNoWhole, kGroupWestern};
    const std::vector<int32_t> kimonoGroups{kGroupWholePart, kGroupNoWhole, kGroupKimono};

    using Sel = std::vector<std::pair<int32_t, DressConditionPtr>>;
    const Sel shirtOutSel{{1, All({noCoat, noVest})}, {2, coat}, {3, All({vest, noCoat})}};
    // Nine cases: coat or no coat (and, without a coat, vest or no vest), crossed with bottom A,
    // bottom C or none. For example, kCoatF with kBottomC worn and no A-type bottom satisfies only
    // entry 10.
    const Sel shirtInSel{
        {6, All({noCoat, noVest, bottomA})}, {7, All({noCoat, noVest, bottomC})},
        {8, All({noCoat, noVest, noBottom})}, {9, All({coat, bottomA})},
        {10, All({coat, bottomC})},          {11, All({coat, noBottom})},
        {12, All({noCoat, vest, bottomA})},  {13, All({noCoat, vest, bottomC})},
        {14, All({noCoat, vest, noBottom})},
    };
    // Bottoms show part 1 without a front coat and part 2 under one.
    const Sel bottomSel{{1, N(kCoatF)}, {2, W(kCoatF)}};

    std::vector<CFNKDressRule> t;
    // Appends one row. Rows keep this order in the table and every key appears once, so the first
    // match Find returns is the only one.
    auto row = [&t](int32_t key, DressConditionPtr wear, std::vector<int32_t> groups, std::vector<int32_t> removes,
                    Sel selection) {
        t.push_back(CFNKDressRule{key, std::move(wear), std::move(groups), std::move(removes), std::move(selection)});
    };

    row(kGroupWholePart, nullptr, {}, {}, {{0, W(kWhole)}});
    row(kGroupNoWhole, nullptr, {}, {kWhole}, {});
    row(kGroupKimono, nullptr, {},
        {kCoatF, kOuterF, kVestOutF, kVestInn, kTie, kOnePiece, kOnePieceOutF, kShirtOutNt, kShirtOut, kShirtOutWt,
         kShirtIn, kShirtInWt, kTShirt, kBottomC, kBottomA, kBottomCS, kBottomAS, kShoesL, kSocks},
        {});
    row(kGroupWestern, nullptr, {}, {kKimono, kKimonoM, kZori}, {});
    // Accessories that only include the common groups and remove nothing.
    for (int32_t key : {kGlasses, kMuffler, kHairF, kShoulderF, kRuckF})
        row(key, nullptr, common, {}, {});
    row(kGlovesF, nullptr, common, {kLHandF, kLHandB, kRHandF, kRHandB}, {});
    row(kLHandF, nullptr, common, {kGlovesF}, {});
    row(kRHandF, nullptr, common, {kGlovesF}, {});
    row(kObi, W(kKimono), common, {}, {{0, N(kKimono)}});
    row(kObiM, W(kKimonoM), common, {}, {{0, N(kKimonoM)}});
    row(kKimono, nullptr, kimonoGroups, {kKimonoM, kObiM, kTie, kShoes}, {});
    row(kKimonoM, nullptr, kimonoGroups, {kKimono, kObi, kTie, kZori}, {});
    row(kWhole, nullptr, {}, {}, {});
    row(kCoatF, nullptr, western, {kOuterF, kOuterB, kVestOutF, kVestOutB, kOnePieceOutF, kOnePieceOutB}, {});
    row(kOuterF, nullptr, western, {kCoatF, kCoatB, kVestOutF, kVestOutB, kOnePieceOutF, kOnePieceOutB}, {});
    row(kVestOutF, nullptr, western, {kVestInn, kCoatF, kOuterF, kOnePieceOutF, kOnePieceOutB}, {});
    row(kOnePieceOutF, nullptr, western,
        {kCoatF, kCoatB, kOuterF, kOuterB, kVestOutF, kVestOutB, kBottomA, kBottomAS, kBottomC, kBottomCS, kOnePiece},
        {});
    row(kVestInn, nullptr, western, {kVestOutF}, {{1, noCoat}, {2, coat}});
    // A tie may be worn only over the kShirtOutWt or kShirtInWt shirt; part 0 is chosen when
    // neither is worn.
    row(kTie, AnyWorn({kShirtOutWt, kShirtInWt}), western, {}, {{0, NoneWorn({kShirtOutWt, kShirtInWt})}});
    row(kOnePiece, nullptr, western,
        {kTShirt, kShirtIn, kShirtInWt, kShirtOut, kShirtOutWt, kShirtOutNt, kBottomA, kBottomAS, kBottomC, kBottomCS,
         kOnePieceOutF, kTie},
        {{1, All({N(kCoatF), N(kOuterF), noVest})},
         {2, W(kOuterF)},
         {3, All({vest, N(kCoatF), N(kOuterF)})},
         {4, W(kCoatF)}});
    row(kShirtOutNt, nullptr, western, {kShirtIn, kShirtInWt, kShirtOut, kShirtOutWt, kTShirt, kOnePiece, kTie},
        shirtOutSel);
    row(kShirtOut, nullptr, western, {kShirtInWt, kShirtIn, kShirtOutWt, kOnePiece, kShirtOutNt, kTie}, shirtOutSel);
    row(kShirtOutWt, nullptr, western, {kShirtInWt, kShirtIn, kShirtOut, kShirtOutNt, kOnePiece}, shirtOutSel);
    row(kShirtIn, nullptr, western, {kShirtOutWt, kShirtOut, kShirtInWt, kShirtOutNt, kOnePiece, kTie}, shirtInSel);
    row(kShirtInWt, nullptr, western, {kShirtOutWt, kShirtOut, kShirtIn, kShirtOutNt, kOnePiece}, shirtInSel);
    // T-shirt parts: 1 when worn alone, 2 with an outer shirt or coat and no inner shirt, 3 with
    // an inner shirt, 4 under a vest with no shirt or coat.
    row(kTShirt, nullptr, western, {kShirtOutNt, kOnePiece},
        {{1, All({noShirt, noCoat, noVest})},
         {2, All({noShirtIn, C::Or(shirtOut, coat)})},
         {3, shirtIn},
         {4, All({vest, noShirt, noCoat})}});
    row(kBottomC, nullptr, western, {kBottomA, kBottomCS, kBottomAS, kShoesL, kOnePiece, kOnePieceOutF}, bottomSel);
    row(kBottomA, nullptr, western, {kBottomC, kBottomCS, kBottomAS, kShoesL, kOnePiece, kOnePieceOutF}, bottomSel);
    row(kBottomCS, nullptr, western, {kBottomC, kBottomA, kBottomAS, kOnePiece, kOnePieceOutF}, bottomSel);
    row(kBottomAS, nullptr, western, {kBottomC, kBottomA, kBottomCS, kOnePiece, kOnePieceOutF}, bottomSel);
    // Zori require kKimono; part 0 applies when neither kimono is worn.
    row(kZori, W(kKimono), common, {}, {{0, NoneWorn({kKimono, kKimonoM})}});
    row(kShoes, nullptr, western, {kShoesL}, {});
    row(kShoesL, nullptr, western, {kShoes, kBottomA, kBottomC}, {});
    row(kSocks, nullptr, western, {}, {});
    row(kSwim, nullptr, western,
        {kCoatF, kOuterF, kOnePieceOutF, kVestOutF, kVestInn, kOnePiece, kTie, kShirtOutNt, kShirtOut, kShirtOutWt,
         kShirtIn, kShirtInWt, kTShirt, kBottomC, kBottomCS, kBottomA, kBottomAS},
        {});
    row(kFace, nullptr, common, {}, {});
    // The body has no wear condition and removes nothing. Its part follows swimwear and kimono: 1
    // for neither, 2 for swimwear without kimono, 3 with a kimono.
    row(kBody, nullptr, {}, {},
        {{1, NoneWorn({kSwim, kKimono})}, {2, All({W(kSwim), N(kKimono)})}, {3, W(kKimono)}});
    row(kBack, nullptr, {}, {}, {});
    return t;
}

} // namespace

bool CFNKDressRule::CanWear(CFNKItemCollection& outfit) const
{
    return !wearCondition || wearCondition->Evaluate(outfit);
}

const std::vector<CFNKDressRule>& CFNKDressRule::Table()
{
    // Built on first call. C++ makes this static initialization thread-safe, and the vector lives
    // until exit, so pointers returned by Find stay valid.
    static const std::vector<CFNKDressRule> table = BuildTable();
    return table;
}

const CFNKDressRule* CFNKDressRule::Find(int32_t kind)
{
    // A linear search over the 42 rows; back-slot kinds such as kCoatB have no row and give null.
    for (const auto& rule : Table())
        if (rule.key == kind)
            return &rule;
    return nullptr;
}

const CFNKDressRule& CFNKDressRule::Lookup(int32_t kind)
{
    if (const CFNKDressRule* rule = Find(kind))
        return *rule;
    throw std::runtime_error("no dressing rule for item kind " + std::to_string(kind));
}
