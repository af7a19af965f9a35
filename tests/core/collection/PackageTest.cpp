/*
 * Tests CFNKPackage against packages built in memory by PackageWriter. Tests write a plan, feed
 * the bytes to Read or ReadBytes, and then check the reported type, ID, item list and texts, or
 * the item and image files unpacked into the fixture's items folder. Several tests count entries
 * in that folder to prove a rejected package wrote nothing. Later tests turn a package into a
 * CFNKCharacter or an item set. Those tests rely on the fixture's installed items, image bank and
 * image-call log, which must be cleared before each count.
 */
#include "CollectionTestSupport.h"

#include "LibraryErrors.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKItemCollection.h"
#include "collection/CFNKItemStore.h"
#include "collection/PackageParser.h"

#include <cstring>

using namespace fnk::package;
using namespace testsupport;

namespace {

class PackageTest : public DataRootTest {
protected:
    /// A package with two items (one with two parts and an extra image),
    /// one referenced ID and all their images.
    PackagePlan TwoItemPlan(int32_t type, const std::string& id = "20030315")
    {
        PackagePlan plan;
        plan.id = id;
        plan.storedType = type;
        plan.headerVersion = "01";
        plan.headerText = "hello";
        plan.referencedIds = {900};
        // Item 501's second part gets extra image 50199, so the test checks that an extra image is
        // unpacked under its owner.
        auto shirt = MakeRecord(501, 2, 230, 230, {1, 6});
        shirt.parts[1].extraImages = {50199};
        plan.records = {shirt, MakeRecord(502, 9, 100, 100, {1, 2, 3})};
        // bank.AddFor adds the images each record refers to into the plan, so the package is
        // complete.
        for (const auto& r : plan.records)
            bank.AddFor(r, plan.images);
        if (type == kTypeTrade)
            plan.trailer = "greeting";
        return plan;
    }

    // Counts only the top-level entries, one per unpacked item, which is enough to show whether
    // anything was written.
    size_t ItemFolderCount() const
    {
        size_t n = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(paths.itemsFolder))
            ++n;
        return n;
    }

    std::string WriteFile(const std::vector<uint8_t>& bytes, const std::string& name = "p.fnk")
    {
        const auto path = root.Path() / name;
        WriteAll(path, bytes);
        return path.string();
    }
};

TEST_F(PackageTest, ClassifiesAndReadsEveryType)
{
    struct Row {
        std::string id;
        int32_t stored;
        bool foreign;
        int32_t classified;
        int32_t read;
    };
    // Each row gives an ID, a stored type and a byte order, then the type CheckType reports and
    // the type Read settles on. The two can differ: stored type 7 classifies as 7 but reads as 1.
    const std::vector<Row> rows{
        {"20030315", 0, false, 0, 0}, {"00000000", 0, false, 1, 1}, {"00000000", 2, false, 2, 2},
        {"20030315", 2, false, 2, 2}, {"20030315", 3, false, 3, 3}, {"20030315", 7, false, 7, 1},
        {"00000000", 0, true, 1, 1},  {"20030315", 3, true, 3, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id + " stored " + std::to_string(row.stored) + (row.foreign ? " foreign" : ""));
        auto plan = TwoItemPlan(row.stored, row.id);
        plan.foreignByteOrder = row.foreign;
        const std::string path = WriteFile(PackageWriter::Write(plan));
        EXPECT_EQ(CFNKPackage::CheckType(path), row.classified);
        CFNKPackage package;
        package.Read(path);
        EXPECT_EQ(package.GetType(), row.read);
        EXPECT_EQ(package.GetPackageID(), row.id);
        // Referenced IDs come before the records' own IDs, in plan order.
        EXPECT_EQ(package.ItemList(), (std::vector<int32_t>{900, 501, 502}));
        EXPECT_EQ(package.GetHeaderText(), "hello");
        EXPECT_TRUE(package.GetMessageFlag());
        // Only stored type 3, the trade type that TwoItemPlan gives a trailer, has trailer text.
        EXPECT_EQ(package.GetTrailerText(), row.stored == 3 ? "greeting" : "");
    }
}

TEST_F(PackageTest, UnpacksNativeFilesWhateverTheWritersByteOrder)
{
    for (bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "foreign" : "native");
        auto plan = TwoItemPlan(kTypeCharacter);
        plan.foreignByteOrder = foreign;
        CFNKPackage package;
        package.ReadBytes(PackageWriter::Write(plan));
        CFNKItemStore store(paths.itemsFolder);
        for (const auto& r : plan.records) {
            std::vector<uint8_t> expected;
            PackageWriter::AppendItemRecord(expected, r);
            // The unpacked item file must match the record bytes in this machine's order even when
            // the writer used the foreign order, so the reader converts on unpacking.
            EXPECT_EQ(ReadAll(store.ItemFilePath(r.id)), expected);
        }
        for (const auto& image : plan.images) {
            // The bank numbers images as owner * 100 + n, so dividing by 100 recovers the owning
            // item. For example, 50199 / 100 = 501.
            const int32_t owner = image.number / 100;
            std::vector<uint8_t> expected;
            PackageWriter::AppendImageEntry(expected, image);
            EXPECT_EQ(ReadAll(store.ImagePath(owner, image.number)), expected) << image.number;
        }
        EXPECT_EQ(package.ImageOwners().at(50199), 501);
    }
}

TEST_F(PackageTest, ImageGoesToTheFirstRecordThatUsesIt)
{
    PackagePlan plan;
    plan.storedType = kTypeItems;
    auto a = MakeRecord(11, 1, 400, 400);
    auto b = MakeRecord(12, 1, 390, 390);
    b.parts[0].extraImages = {a.parts[0].mainImage};   // shared with item 11
    plan.records = {a, b};
    bank.AddFor(a, plan.images);
    // A fresh copy of item 12 without the shared extra image keeps that image from entering the
    // plan twice.
    bank.AddFor(MakeRecord(12, 1, 390, 390), plan.images);
    std::vector<uint8_t> orphanMovie = MarkerMovie(9);
    plan.images.push_back({5, 777, orphanMovie});   // no record uses it
    CFNKPackage package;
    package.ReadBytes(PackageWriter::Write(plan));
    CFNKItemStore store(paths.itemsFolder);
    EXPECT_TRUE(std::filesystem::exists(store.ImagePath(11, a.parts[0].mainImage)));
    // The shared image is stored once, under item 11, the first record that names it.
    EXPECT_FALSE(std::filesystem::exists(store.ImagePath(12, a.parts[0].mainImage)));
    EXPECT_EQ(ItemFolderCount(), 2u);
    // No file anywhere under the items folder may be named after the unused image 777.
    for (const auto& e : std::filesystem::recursive_directory_iterator(paths.itemsFolder))
        EXPECT_NE(e.path().filename(), "777");
}

TEST_F(PackageTest, TradeTrailerWithAndWithoutMessage)
{
    for (const std::string message : {"", "\x82\xa0\x82\xa2 see you"}) {
        auto plan = TwoItemPlan(kTypeTrade);
        plan.headerVersion = "00";
        plan.trailer = message;
        const auto bytes = PackageWriter::Write(plan);
        // The trade writer leaves the body length unfilled.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + kBodyLengthOffset), "000000000");
        CFNKPackage package;
        package.ReadBytes(bytes);
        // The non-ASCII trailer, like the empty one, must come back byte for byte.
        EXPECT_EQ(package.GetTrailerText(), message);
        EXPECT_TRUE(package.GetMessageFlag());
    }
}

TEST_F(PackageTest, EmptyPackageGivesNoItemsAndNoFiles)
{
    PackagePlan plan;
    plan.storedType = kTypeItems;
    const auto bytes = PackageWriter::Write(plan);
    const auto contents = PackageParser::Parse(bytes);
    EXPECT_EQ(contents.a, contents.e);
    CFNKPackage package;
    package.ReadBytes(bytes);
    EXPECT_TRUE(package.ItemList().empty());
    EXPECT_FALSE(package.GetMessageFlag());
    EXPECT_EQ(ItemFolderCount(), 0u);
}

TEST_F(PackageTest, HeaderTextWithoutTerminatorEndsWithTheBlock)
{
    auto bytes = PackageWriter::Write(TwoItemPlan(kTypeCharacter));
    // Filling the header text with 'x' to the block's end leaves no terminator, so the text has to
    // stop at the block boundary.
    std::memset(bytes.data() + kHeaderTextOffset, 'x', kHeaderBlockSize - kHeaderTextOffset);
    CFNKPackage package;
    package.ReadBytes(bytes);
    EXPECT_EQ(package.GetHeaderText(), std::string(kHeaderBlockSize - kHeaderTextOffset, 'x'));
}

TEST_F(PackageTest, EveryTruncationIsRejectedBeforeAnythingIsWritten)
{
    for (int32_t type : {kTypeCharacter, kTypeTrade}) {
        const auto bytes = PackageWriter::Write(TwoItemPlan(type));
        // Every proper prefix, from zero bytes up to one byte short, must throw PackageError. The
        // folder must stay empty, so all checks run before the first file is written.
        for (size_t size = 0; size < bytes.size(); ++size) {
            CFNKPackage package;
            std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size));
            EXPECT_THROW(package.ReadBytes(prefix), PackageError) << "type " << type << " size " << size;
            // ASSERT stops at the first prefix that leaves files behind, because later sizes would
            // then all fail the count too.
            ASSERT_EQ(ItemFolderCount(), 0u) << "type " << type << " size " << size;
        }
        CFNKPackage package;
        EXPECT_NO_THROW(package.ReadBytes(bytes));
        // Clears the files unpacked from the full package so the next type's prefixes start with
        // an empty folder.
        std::filesystem::remove_all(paths.itemsFolder);
        std::filesystem::create_directories(paths.itemsFolder);
    }
}

TEST_F(PackageTest, ImpossibleFieldsAreRejectedWithBoundedMemory)
{
    const auto good = PackageWriter::Write(TwoItemPlan(kTypeCharacter));
    // Offsets are counted from the start of the body. The referenced count sits 13 bytes in, and
    // the record count follows it, 8 bytes later, after the one referenced ID. The first record's
    // part count follows the 4-byte record count and seven 4-byte record fields.
    const size_t k = kBodyOffset + 13;                // referenced count
    const size_t n = k + 4 + 4;                       // record count after one ID
    const size_t parts = n + 4 + 7 * 4;               // first record's part count
    struct Row {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    const std::vector<Row> rows{
        {"huge referenced count", k, 0xFFFFFFFFu},
        {"referenced count just past the end", k, 0x00100000u},
        {"huge record count", n, 0x7FFFFFFFu},
        {"negative record count", n, 0x80000000u},
        {"huge part count", parts, 0x7FFFFFFFu},
        {"E below A", kBodyOffset + 9, 0},
        {"E one past the entries", kBodyOffset + 9, 0},   // patched below
        {"header length", 1, 0x30303030u},               // "0000" reads as H = 0
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].what);
        auto bytes = good;
        uint32_t value = rows[i].value;
        // Row 6 depends on its place in the list: its value is the field's current value plus one,
        // so inserting a row above it breaks the test.
        if (i == 6) {
            uint32_t e;
            std::memcpy(&e, bytes.data() + kBodyOffset + 9, 4);
            value = e + 1;
        }
        // The value is copied in this machine's byte order, the order PackageWriter uses when
        // foreignByteOrder is left unset.
        std::memcpy(bytes.data() + rows[i].offset, &value, 4);
        CFNKPackage package;
        EXPECT_THROW(package.ReadBytes(bytes), PackageError);
        EXPECT_EQ(ItemFolderCount(), 0u);
    }
}

TEST_F(PackageTest, LengthFieldMustMatchForDatedFreeAndItemPackages)
{
    for (int32_t type : {kTypeCharacter, kTypeFree, kTypeItems}) {
        auto bytes = PackageWriter::Write(TwoItemPlan(type));
        // Dated, free and item packages must be exactly H + D + 22 bytes long, so even one
        // trailing byte is refused.
        bytes.push_back(0);   // one byte more than H + D + 22
        CFNKPackage package;
        EXPECT_THROW(package.ReadBytes(bytes), PackageError) << type;
    }
    // A trade file is not length-checked: extra bytes after the trailer pass.
    auto trade = PackageWriter::Write(TwoItemPlan(kTypeTrade));
    trade.push_back(0);
    CFNKPackage package;
    EXPECT_NO_THROW(package.ReadBytes(trade));
}

TEST_F(PackageTest, AFileThatCannotBeReadClassifiesAsUnreadable)
{
    std::filesystem::create_directory(root.Path() / "folder.fnk");
    WriteAll(root.Path() / "empty.fnk", {});
    const struct {
        const char* name;
        int32_t classified;
    } cases[] = {
        {"absent.fnk", kTypeUnreadable},
        {"folder.fnk", kTypeUnreadable},
        {"empty.fnk", kTypeCharacter}, // readable, too short to hold a type
    };
    for (const auto& c : cases) {
        const std::string path = (root.Path() / c.name).string();
        EXPECT_EQ(CFNKPackage::CheckType(path), c.classified) << c.name;
        CFNKPackage package;
        // Read throws for all three files, including the empty one that CheckType still
        // classifies.
        EXPECT_THROW(package.Read(path), std::runtime_error) << c.name;
    }
}

TEST_F(PackageTest, MakeCharacterAndItemSet)
{
    // The referenced item must already be installed.
    Install({MakeRecord(900, 3, 400, 400)});
    auto plan = TwoItemPlan(kTypeCharacter);
    plan.headerVersion = "00";
    CFNKPackage package;
    package.ReadBytes(PackageWriter::Write(plan));
    // Clears the calls made while unpacking so the count below only sees MakeCharacter's
    // thumbnails.
    images.calls.clear();
    CFNKCharacter character;
    package.MakeCharacter(character);
    EXPECT_EQ(character.GetID(), "20030315");
    EXPECT_EQ(character.GetMessage(), "hello");
    EXPECT_FALSE(character.GetMessageFlag());
    EXPECT_EQ(character.GetOutfit().GetType(), kTypeCharacter);
    // The character's outfit lists the package's own records first and the referenced item last,
    // unlike ItemList above.
    EXPECT_EQ(character.GetOutfit().ItemIds(), (std::vector<int32_t>{501, 502, 900}));
    EXPECT_EQ(images.calls.size(), 3u);   // one thumbnail per item
    CFNKItemStore store(paths.itemsFolder);
    EXPECT_TRUE(std::filesystem::exists(store.ThumbnailPath(501)));
    // A character package yields no item set.
    EXPECT_EQ(package.MakeItemSet(), nullptr);

    auto itemPlan = TwoItemPlan(kTypeItems);
    itemPlan.referencedIds.clear();
    itemPlan.records[0].order = 50;
    itemPlan.records[1].order = 10;
    // The cache is a process-wide singleton, so it is cleared before the second package is read.
    CFNKItemCache::Instance().Clear();
    CFNKPackage items;
    items.ReadBytes(PackageWriter::Write(itemPlan));
    auto set = items.MakeItemSet();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->GetType(), kTypeItems);
    // The set is sorted by order number: 502 has order 10 and 501 has order 50, so the plan's
    // order is reversed.
    EXPECT_EQ(set->ItemIds(), (std::vector<int32_t>{502, 501}));   // by order number
    // The clone does not keep the item-set type and reports type 0.
    EXPECT_EQ(set->CloneCollection()->GetType(), 0);
}

TEST_F(PackageTest, UnreadableItemFolderRaisesIO05)
{
    try {
        // Item 4242 was never installed, so loading it fails with code IO05.
        GetItem(4242);
        FAIL() << "no error";
    } catch (const generic_exception& e) {
        EXPECT_EQ(e.CodeText(), "IO05");
    }
}

} // namespace
