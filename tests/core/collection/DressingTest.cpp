/*
 * Tests the dress rules. These cover the rule table keyed by item kind, how PutOn and TakeOff
 * change a character's outfit under those rules, and which part of each worn item is shown. They
 * also cover the single undo step and how copying a character rebuilds its outfit. Test items come
 * from kItems, with the body 1 in category 9 and the rest in category 0. Shown reads the key of
 * the part that selection picked, or -1 when none is.
 */
#include "CollectionTestSupport.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKDressRule.h"

#include <map>
#include <utility>

using namespace testsupport;
using namespace dress;

namespace {

// Every test item: kind and slot are equal, every part key 0 to 14 exists.
const std::map<int32_t, int32_t> kItems{
    {1, kBody},     {2, kFace},     {10, kCoatF},   {11, kOuterF},  {12, kVestInn},  {20, kShirtIn},
    {21, kShirtInWt}, {22, kShirtOut}, {23, kTShirt}, {30, kBottomA}, {31, kBottomC}, {40, kSocks},
    {41, kShoesL},  {42, kShoes},   {50, kKimono},  {51, kKimonoM}, {52, kObi},      {53, kObiM},
    {54, kZori},    {60, kWhole},   {61, kTie},     {62, kSwim},    {70, kGlasses},  {71, kGlasses},
    {80, 999},
};

class DressingTest : public DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        std::vector<fnk::package::ItemRecord> records;
        for (const auto& [id, kind] : kItems)
            records.push_back(MakeRecord(id, id == 1 ? 9 : 0, kind, kind,
                                         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
        Install(records);
    }

    void Dress(CFNKCharacter& character, const std::vector<int32_t>& ids)
    {
        // A fresh outfit replaces the whole one, so earlier items go and no undo step is recorded.
        auto outfit = std::make_unique<CFNKOutfit>();
        for (int32_t id : ids)
            outfit->AddItem(GetItem(id));
        character.SetOutfit(std::move(outfit));
    }

    static int32_t Shown(int32_t id)
    {
        const CFNKItemPart* part = GetItem(id)->GetSelectedPart();
        return part ? part->GetKey() : -1;
    }
};

TEST(DressRuleTable, HasOneRowPerKeyAndEveryIncludedGroupExists)
{
    const auto& table = CFNKDressRule::Table();
    // The table has 42 rows with no key repeated, and each group a row includes must have its own
    // row.
    EXPECT_EQ(table.size(), 42u);
    std::map<int32_t, int> seen;
    for (const auto& rule : table) {
        EXPECT_EQ(++seen[rule.key], 1) << rule.key;
        for (int32_t group : rule.includedGroups)
            EXPECT_NE(CFNKDressRule::Find(group), nullptr) << rule.key;
    }
    // Back halves have no row: Find gives null for them, while Lookup of a kind without a row
    // throws.
    for (int32_t backHalf : {kShoulderB, kRHandB, kLHandB, kRuckB, kHairB, kCoatB, kOuterB, kVestOutB})
        EXPECT_EQ(CFNKDressRule::Find(backHalf), nullptr) << backHalf;
    EXPECT_THROW(CFNKDressRule::Lookup(999), std::runtime_error);
}

TEST_F(DressingTest, PutOnFollowsTheRules)
{
    struct Row {
        const char* what;
        std::vector<int32_t> worn;
        int32_t putOn;
        std::vector<int32_t> expected;
        bool canUndo;
        std::vector<std::pair<int32_t, int32_t>> shown;   // item, part key
    };
    const std::vector<Row> rows{
        {"obi without kimono changes nothing", {1}, 52, {1}, false, {{1, 1}}},
        {"kimono clears western clothes and the whole outfit", {1, 2, 10, 20, 30, 40, 41, 60}, 50, {1, 2, 50},
         true, {{1, 3}, {2, 1}}},
        {"kimono takes off kimono-M, obi-M, tie and shoes", {1, 42, 51, 53, 61}, 50, {1, 50}, true, {{1, 3}}},
        {"an accessory takes the whole outfit off", {1, 60}, 70, {1, 70}, true, {{70, 1}}},
        {"an item already worn records no undo step", {1, 70}, 70, {1, 70}, false, {{70, 1}}},
        {"an item replaces one of the same slot", {1, 70}, 71, {1, 71}, true, {{71, 1}}},
        {"a tie needs a shirt made for one", {1, 20}, 61, {1, 20}, false, {}},
        {"a tie goes with a shirt-in-wt", {1, 21}, 61, {1, 21, 61}, true, {{61, 1}}},
        {"swim clears western clothes", {1, 10, 20, 30}, 62, {1, 62}, true, {{1, 2}}},
        {"zori needs the kimono, not kimono-M", {1, 51}, 54, {1, 51}, false, {}},
        {"shoes take shoes-L off", {1, 41}, 42, {1, 42}, true, {}},
        {"a t-shirt under a shirt-in shows part 3", {1, 20}, 23, {1, 20, 23}, true, {{23, 3}, {20, 8}}},
        {"a vest-inn under a coat shows part 2", {1, 10}, 12, {1, 10, 12}, true, {{12, 2}}},
        {"outer-F pushes off coat-F", {1, 10, 12}, 11, {1, 11, 12}, true, {{12, 2}}},
    };
    // Each row starts from a fresh character dressed in worn, puts one item on, then checks the
    // item IDs, whether an undo step was recorded, and the parts shown.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        CFNKCharacter character;
        Dress(character, row.worn);
        character.PutOn(GetItem(row.putOn));
        EXPECT_EQ(character.GetOutfit().ItemIds(), row.expected);
        // An undo step is recorded only when the outfit changed. The obi without kimono, a
        // repeated item, a tie with a plain shirt-in and zori over kimono-M all leave it false.
        EXPECT_EQ(character.CanUndo(), row.canUndo);
        for (const auto& [id, key] : row.shown)
            EXPECT_EQ(Shown(id), key) << "item " << id;
    }
}

TEST_F(DressingTest, WholeOutfitShowsPartZeroOfEveryItemThatIncludesGroup10)
{
    CFNKCharacter character;
    Dress(character, {1, 2, 60, 70});
    EXPECT_EQ(Shown(2), 0);    // face includes group 10
    EXPECT_EQ(Shown(70), 0);   // glasses too
    EXPECT_EQ(Shown(1), 1);    // the body does not
    EXPECT_EQ(Shown(60), 1);
}

TEST_F(DressingTest, PartSelectionFollowsCoatAndBottoms)
{
    CFNKCharacter character;
    // The shirt-in's part depends on what else is worn: 9 with coat and bottom-A, 6 without the
    // coat, 7 with bottom-C, 13 with vest-inn and bottom-C.
    Dress(character, {1, 10, 20, 30});
    EXPECT_EQ(Shown(20), 9);   // shirt-in with coat and bottom-A
    character.TakeOff(GetItem(10));
    EXPECT_EQ(Shown(20), 6);
    character.PutOn(GetItem(31));   // bottom-C replaces bottom-A
    EXPECT_EQ(character.GetOutfit().ItemIds(), (std::vector<int32_t>{1, 20, 31}));
    EXPECT_EQ(Shown(20), 7);
    character.PutOn(GetItem(12));
    EXPECT_EQ(Shown(20), 13);   // vest, bottom-C
}

TEST_F(DressingTest, OnlyTheLatestChangeCanBeUndone)
{
    CFNKCharacter character;
    Dress(character, {1});
    EXPECT_FALSE(character.CanUndo());
    character.PutOn(GetItem(70));
    // Only one step is kept: undoing after two changes goes back to before the coat, not to before
    // the glasses.
    character.PutOn(GetItem(10));
    EXPECT_TRUE(character.CanUndo());
    character.Undo();
    EXPECT_EQ(character.GetOutfit().ItemIds(), (std::vector<int32_t>{1, 70}));
    EXPECT_FALSE(character.CanUndo());
    character.Undo();   // the second undo does nothing
    EXPECT_EQ(character.GetOutfit().ItemIds(), (std::vector<int32_t>{1, 70}));
    // TakeOff records a step too, so undoing it puts the glasses back.
    character.TakeOff(GetItem(70));
    EXPECT_TRUE(character.CanUndo());
    character.Undo();
    EXPECT_EQ(character.GetOutfit().ItemIds(), (std::vector<int32_t>{1, 70}));
}

TEST_F(DressingTest, KindWithoutRuleIsRejectedBeforeAnyChange)
{
    CFNKCharacter character;
    Dress(character, {1, 70});
    // Kind 999 has no rule, so PutOn throws before touching the outfit or the undo history.
    EXPECT_THROW(character.PutOn(GetItem(80)), std::runtime_error);
    EXPECT_EQ(character.GetOutfit().ItemIds(), (std::vector<int32_t>{1, 70}));
    EXPECT_EQ(character.UndoDepth(), 0u);
    // Part selection skips it: the item keeps part 1 chosen by the cache.
    Dress(character, {1, 80});
    EXPECT_EQ(Shown(80), 1);
}

TEST_F(DressingTest, CopyPutsItemsOnBySlotAndStartsWithoutHistory)
{
    CFNKCharacter source;
    source.SetID("20030315");
    source.SetMessage("hi");
    source.SetSerial(10004);
    auto outfit = std::make_unique<CFNKOutfit>();
    outfit->SetType(3);
    for (int32_t id : {1, 70, 71})   // two glasses: the later replaces the earlier
        outfit->AddItem(GetItem(id));
    outfit->ReferencedIds() = {1};
    source.SetOutfit(std::move(outfit));
    source.PutOn(GetItem(10));

    // The copy puts each source item on by slot, so glasses 71 replaces 70. It keeps the type and
    // serial, clears the referenced IDs and has no undo history.
    CFNKCharacter copy(source);
    EXPECT_EQ(copy.GetOutfit().ItemIds(), (std::vector<int32_t>{1, 10, 71}));
    EXPECT_EQ(copy.GetOutfit().GetType(), 3);
    EXPECT_TRUE(copy.GetOutfit().ReferencedIds().empty());
    EXPECT_EQ(copy.GetSerial(), 10004);
    EXPECT_EQ(copy.UndoDepth(), 0u);

    CFNKCharacter assigned;
    assigned.PutOn(GetItem(70));
    // Assignment drops the target's earlier history as well, and the result compares equal to the
    // copy.
    assigned = source;
    EXPECT_EQ(assigned.UndoDepth(), 0u);
    EXPECT_EQ(assigned, copy);
    // The message flag takes part in equality.
    assigned.SetMessageFlag(true);
    EXPECT_FALSE(assigned == copy);
}

} // namespace
