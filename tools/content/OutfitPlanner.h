#pragma once
// Chooses the outfit of every day: a Fennock body, a face and clothes that
// suit the season (coats in winter, swimsuits and festival kimonos in
// summer, a costume at Halloween), in colours of the day's month where the
// wardrobe has them. Every outfit is checked against the dressing rules by
// putting its items on one by one: an item the rules would refuse or push
// off is left out, so the package's outfit is exactly what the closet would
// build. No two days share an outfit.

#include "Wardrobe.h"

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class CFNKItem;

namespace content {

class OutfitPlanner {
public:
    explicit OutfitPlanner(const Wardrobe& wardrobe);
    ~OutfitPlanner();

    /// The item IDs of the day's outfit (yyyymmdd), body first.
    std::vector<int32_t> Day(int date);
    /// A Free Fennock's outfit (n = 0, 1, ...).
    std::vector<int32_t> Free(int n);

    /// Puts the items on in order following the dressing rules and returns
    /// those that stay worn, in the given order.
    std::vector<int32_t> Dress(const std::vector<int32_t>& ids);

private:
    CFNKItem* Item(int32_t id);
    std::vector<int32_t> FromTemplate(int templ, int month, uint64_t seed, int body, int face);
    int32_t Pick(int kind, int month, uint64_t& seed) const;

    const Wardrobe& m_wardrobe;
    std::vector<std::unique_ptr<CFNKItem>> m_items;
    std::set<std::vector<int32_t>> m_used;
};

} // namespace content
