#pragma once
// Every item of the default content: the Fennock bodies, their faces and
// clothing for every kind of the dressing table, each with its item record
// and its movies. Items are generated from designs (shape variant x colour)
// through one drawing path per kind, so the same inputs always give the
// same bytes.
//
// Item IDs are kind x 100 + n, so an item's kind can be read off its ID;
// image numbers are ID x 100 + k (k = 0 the thumbnail's base image), so
// they are unique across all packages.

#include "Design.h"
#include "collection/PackageFormat.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace content {

struct GeneratedImage {
    int32_t number = 0;
    std::vector<uint8_t> movie;
};

struct GeneratedItem {
    fnk::package::ItemRecord record;
    std::vector<GeneratedImage> images;
    Design design;
    std::string name;   ///< for the contact sheet and logs
};

/// The image kind written into every image entry: an SWF movie.
inline constexpr int32_t kMovieImageKind = 1;

class Wardrobe {
public:
    /// Generates every item.
    Wardrobe();

    const std::vector<GeneratedItem>& Items() const { return m_items; }
    const GeneratedItem& Get(int32_t id) const;
    /// IDs of the items of a kind, in generation order.
    const std::vector<int32_t>& OfKind(int kind) const;
    /// Every clothing kind (the dressing table's non-group rows but body and face).
    static std::vector<int> ClothingKinds();
    /// The part keys a kind's selection rules can pick, part 1 included.
    static std::vector<int32_t> PartKeys(int kind);
    /// The closet category (0..7) of a kind; 9 for the body.
    static int32_t Category(int kind);

private:
    void Add(const Design& design, const std::string& name, int32_t category, bool isBody);

    std::vector<GeneratedItem> m_items;
    std::map<int32_t, size_t> m_index;
    std::map<int, std::vector<int32_t>> m_byKind;
    std::map<int32_t, int32_t> m_nextOrder;
};

} // namespace content
