#pragma once
// The dressing rules: one constant row per item kind (and four groups
// other rows include), saying when the item may be worn, what it pushes
// off and which of its parts is shown.

#include "collection/CFNKDressCondition.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace dress {

/// Kind and slot numbers (they share one numbering).
enum Kind : int32_t {
    kGroupWholePart = 10, kGroupNoWhole = 11, kGroupKimono = 12, kGroupWestern = 13,
    kBack = 30, kShoulderB = 40, kRHandB = 50, kLHandB = 60, kRuckB = 70, kHairB = 80,
    kCoatB = 85, kOuterB = 90, kVestOutB = 93, kOnePieceOutB = 97, kBody = 100, kFace = 110,
    kSwim = 120, kSocks = 130, kShoesL = 140, kShoes = 150, kZori = 160, kBottomAS = 170,
    kBottomCS = 180, kBottomA = 190, kBottomC = 200, kGlovesB = 205, kTShirt = 210,
    kShirtInWt = 220, kShirtIn = 230, kShirtOutWt = 240, kShirtOut = 250, kShirtOutNt = 260,
    kOnePiece = 265, kTie = 270, kVestInn = 275, kOnePieceOutF = 280, kVestOutF = 285,
    kOuterF = 290, kCoatF = 295, kWhole = 300, kKimonoM = 305, kKimono = 310, kObiM = 315,
    kObi = 320, kRHandF = 330, kLHandF = 340, kGlovesF = 350, kRuckF = 360, kShoulderF = 370,
    kHairF = 380, kMuffler = 390, kGlasses = 400,
};

} // namespace dress

class CFNKDressRule {
public:
    int32_t key = 0;
    DressConditionPtr wearCondition;                          ///< null: always
    std::vector<int32_t> includedGroups;
    std::vector<int32_t> removes;                             ///< slots cleared when put on
    std::vector<std::pair<int32_t, DressConditionPtr>> selection;  ///< part key, condition

    /// Whether the item may be put on (no condition: always).
    bool CanWear(CFNKItemCollection& outfit) const;

    /// The whole table (42 rows).
    static const std::vector<CFNKDressRule>& Table();
    /// The row of a kind, or null.
    static const CFNKDressRule* Find(int32_t kind);
    /// The row of a kind; std::runtime_error when there is none.
    static const CFNKDressRule& Lookup(int32_t kind);
};
