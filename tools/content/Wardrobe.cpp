/*
 * Builds every generated item: one per body, one per face, and for each clothing kind one per
 * shape variant and colour. The constructor picks a month for each design with DesignMonth and
 * colours it with MakeDesign, then hands it to Add. Add gives the item an ID, paints each part key
 * the kind's rules can select, and shares one image between parts whose movies are byte-identical.
 * It then puts the thumbnail image first. IDs depend on how many items of the kind were added
 * before, so generation order fixes every ID and image number. m_index maps an ID to its position
 * in m_items, m_byKind lists IDs per kind, and m_nextOrder counts closet order per category.
 */
#include "Wardrobe.h"

#include "ClothesPainter.h"
#include "FigurePainter.h"
#include "collection/CFNKDressRule.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace content {

namespace {

using namespace dress;

// The colours of a kind's items: months spread so that every month colour
// turns up across the wardrobe and neighbouring kinds differ.
int DesignMonth(int kind, int variant, int colour)
{
    // Integer division makes kinds in the same block of ten share the first term, and the result
    // always lies in 1..12. For example, kind 50, variant 1, colour 2 gives (35 + 5 + 8) % 12 + 1
    // = 1.
    return (kind / 10 * 7 + variant * 5 + colour * 4) % 12 + 1;
}

// The number of colourways made for each shape variant. A kind yields
// ClothesPainter::VariantCount(kind) times this many items.
int ColoursPerVariant(int kind)
{
    switch (kind) {
    case kObiM:
    case kKimono:
    case kKimonoM:
        return 4;
    case kWhole:
    case kBack:
    case kTie:
    case kZori:
        return 2;
    default:
        return 3;
    }
}

// Large garments wear a pastel of the month colour with the full colour as
// trim; small accessories wear the full colour.
Design MakeDesign(int kind, int variant, int month)
{
    Design d;
    d.kind = kind;
    d.variant = variant;
    d.month = month;
    const Rgba c = MonthColour(month);
    switch (kind) {
    case kGlasses:
    case kShoes:
    case kShoesL:
    case kRHandF:
    case kLHandF:
    case kTie:
    case kObi:
    case kObiM:
    case kGlovesF:
    case kShoulderF:
    case kRuckF:
    case kZori:
    case kMuffler:
        d.main = c;
        // Month 1 gets a fixed accent colour instead of a lightened copy of its main colour.
        d.accent = month == 1 ? Rgba{237, 21, 21, 255} : Lighter(c, 0.7);
        break;
    case kBottomA:
    case kBottomAS:
        // Denim and chino tones with the month as stitching.
        d.main = variant == 0 ? Rgba{92, 122, 176, 255} : Mix(c, Rgba{120, 110, 100, 255}, 0.35);
        d.accent = variant == 0 ? Rgba{240, 200, 120, 255} : Lighter(c, 0.6);
        break;
    case kShirtInWt:
    case kShirtOutWt:
        d.main = Mix(c, kWhite, 0.75);
        d.accent = c;
        break;
    default:
        d.main = Pastel(c);
        // Months 6 and 11 take a darkened accent. Every other month takes a lightened one.
        d.accent = (month == 6 || month == 11) ? Darker(c, 0.3) : Lighter(c, 0.55);
        // Feathered wings: nearly white, a breath of the month colour so
        // they stand out on white.
        if (kind == kBack && variant == 0)
            d.main = Lighter(c, 0.82), d.accent = Darker(Lighter(c, 0.3), 0.1);
        break;
    }
    return d;
}

// The back layer comes before the front so the front is drawn over it. Empty sketches are skipped,
// so a drawing with neither layer gives an empty list.
std::vector<Layer> Layers(const PartDrawing& p)
{
    std::vector<Layer> layers;
    if (!p.back.sketch.Empty())
        layers.push_back(p.back);
    if (!p.front.sketch.Empty())
        layers.push_back(p.front);
    return layers;
}

} // namespace

std::vector<int> Wardrobe::ClothingKinds()
{
    std::vector<int> kinds;
    for (const auto& rule : CFNKDressRule::Table()) {
        // Rows keyed below 30 are left out, as are the body and face rows, which the constructor
        // generates on their own.
        if (rule.key < 30 || rule.key == kBody || rule.key == kFace)
            continue;
        kinds.push_back(rule.key);
    }
    // Sorting makes the generation order, and with it every ID, independent of the order of the
    // rule table.
    std::sort(kinds.begin(), kinds.end());
    return kinds;
}

std::vector<int32_t> Wardrobe::PartKeys(int kind)
{
    // Seeding with 1 keeps part 1 in every item even when no rule selects it. The set drops
    // duplicate keys from groups and the kind's own rules and returns them in ascending order.
    std::set<int32_t> keys{1};
    const CFNKDressRule& rule = CFNKDressRule::Lookup(kind);
    for (int32_t g : rule.includedGroups)
        for (const auto& [key, condition] : CFNKDressRule::Lookup(g).selection)
            keys.insert(key);
    for (const auto& [key, condition] : rule.selection)
        keys.insert(key);
    return {keys.begin(), keys.end()};
}

int32_t Wardrobe::Category(int kind)
{
    switch (kind) {
    case kBody:
        return 9;
    case kTShirt:
    case kShirtInWt:
    case kShirtIn:
    case kShirtOutWt:
    case kShirtOut:
    case kShirtOutNt:
    case kVestInn:
    case kTie:
        return 0;
    case kOnePiece:
    case kBottomA:
    case kBottomAS:
    case kBottomC:
    case kBottomCS:
        return 1;
    case kCoatF:
    case kOuterF:
    case kVestOutF:
    case kOnePieceOutF:
        return 2;
    case kKimono:
    case kKimonoM:
    case kObi:
    case kObiM:
    case kZori:
        return 3;
    case kShoes:
    case kShoesL:
    case kSocks:
        return 4;
    case kHairF:
    case kGlasses:
    case kMuffler:
    case kFace:
        return 5;
    case kRuckF:
    case kShoulderF:
    case kGlovesF:
    case kRHandF:
    case kLHandF:
        return 6;
    default:
        return 7;  // swimsuits, costumes, things on the back
    }
}

Wardrobe::Wardrobe()
{
    for (int n = 0; n < FigurePainter::BodyCount(); ++n) {
        Design d;
        d.kind = kBody;
        d.variant = n;
        d.main = FigurePainter::Fur(n);
        Add(d, std::string(FigurePainter::FurName(n)) + " Fennock", 9, true);
    }
    for (int n = 0; n < FigurePainter::FaceCount(); ++n) {
        // Face n takes month 2n + 1, so faces 0, 1 and 2 use months 1, 3 and 5.
        Design d = MakeDesign(kFace, n, n * 2 + 1);
        // Replaces the accent MakeDesign chose with the full month colour.
        d.accent = MonthColour(n * 2 + 1);
        Add(d, std::string(FigurePainter::FaceName(n)) + " face", Category(kFace), false);
    }
    for (int kind : ClothingKinds())
        for (int v = 0; v < ClothesPainter::VariantCount(kind); ++v)
            for (int c = 0; c < ColoursPerVariant(kind); ++c) {
                // Each (kind, variant, colour) triple becomes exactly one item, named after its
                // variant and month.
                const int month = DesignMonth(kind, v, c);
                Add(MakeDesign(kind, v, month),
                    std::string(ClothesPainter::VariantName(kind, v)) + " (month " + std::to_string(month) + ")",
                    Category(kind), false);
            }
}

void Wardrobe::Add(const Design& design, const std::string& name, int32_t category, bool isBody)
{
    auto& ofKind = m_byKind[design.kind];
    // The n-th item of a kind gets kind × 100 + n; the third item of kind 45 is 4503. IDs stay
    // distinct only while a kind has at most 99 items.
    const int32_t id = design.kind * 100 + static_cast<int32_t>(ofKind.size()) + 1;
    GeneratedItem item;
    item.design = design;
    item.name = name;
    auto& r = item.record;
    r.id = id;
    r.category = category;
    // Order counts from 1 within each category, across all kinds in generation order.
    r.order = ++m_nextOrder[category];
    r.kind = design.kind;
    r.slot = design.kind;
    r.extra = 0;

    // Parts that draw the same movie share one image.
    std::map<std::vector<uint8_t>, int32_t> known;
    // Part images count up from id × 100 + 1, e.g. 450301 for item 4503. The base image takes id ×
    // 100 itself.
    int32_t next = id * 100 + 1;
    // Sharing is keyed on the movie bytes and only within this item, since known is local to one
    // call.
    auto imageFor = [&](std::vector<uint8_t> movie) {
        auto it = known.find(movie);
        if (it != known.end())
            return it->second;
        const int32_t number = next++;
        known.emplace(movie, number);
        item.images.push_back({number, std::move(movie)});
        return number;
    };

    PartDrawing basePicture;
    for (int32_t key : PartKeys(design.kind)) {
        const PartDrawing p = isBody ? FigurePainter::Body(design.variant, key)
                              : design.kind == kFace ? FigurePainter::Face(design, key)
                                                     : ClothesPainter::Paint(design, key);
        // The thumbnail uses the painted part 1 for bodies and faces, and ClothesPainter::Showcase
        // for clothing.
        if (key == 1)
            basePicture = isBody || design.kind == kFace ? p : ClothesPainter::Showcase(design);
        fnk::package::PartRecord part;
        part.key = key;
        // Every blank part of an item maps to the same image number through imageFor.
        if (p.blank) {
            part.mainImage = imageFor(ItemMovie::Blank());
        } else {
            part.mainImage = imageFor(ItemMovie::Figure({p.front}));
            if (!p.back.sketch.Empty())
                part.extraImages.push_back(imageFor(ItemMovie::Figure({p.back})));
        }
        r.parts.push_back(std::move(part));
    }
    // The base image: part 1, front and back together, framed for the thumbnail.
    const int32_t base = id * 100;
    // Inserted at the front so each item's image list starts with its thumbnail.
    item.images.insert(item.images.begin(), {base, ItemMovie::Thumbnail(Layers(basePicture))});
    r.baseImage = base;

    // Read before the push, so the size equals the new item's position in m_items.
    m_index[id] = m_items.size();
    ofKind.push_back(id);
    m_items.push_back(std::move(item));
}

const GeneratedItem& Wardrobe::Get(int32_t id) const
{
    auto it = m_index.find(id);
    if (it == m_index.end())
        throw std::out_of_range("no generated item " + std::to_string(id));
    return m_items[it->second];
}

const std::vector<int32_t>& Wardrobe::OfKind(int kind) const
{
    // A function-local static, so the reference returned for an unknown kind stays valid for the
    // whole run.
    static const std::vector<int32_t> none;
    auto it = m_byKind.find(kind);
    return it == m_byKind.end() ? none : it->second;
}

} // namespace content
