#pragma once
// The items of one closet category, walked in ascending order number.

#include "collection/CFNKOutfit.h"

class CFNKCategory : public CFNKOutfit {
public:
    CFNKCategory() : CFNKOutfit(true) {}
    ~CFNKCategory() override;
};
