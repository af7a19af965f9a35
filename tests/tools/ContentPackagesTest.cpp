// The packages of the default content read back through the program's own
// package reader, cover the whole calendar period with a different outfit
// every day, and hold an item for every kind of the dressing table with
// every part its rules can show.

#include "ContentTestSupport.h"
#include "TempDir.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKDressRule.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCollection.h"
#include "collection/CFNKItemPart.h"
#include "collection/MovieComposer.h"
#include "collection/CFNKOutfit.h"
#include "collection/CFNKPackage.h"

#include <iconv.h>

#include <map>
#include <set>

using namespace content_test;
namespace pkg = fnk::package;

namespace {

// Header texts are CP932 bytes; this is the check that they really are.
bool IsCp932Text(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = bytes;
    std::string out(in.size() * 3 + 8, '\0');
    char* src = in.data();
    char* dst = out.data();
    size_t left = in.size(), room = out.size();
    const size_t rc = iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    return rc != static_cast<size_t>(-1) && left == 0;
}

std::set<int32_t> CategoriesOf(CFNKItemCollection& items)
{
    std::set<int32_t> categories;
    for (CFNKItem* item : items.GetItems())
        categories.insert(item->GetCategory());
    return categories;
}

} // namespace

// Every day is read and composed in memory (writing ~400 packages' item
// folders takes long); the program's file-based reader takes the sampled
// days in ComposedDaysTest and the other packages below.
TEST(ContentPackages, EveryDailyPackageReadsBackAndComposesWithItsOwnOutfit)
{
    ASSERT_TRUE(ContentPresent());
    const auto days = DaysBetween(20020201, 20030331);
    const auto packages = LoadAll(PackagesIn(ContentDir() / "content" / "daily"));
    ASSERT_EQ(packages.size(), days.size());

    std::set<std::vector<int32_t>> outfits;
    for (size_t i = 0; i < packages.size(); ++i) {
        const auto& p = *packages[i];
        SCOPED_TRACE(p.path.string());
        const pkg::PackageContents& c = p.contents;
        char id[16];
        std::snprintf(id, sizeof id, "%08d", days[i]);
        EXPECT_EQ(p.path.stem().string(), id);
        EXPECT_EQ(pkg::PackageParser::Classify(p.bytes), pkg::kTypeCharacter);
        EXPECT_EQ(c.type, pkg::kTypeCharacter);
        EXPECT_EQ(c.id, id);
        EXPECT_EQ(c.headerVersion, "01");
        EXPECT_FALSE(c.headerText.empty());
        EXPECT_TRUE(IsCp932Text(c.headerText));
        // The package carries its whole character.
        EXPECT_TRUE(c.referencedIds.empty());

        std::map<int32_t, std::span<const uint8_t>> images;
        for (const auto& image : c.images)
            EXPECT_TRUE(images.emplace(image.number, image.data).second) << "image " << image.number << " twice";
        // The character the closet builds from it: items with their parts,
        // parts chosen by the dressing rules.
        std::vector<std::unique_ptr<CFNKItem>> owned;
        auto outfit = std::make_unique<CFNKOutfit>();
        int bodies = 0, faces = 0;
        for (const auto& r : c.records) {
            bodies += r.category == 9;
            faces += r.kind == dress::kFace;
            auto item = std::make_unique<CFNKItem>();
            item->SetItemID(r.id);
            item->SetCategory(r.category);
            item->SetKind(r.kind);
            item->SetSlot(r.slot);
            for (const auto& part : r.parts) {
                auto made = std::make_unique<CFNKItemPart>();
                made->SetKey(part.key);
                item->AddPart(std::move(made));
            }
            outfit->AddItem(item.get());
            owned.push_back(std::move(item));
        }
        EXPECT_EQ(bodies, 1);
        EXPECT_EQ(faces, 1);
        EXPECT_GE(c.records.size(), 3u) << "a day's Fennock wears clothes";
        CFNKCharacter character;
        character.SetOutfit(std::move(outfit));

        std::span<const uint8_t> body;
        std::vector<std::span<const uint8_t>> layers;
        for (CFNKItem* item : character.GetOutfit().GetItems()) {
            ASSERT_NE(item->GetSelectedPart(), nullptr) << "item " << item->GetItemID() << " shows no part";
            const int32_t key = item->GetSelectedPart()->GetKey();
            const auto& r = *std::find_if(c.records.begin(), c.records.end(),
                                          [&](const auto& x) { return x.id == item->GetItemID(); });
            const auto& part = *std::find_if(r.parts.begin(), r.parts.end(), [&](const auto& x) { return x.key == key; });
            std::vector<int32_t> shown{part.mainImage};
            shown.insert(shown.end(), part.extraImages.begin(), part.extraImages.end());
            for (int32_t number : shown) {
                ASSERT_TRUE(images.count(number)) << "item " << r.id << " image " << number << " is not carried";
                (r.category == 9 ? body : layers.emplace_back()) = images[number];
            }
        }
        std::vector<uint8_t> composed;
        ASSERT_NO_THROW(composed = fnk::MovieComposer::ComposeCharacterPicture(body, layers));
        fnk::SwfMovie movie;
        ASSERT_NO_THROW(fnk::MovieComposer::ReadMovie(composed, movie));
        EXPECT_EQ(movie.header.frame.xMax - movie.header.frame.xMin, 186 * 20);
        EXPECT_EQ(movie.header.frame.yMax - movie.header.frame.yMin, 330 * 20);

        auto ids = character.GetOutfit().ItemIds();
        std::sort(ids.begin(), ids.end());
        EXPECT_TRUE(outfits.insert(ids).second) << "outfit repeats an earlier day's";
    }
}

TEST(ContentPackages, FreeAndItemPackagesAndTheStarterWardrobeReadBack)
{
    ASSERT_TRUE(ContentPresent());
    TempDir temp;
    ItemsFolderScope scope(temp.Path());

    const auto free = PackagesIn(ContentDir() / "content" / "free");
    ASSERT_FALSE(free.empty());
    for (const auto& file : free) {
        SCOPED_TRACE(file.string());
        CFNKPackage package;
        ASSERT_NO_THROW(package.Read(file.string()));
        EXPECT_EQ(package.GetType(), pkg::kTypeFree);
        EXPECT_EQ(package.GetPackageID(), pkg::kFreeId);
        EXPECT_TRUE(IsCp932Text(package.GetHeaderText()));
        CFNKCharacter character;
        package.MakeCharacter(character);
        EXPECT_EQ(CategoriesOf(character.GetOutfit()).count(9), 1u);
    }

    auto itemPackages = PackagesIn(ContentDir() / "content" / "items");
    ASSERT_FALSE(itemPackages.empty());
    itemPackages.push_back(ContentDir() / "initial_items_set.fnk");
    for (const auto& file : itemPackages) {
        SCOPED_TRACE(file.string());
        CFNKPackage package;
        ASSERT_NO_THROW(package.Read(file.string()));
        EXPECT_EQ(package.GetType(), pkg::kTypeItems);
        EXPECT_TRUE(IsCp932Text(package.GetHeaderText()));
        auto set = package.MakeItemSet();
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->ItemCount(), package.ItemList().size());
        const auto categories = CategoriesOf(*set);
        ASSERT_FALSE(categories.empty());
        // Closet items only: no body, nothing in the trash.
        EXPECT_LE(*categories.rbegin(), 7);
        EXPECT_GE(*categories.begin(), 0);
        if (file.filename() == "initial_items_set.fnk") {
            EXPECT_EQ(categories, (std::set<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
        }
    }
}

TEST(ContentPackages, EveryKindOfTheDressingTableHasItemsWithEveryReachablePart)
{
    ASSERT_TRUE(ContentPresent());
    const auto packages = LoadAll(AllPackages());
    std::map<int32_t, pkg::ItemRecord> items;
    std::set<int32_t> carriedImages;
    for (const auto& p : packages) {
        for (const auto& r : p->contents.records) {
            auto [it, inserted] = items.emplace(r.id, r);
            // An item delivered twice is the same item.
            EXPECT_TRUE(inserted || it->second == r) << "item " << r.id << " differs between packages";
        }
        for (const auto& image : p->contents.images) {
            carriedImages.insert(image.number);
            EXPECT_FALSE(image.data.empty());
        }
    }
    std::map<int32_t, std::vector<const pkg::ItemRecord*>> byKind;
    for (const auto& [id, r] : items)
        byKind[r.kind].push_back(&r);

    for (const CFNKDressRule& rule : CFNKDressRule::Table()) {
        if (rule.key < dress::kBack)
            continue;  // the four groups are not item kinds
        SCOPED_TRACE("kind " + std::to_string(rule.key));
        // The parts the rules can show: part 1 (the default) and every key
        // of the kind's own and its included groups' selection lists.
        std::set<int32_t> reachable{1};
        for (int32_t group : rule.includedGroups)
            for (const auto& [key, condition] : CFNKDressRule::Lookup(group).selection)
                reachable.insert(key);
        for (const auto& [key, condition] : rule.selection)
            reachable.insert(key);

        const auto& ofKind = byKind[rule.key];
        ASSERT_FALSE(ofKind.empty()) << "no item of this kind";
        for (const auto* r : ofKind) {
            std::set<int32_t> keys;
            for (const auto& part : r->parts) {
                keys.insert(part.key);
                EXPECT_TRUE(carriedImages.count(part.mainImage)) << "item " << r->id << " part " << part.key;
                for (int32_t extra : part.extraImages)
                    EXPECT_TRUE(carriedImages.count(extra)) << "item " << r->id << " part " << part.key;
                // The composer takes the last image of a body as the body
                // picture, so a body part is exactly one movie.
                if (r->category == 9) {
                    EXPECT_TRUE(part.extraImages.empty()) << "body " << r->id << " part " << part.key;
                }
            }
            for (int32_t key : reachable)
                EXPECT_TRUE(keys.count(key)) << "item " << r->id << " lacks part " << key;
            EXPECT_TRUE(carriedImages.count(r->baseImage)) << "item " << r->id << " has no thumbnail source";
            EXPECT_EQ(r->slot, r->kind) << "item " << r->id;
            EXPECT_EQ(r->category == 9, rule.key == dress::kBody) << "item " << r->id;
        }
    }
    // Items fill every closet category and have distinct order numbers in it.
    std::map<int32_t, std::set<int32_t>> orders;
    for (const auto& [id, r] : items)
        if (r.category != 9) {
            EXPECT_TRUE(orders[r.category].insert(r.order).second) << "order " << r.order << " repeats";
        }
    for (int32_t c = 0; c <= 7; ++c)
        EXPECT_FALSE(orders[c].empty()) << "closet category " << c;
}
