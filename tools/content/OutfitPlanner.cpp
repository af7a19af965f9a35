/*
 * Chooses repeatable outfits for calendar days and numbered Free Fennocks and checks them against
 * the collection's dressing rules. Day and Free derive a seed from their number and choose a
 * template. FromTemplate expands the template into clothing kinds and picks an item of each kind.
 * Dress then puts body, face and clothes on a fresh character built from item copies made in the
 * constructor, and keeps only those that stay worn. m_used records every outfit returned by Day
 * and Free together, so the results depend on the order of calls.
 */
#include "OutfitPlanner.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKDressRule.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemPart.h"

#include <algorithm>
#include <stdexcept>

namespace content {

namespace {

using namespace dress;

enum Template {
    kCasual, kSmart, kDress, kWinter, kAutumn, kPinafore, kKimonoDay, kYukataM, kSwimDay, kCostume, kAngel,
    kTemplateCount
};

// This is the splitmix64 finalizer: its xor-shifts and multiplications spread each input bit over
// the whole output.
uint64_t Mix64(uint64_t x)
{
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ULL;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebULL;
    x ^= x >> 31;
    return x;
}

uint64_t Next(uint64_t& seed)
{
    // Adds the golden-ratio constant before mixing, as in the splitmix64 step, so each call yields
    // a new value from the one 64-bit state.
    seed = Mix64(seed + 0x9e3779b97f4a7c15ULL);
    return seed;
}

// Chance(seed, 60) is true when the drawn value mod 100 falls in 0..59.
bool Chance(uint64_t& seed, int percent) { return static_cast<int>(Next(seed) % 100) < percent; }

template <typename T>
T OneOf(uint64_t& seed, std::initializer_list<T> options)
{
    // Every entry is equally likely, so a value listed more than once counts that many times.
    // kWinter fills three of the six entries in the winter list, so it is drawn half the time.
    return *(options.begin() + static_cast<ptrdiff_t>(Next(seed) % options.size()));
}

// The template of a day: fixed for some festival days, else drawn from
// the season's list.
int TemplateFor(int month, int day, uint64_t& seed)
{
    // Festival days return before any draw, so the seed is not advanced for them.
    if ((month == 1 && day <= 3) || (month == 3 && day == 3) || (month == 7 && day == 7))
        return kKimonoDay;
    if (month == 5 && day == 5)
        return kYukataM;
    if (month == 10 && day == 31)
        return kCostume;
    if (month == 12 && (day == 24 || day == 25))
        return kAngel;
    // Any other day has a 3 % chance of a costume before the season's list is used.
    if (Chance(seed, 3))
        return kCostume;
    switch (month) {
    case 12:
    case 1:
    case 2:
        return OneOf(seed, {kWinter, kWinter, kWinter, kSmart, kDress, kPinafore});
    case 3:
    case 4:
    case 5:
        return OneOf(seed, {kCasual, kDress, kPinafore, kSmart, kAutumn, kCasual});
    case 6:
        return OneOf(seed, {kCasual, kDress, kPinafore, kSmart});
    case 7:
    case 8:
        return OneOf(seed, {kSwimDay, kSwimDay, kCasual, kCasual, kKimonoDay, kYukataM, kDress});
    // Months 9 to 11, and any month outside 1..12, use the autumn list.
    default:
        return OneOf(seed, {kAutumn, kAutumn, kSmart, kPinafore, kCasual, kDress});
    }
}

} // namespace

OutfitPlanner::OutfitPlanner(const Wardrobe& wardrobe) : m_wardrobe(wardrobe)
{
    for (const auto& g : wardrobe.Items()) {
        auto item = std::make_unique<CFNKItem>();
        item->SetItemID(g.record.id);
        item->SetCategory(g.record.category);
        item->SetKind(g.record.kind);
        item->SetSlot(g.record.slot);
        item->SetOrderNumber(g.record.order);
        for (const auto& p : g.record.parts) {
            auto part = std::make_unique<CFNKItemPart>();
            part->SetKey(p.key);
            item->AddPart(std::move(part));
        }
        item->SelectPart(1);
        m_items.push_back(std::move(item));
    }
}

OutfitPlanner::~OutfitPlanner() = default;

CFNKItem* OutfitPlanner::Item(int32_t id)
{
    for (auto& i : m_items)
        if (i->GetItemID() == id)
            return i.get();
    // An id that is not in the wardrobe throws, so every id given to Dress must come from it.
    throw std::out_of_range("no item " + std::to_string(id));
}

std::vector<int32_t> OutfitPlanner::Dress(const std::vector<int32_t>& ids)
{
    // Each call builds a new character and outfit, so items from an earlier call never carry over.
    CFNKCharacter character;
    character.SetOutfit(std::make_unique<CFNKOutfit>());
    for (int32_t id : ids)
        character.PutOn(Item(id));
    std::vector<int32_t> worn;
    // Filtering the input keeps its order: ids refused or pushed off by a later item are dropped.
    for (int32_t id : ids)
        if (character.GetOutfit().Contains(id))
            worn.push_back(id);
    return worn;
}

int32_t OutfitPlanner::Pick(int kind, int month, uint64_t& seed) const
{
    const auto& all = m_wardrobe.OfKind(kind);
    // Returns 0, which FromTemplate skips, when the wardrobe has no item of this kind.
    if (all.empty())
        return 0;
    std::vector<int32_t> inMonth;
    for (int32_t id : all)
        if (m_wardrobe.Get(id).design.month == month)
            inMonth.push_back(id);
    // When items designed for this month exist, they are chosen 60 % of the time; otherwise any
    // item of the kind can be picked.
    const auto& from = (!inMonth.empty() && Chance(seed, 60)) ? inMonth : all;
    return from[Next(seed) % from.size()];
}

std::vector<int32_t> OutfitPlanner::FromTemplate(int templ, int month, uint64_t seed, int body, int face)
{
    std::vector<int> kinds;
    auto maybe = [&](int percent, int kind) {
        if (Chance(seed, percent))
            kinds.push_back(kind);
    };
    switch (templ) {
    case kCasual:
        // The order of the kinds is the order Dress puts them on, which decides what a later item
        // pushes off.
        kinds = {kTShirt, OneOf(seed, {kBottomA, kBottomAS, kBottomC, kBottomCS}), kShoes};
        maybe(40, kSocks);
        maybe(50, kHairF);
        maybe(30, kRHandF);
        maybe(25, kShoulderF);
        break;
    case kSmart:
        kinds = {kShirtInWt, kTie, OneOf(seed, {kBottomA, kBottomC, kBottomCS}), kSocks, kShoes};
        maybe(50, kVestInn);
        maybe(30, kGlasses);
        maybe(30, kOuterF);
        break;
    case kDress:
        kinds = {kOnePiece, kShoes, kHairF};
        maybe(40, kSocks);
        maybe(40, kOuterF);
        maybe(30, kLHandF);
        break;
    case kWinter:
        kinds = {OneOf(seed, {kShirtOutNt, kShirtIn, kTShirt}), OneOf(seed, {kBottomAS, kBottomCS}), kCoatF,
                 kMuffler, kShoesL};
        maybe(60, kGlovesF);
        maybe(50, kHairF);
        break;
    case kAutumn:
        kinds = {OneOf(seed, {kShirtOut, kShirtOutNt, kShirtIn}), OneOf(seed, {kBottomA, kBottomC, kBottomCS}),
                 OneOf(seed, {kVestOutF, kOuterF}), kShoes};
        maybe(40, kRuckF);
        maybe(30, kGlasses);
        maybe(40, kHairF);
        break;
    case kPinafore:
        kinds = {OneOf(seed, {kShirtIn, kTShirt, kShirtOutWt}), kOnePieceOutF, kSocks, kShoes};
        maybe(50, kHairF);
        maybe(30, kShoulderF);
        break;
    case kKimonoDay:
        kinds = {kKimono, kObi, kZori, kHairF};
        maybe(40, kRHandF);
        break;
    case kYukataM:
        kinds = {kKimonoM, kObiM};
        maybe(50, kLHandF);
        maybe(30, kGlasses);
        break;
    case kSwimDay:
        kinds = {kSwim, kHairF};
        maybe(50, kGlasses);
        maybe(50, kRHandF);
        break;
    case kCostume:
        // The costume goes on last: everything put on after it would push it off.
        maybe(50, kRHandF);
        maybe(30, kBack);
        kinds.push_back(kWhole);
        break;
    default:  // kAngel
        kinds = {kBack, kOnePiece, kShoes, kHairF};
        break;
    }
    // Body and face come first. Their indexes wrap around the number of bodies and faces in the
    // wardrobe.
    std::vector<int32_t> ids{m_wardrobe.OfKind(kBody)[static_cast<size_t>(body) % m_wardrobe.OfKind(kBody).size()],
                             m_wardrobe.OfKind(kFace)[static_cast<size_t>(face) % m_wardrobe.OfKind(kFace).size()]};
    for (int kind : kinds)
        if (int32_t id = Pick(kind, month, seed))
            ids.push_back(id);
    return Dress(ids);
}

std::vector<int32_t> OutfitPlanner::Day(int date)
{
    const int month = date / 100 % 100;
    const int day = date % 100;
    for (uint64_t attempt = 0;; ++attempt) {
        // Date 20240214 on attempt 0 seeds from 20240214 * 1000003; each retry only adds the
        // attempt number.
        uint64_t seed = Mix64(static_cast<uint64_t>(date) * 1000003ULL + attempt);
        const int templ = TemplateFor(month, day, seed);
        const int body = static_cast<int>(Next(seed) % 5);
        const int face = static_cast<int>(Next(seed) % 6);
        auto ids = FromTemplate(templ, month, seed, body, face);
        // Sorting makes the same items in another order count as the same outfit.
        auto key = ids;
        std::sort(key.begin(), key.end());
        // After more than 1000 repeats, the latest outfit is returned even though it has been used
        // before, which ends the loop.
        if (m_used.insert(key).second || attempt > 1000)
            return ids;
    }
}

std::vector<int32_t> OutfitPlanner::Free(int n)
{
    static constexpr int kFreeTemplates[] = {kCostume, kAngel, kKimonoDay, kSwimDay, kCostume, kDress};
    // The templates repeat every six numbers, so n = 0 and n = 4 both get costumes.
    const int templ = kFreeTemplates[static_cast<size_t>(n) % std::size(kFreeTemplates)];
    for (uint64_t attempt = 0;; ++attempt) {
        uint64_t seed = Mix64(0xF4EE0000ULL + static_cast<uint64_t>(n) * 7919 + attempt);
        // The month is (n * 5) % 12 + 1, so n = 2 uses month 11; the body index is n and the face
        // index is n + 3.
        auto ids = FromTemplate(templ, (n * 5) % 12 + 1, seed, n, n + 3);
        auto key = ids;
        std::sort(key.begin(), key.end());
        if (m_used.insert(key).second || attempt > 1000)
            return ids;
    }
}

} // namespace content
