/*
 * Tests the item catalogue. It reads the category index as records of three little-endian int32
 * values (category, item ID, order number) and lists each of the categories 0 to 8 by order
 * number. Each test starts from a data root holding the body 1 in category 9 and items 11 to 14
 * with chosen order numbers. WriteIndex lets a test replace the index file before Load.
 */
#include "CollectionTestSupport.h"

#include "LibraryErrors.h"
#include "collection/CFNKItemCatalogue.h"

using namespace testsupport;

namespace {

class CatalogueTest : public DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        // Items 11, 12 and 13 share category 2 with order numbers 30, 10 and 20, so category 2
        // lists them as 12, 13, 11.
        Install({MakeRecord(1, 9, 100, 100), MakeRecord(11, 2, 400, 400, {1}, 30), MakeRecord(12, 2, 390, 390, {1}, 10),
                 MakeRecord(13, 2, 380, 380, {1}, 20), MakeRecord(14, 5, 370, 370, {1}, 5)});
    }

    // Each array is one index record, written field by field as little-endian 32-bit values; an
    // empty list leaves an empty file.
    void WriteIndex(const std::vector<std::array<int32_t, 3>>& records)
    {
        fnk::ByteWriter w;
        for (const auto& r : records)
            for (int32_t v : r)
                w.U32LE(static_cast<uint32_t>(v));
        WriteAll(paths.categoryIndexFile, w.Data());
    }
};

TEST_F(CatalogueTest, MissingOrEmptyIndexGivesNineEmptyCategories)
{
    for (bool present : {false, true}) {
        if (present)
            WriteIndex({});
        CFNKItemCatalogue catalogue(paths.categoryIndexFile);
        catalogue.Load();
        for (int32_t c = 0; c < 9; ++c)
            EXPECT_EQ(catalogue.GetCategory(c)->ItemCount(), 0u);
        // Category 9, the body's, has no list and gives null, while anything outside 0 to 9
        // throws.
        EXPECT_EQ(catalogue.GetCategory(9), nullptr);
        EXPECT_THROW(catalogue.GetCategory(10), std::out_of_range);
        EXPECT_THROW(catalogue.GetCategory(-1), std::out_of_range);
    }
}

TEST_F(CatalogueTest, LoadingStopsAtACategoryOutsideTheCloset)
{
    // The third record names category 9, so loading ends there: item 13 and the later item 14 are
    // never read.
    WriteIndex({{2, 11, 30}, {2, 12, 10}, {9, 13, 20}, {5, 14, 5}});
    CFNKItemCatalogue catalogue(paths.categoryIndexFile);
    catalogue.Load();
    // Listed by order number, not by ID.
    EXPECT_EQ(catalogue.GetCategory(2)->ItemIds(), (std::vector<int32_t>{12, 11}));
    EXPECT_EQ(catalogue.GetCategory(5)->ItemCount(), 0u);
}

TEST_F(CatalogueTest, TrashOrderNumbersAndRestoring)
{
    CFNKItemCatalogue catalogue(paths.categoryIndexFile);
    catalogue.Load();
    for (int32_t id : {11, 12, 13})
        EXPECT_EQ(catalogue.AddItem(GetItem(id)), 1);
    EXPECT_EQ(catalogue.AddItem(GetItem(1)), 9);   // a body is never listed
    EXPECT_EQ(catalogue.GetCategory(2)->ItemIds(), (std::vector<int32_t>{12, 13, 11}));

    catalogue.MoveToTrash(GetItem(11));
    catalogue.MoveToTrash(GetItem(12));
    // Category 8 is the trash; each item moved there gets the trash's count before insertion plus
    // one, so 11 gets 1 and 12 gets 2.
    EXPECT_EQ(catalogue.IndexMap(8).at(11).GetOrderNumber(), 1);
    EXPECT_EQ(catalogue.IndexMap(8).at(12).GetOrderNumber(), 2);
    EXPECT_EQ(catalogue.GetCategory(2)->ItemIds(), (std::vector<int32_t>{13}));
    catalogue.RestoreFromTrash(GetItem(11));
    // After 11 goes back to category 2 with its old order number 30, the trash holds only 12, so
    // 13 gets 1 + 1 = 2, the same number 12 already has.
    catalogue.MoveToTrash(GetItem(13));
    EXPECT_EQ(catalogue.IndexMap(8).at(13).GetOrderNumber(), 2);   // count before insertion plus one
    EXPECT_EQ(catalogue.GetCategory(8)->ItemIds(), (std::vector<int32_t>{12, 13}));
    EXPECT_EQ(catalogue.IndexMap(2).at(11).GetOrderNumber(), 30);
    EXPECT_EQ(GetItem(13)->GetCategory(), 2);   // the item's own category stays

    // Adding an item in the trash does not bring it back.
    catalogue.AddItem(GetItem(12));
    EXPECT_TRUE(catalogue.IndexMap(8).count(12));
    EXPECT_FALSE(catalogue.IndexMap(2).count(12));

    // Every change is on disk already: a second catalogue reads the same.
    CFNKItemCatalogue reread(paths.categoryIndexFile);
    reread.Load();
    for (int32_t c = 0; c < 9; ++c) {
        ASSERT_EQ(reread.IndexMap(c).size(), catalogue.IndexMap(c).size()) << c;
        for (const auto& [id, entry] : catalogue.IndexMap(c))
            EXPECT_EQ(reread.IndexMap(c).at(id).GetOrderNumber(), entry.GetOrderNumber());
    }
    EXPECT_THROW(catalogue.AddItem(nullptr), null_exception);
}

TEST_F(CatalogueTest, ItemWhoseFolderHasGoneIsLeftOutOfItsList)
{
    WriteIndex({{2, 11, 30}, {2, 4242, 1}});
    CFNKItemCatalogue catalogue(paths.categoryIndexFile);
    catalogue.Load();
    EXPECT_EQ(catalogue.GetCategory(2)->ItemIds(), (std::vector<int32_t>{11}));
    EXPECT_TRUE(catalogue.IndexMap(2).count(4242));
}

TEST(ErrorCode, ReadsReversedInMemory)
{
    const generic_exception e(fnk::kErrWrite);
    const int32_t code = e.GetCode();
    // The code's four bytes, viewed in memory on a little-endian host, spell the code text
    // backwards.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&code), 4), "00OI");
}

} // namespace
