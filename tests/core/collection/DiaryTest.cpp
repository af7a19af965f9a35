/*
 * Tests the diary kept by the collection singleton. Saving a character gives it the next serial
 * from 10001 up, writes a day file named by that serial under the diary folder, and updates the
 * diary index and the category index. A day file starts with a record part of R = 20 + message
 * length + 4 × item count bytes: R itself, the 8-character date ID, the message with its length,
 * and the item IDs with their count. The two rendered pictures follow, each with its length. Other
 * tests cover reload, damaged files, write failures and the monthly sheet states.
 */
#include "CollectionTestSupport.h"

#include "ByteReader.h"
#include "LibraryErrors.h"
#include "collection/CFNKCharacter.h"

#include <sstream>

using namespace testsupport;

namespace {

class DiaryTest : public DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        // The body 1 in category 9, item 70 in category 0 and item 71 in category 4; each record's
        // order number defaults to its ID.
        Install({MakeRecord(1, 9, 100, 100, {1, 2, 3}), MakeRecord(70, 0, 400, 400), MakeRecord(71, 4, 390, 390)});
    }

    CFNKCharacter Make(const std::string& id, const std::string& message, std::vector<int32_t> ids)
    {
        CFNKCharacter c;
        c.SetID(id);
        c.SetMessage(message);
        auto outfit = std::make_unique<CFNKOutfit>();
        // A type of 3 lets the tests see that a successful save sets the type to 0 and a failed
        // one leaves it.
        outfit->SetType(3);
        for (int32_t item : ids)
            outfit->AddItem(GetItem(item));
        c.SetOutfit(std::move(outfit));
        return c;
    }

    std::vector<uint8_t> DayFile(int32_t serial) { return ReadAll(paths.diaryFolder + std::to_string(serial)); }
};

TEST_F(DiaryTest, FirstSaveWritesDay10001AndTheIndexAtOnce)
{
    auto& collection = CFNKCollection::Create();
    images.calls.clear();
    auto character = Make("20030315", "msg", {70, 1});
    collection.SaveCharacter(character);
    EXPECT_EQ(character.GetSerial(), 10001);
    EXPECT_EQ(character.GetOutfit().GetType(), 0);
    EXPECT_EQ(images.calls, (std::vector<std::string>{"dayA:2", "dayB:2"}));

    const auto day = DayFile(10001);
    fnk::ByteReader in(day);
    // R = 20 + 3 + 4 × 2 = 31, which is also the count of bytes from R to the last item ID: 4 + 8
    // + 4 + 3 + 4 + 8.
    EXPECT_EQ(in.I32LE(), 20 + 3 + 4 * 2);
    EXPECT_EQ(in.String(8), "20030315");
    EXPECT_EQ(in.I32LE(), 3);
    EXPECT_EQ(in.String(3), "msg");
    EXPECT_EQ(in.I32LE(), 2);
    EXPECT_EQ(in.I32LE(), 1);   // outfit order: ascending item ID
    EXPECT_EQ(in.I32LE(), 70);
    EXPECT_EQ(in.I32LE(), 2);
    EXPECT_EQ(in.String(2), "A2");
    EXPECT_EQ(in.I32LE(), 3);
    EXPECT_EQ(in.String(3), "BB2");
    EXPECT_TRUE(in.Ok() && in.AtEnd());

    // The index and the category index reach the disk without a shutdown.
    fnk::ByteWriter index;
    // The index holds the last serial given out, then one record per day: date, serial and a zero
    // field.
    for (int32_t v : {10001, 20030315, 10001, 0})
        index.U32LE(static_cast<uint32_t>(v));
    EXPECT_EQ(ReadAll(paths.diaryIndexFile), index.Data());
    fnk::ByteWriter categories;
    // One category index record: category 0, item 70, order number 70.
    for (int32_t v : {0, 70, 70})
        categories.U32LE(static_cast<uint32_t>(v));
    EXPECT_EQ(ReadAll(paths.categoryIndexFile), categories.Data());   // the body is never listed

    std::ostringstream a, b;
    CFNKCharacter* kept = collection.GetDayYMD(2003, 3, 15);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->CopyPictureA(a));
    EXPECT_TRUE(kept->CopyPictureB(b));
    EXPECT_EQ(a.str(), "A2");
    EXPECT_EQ(b.str(), "BB2");
}

TEST_F(DiaryTest, OverwritingADayGivesANewSerialAndFile)
{
    auto& collection = CFNKCollection::Create();
    auto first = Make("20030315", "one", {1});
    collection.SaveCharacter(first);
    // Saving the cached day itself must not free it under the caller.
    CFNKCharacter* cached = collection.GetDayYMD(2003, 3, 15);
    cached->SetMessage("two");
    collection.SaveCharacter(*cached);
    // The cached day is saved under a fresh serial; the old day file 10001 stays on disk and the
    // index points at 10002.
    EXPECT_EQ(cached->GetSerial(), 10002);
    EXPECT_TRUE(std::filesystem::exists(paths.diaryFolder + "10001"));
    EXPECT_TRUE(std::filesystem::exists(paths.diaryFolder + "10002"));
    EXPECT_EQ(collection.Diary().Index().at(20030315).serial, 10002);
    EXPECT_EQ(collection.GetDayYMD(2003, 3, 15)->GetMessage(), "two");
}

TEST_F(DiaryTest, ShutdownAndReloadGiveTheSameDiary)
{
    auto& collection = CFNKCollection::Create();
    std::vector<CFNKCharacter> saved{Make("20030201", "a", {1, 70}), Make("20030228", "", {1}),
                                     Make("20030230", "odd", {1, 71}), Make("20030301", "c", {})};
    for (auto& c : saved)
        collection.SaveCharacter(c);
    collection.SheetInfo().SetState(20030200, 0, 1);
    const auto indexBefore = collection.Diary().Index();
    CFNKCollection::Shutdown();
    // After Shutdown the singleton is gone, so Instance throws, and the shared item cache is
    // emptied.
    EXPECT_THROW(CFNKCollection::Instance(), null_exception);
    EXPECT_EQ(CFNKItemCache::Instance().Size(), 0u);

    auto& reloaded = CFNKCollection::Create();
    EXPECT_EQ(reloaded.Diary().Index(), indexBefore);
    EXPECT_EQ(reloaded.Diary().LastSerial(), 10004);
    EXPECT_EQ(reloaded.SheetInfo().GetState(20030200, 1), 1);
    EXPECT_EQ(reloaded.SheetInfo().GetState(20030400, 0), 1);   // no record
    std::map<int32_t, CFNKCharacter*> february;
    reloaded.GetMonth(2003, 2, february);
    ASSERT_EQ(february.size(), 3u);   // dates 1 to 32 of the month that the index holds
    EXPECT_EQ(*february.at(20030201), saved[0]);
    EXPECT_EQ(*february.at(20030228), saved[1]);
    EXPECT_EQ(*february.at(20030230), saved[2]);
    EXPECT_EQ(reloaded.GetCategory(4)->ItemIds(), (std::vector<int32_t>{71}));
    std::map<int32_t, CFNKCharacter*> april;
    reloaded.GetMonth(2003, 4, april);
    EXPECT_TRUE(april.empty());
    // An empty outfit writes R = 20 + L.
    const auto march = ReadAll(paths.diaryFolder + "10004");
    // The March day has message "c" and no items: R = 20 + 1 + 0 = 21.
    EXPECT_EQ(fnk::ByteReader(march).I32LE(), 21);
}

TEST_F(DiaryTest, MissingDaysAndItemsRaise)
{
    auto& collection = CFNKCollection::Create();
    EXPECT_THROW(collection.GetDayYMD(2003, 3, 15), std::runtime_error);
    auto character = Make("20030315", "", {1, 70});
    collection.SaveCharacter(character);
    CFNKCollection::Shutdown();

    // Deleting item 70's folder makes the saved day unreadable even though its day file is intact;
    // the error carries the code IO05.
    std::filesystem::remove_all(paths.itemsFolder + "70");
    auto& again = CFNKCollection::Create();
    try {
        again.GetDayYMD(2003, 3, 15);
        FAIL() << "read a day whose item is gone";
    } catch (const generic_exception& e) {
        EXPECT_EQ(e.CodeText(), "IO05");
    }
    std::filesystem::remove(paths.diaryFolder + "10001");
    EXPECT_THROW(again.GetDayYMD(2003, 3, 15), std::runtime_error);
}

// A day file cut anywhere inside its record part, or claiming more message
// or items than it holds, raises; the pictures behind the record part are
// not needed to read the day.
TEST_F(DiaryTest, DamagedDayFilesRaiseAndPicturesAreNotNeeded)
{
    {
        auto& collection = CFNKCollection::Create();
        auto character = Make("20030315", "hi", {1, 70});
        collection.SaveCharacter(character);
        CFNKCollection::Shutdown();
    }
    const auto whole = DayFile(10001);
    // 20 + 2 for "hi" + 4 × 2 items = 30 bytes before the pictures.
    const size_t recordPart = 20 + 2 + 4 * 2;
    ASSERT_GT(whole.size(), recordPart);
    // Copies the day file with the four bytes at offset replaced by value, little-endian.
    auto patched = [&](size_t offset, int32_t value) {
        auto bytes = whole;
        for (int i = 0; i < 4; ++i)
            bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool readable;
    };
    std::vector<Case> cases;
    for (size_t cut = 0; cut < recordPart; ++cut)
        cases.push_back({"cut inside the record part", {whole.begin(), whole.begin() + static_cast<ptrdiff_t>(cut)}, false});
    cases.push_back({"cut right after the record part", {whole.begin(), whole.begin() + recordPart}, true});
    // Offset 12 is the message length, after R (4 bytes) and the date ID (8 bytes).
    cases.push_back({"message length past the end", patched(12, 0x7FFFFFF0), false});
    cases.push_back({"negative message length", patched(12, -1), false});
    // Offset 18 is the item count: 12 + 4 for the length + 2 for "hi".
    cases.push_back({"item count past the end", patched(18, 0x40000000), false});
    cases.push_back({"negative item count", patched(18, -2), false});

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.bytes.size()) + " bytes");
        WriteAll(paths.diaryFolder + "10001", c.bytes);
        // Each case starts a fresh collection, so the day is read from the patched file rather
        // than from a cache, and shuts it down after.
        auto& collection = CFNKCollection::Create();
        if (c.readable) {
            CFNKCharacter* day = collection.GetDayYMD(2003, 3, 15);
            EXPECT_EQ(day->GetMessage(), "hi");
            EXPECT_EQ(day->GetOutfit().ItemIds(), (std::vector<int32_t>{1, 70}));
            std::ostringstream picture;
            // The file ends right after the record part, so picture A cannot be copied.
            EXPECT_FALSE(day->CopyPictureA(picture));
        } else {
            EXPECT_THROW(collection.GetDayYMD(2003, 3, 15), std::runtime_error);
        }
        CFNKCollection::Shutdown();
    }
}

TEST_F(DiaryTest, CounterNeverFallsBehindTheSerialsInUse)
{
    fnk::ByteWriter index;
    for (int32_t v : {10000, 20030101, 10005, 0})
        index.U32LE(static_cast<uint32_t>(v));
    WriteAll(paths.diaryIndexFile, index.Data());
    auto& collection = CFNKCollection::Create();
    auto character = Make("20030102", "", {1});
    collection.SaveCharacter(character);
    // The index header says 10000, but a day already uses 10005, so the next serial is 10006.
    EXPECT_EQ(character.GetSerial(), 10006);
}

TEST_F(DiaryTest, WriteFailuresRaiseIO00AndChangeNothing)
{
    auto& collection = CFNKCollection::Create();
    auto character = Make("20030315", "", {1});
    collection.SaveCharacter(character);
    const auto before = ReadAll(paths.diaryIndexFile);

    // The next day file cannot be written: the diary stays as it was.
    std::filesystem::create_directory(paths.diaryFolder + "10002");
    auto second = Make("20030316", "", {1});
    EXPECT_THROW(collection.SaveCharacter(second), std::runtime_error);
    // The failed save adds no date, leaves the character's serial 0 and outfit type 3, and leaves
    // the index file byte for byte.
    EXPECT_FALSE(collection.HasDate(20030316));
    EXPECT_EQ(second.GetSerial(), 0);
    EXPECT_EQ(second.GetOutfit().GetType(), 3);
    EXPECT_EQ(ReadAll(paths.diaryIndexFile), before);

    // The index cannot replace what stands at its path.
    std::filesystem::remove(paths.diaryIndexFile);
    std::filesystem::create_directory(paths.diaryIndexFile);
    try {
        collection.Diary().Save();
        ADD_FAILURE() << "no error";
    } catch (const generic_exception& e) {
        EXPECT_EQ(e.CodeText(), "IO00");
    }
    // Shutdown still raises the failing index write, yet the collection is gone afterwards.
    EXPECT_THROW(CFNKCollection::Shutdown(), generic_exception);
    EXPECT_FALSE(CFNKCollection::Exists());
}

TEST_F(DiaryTest, SheetInfoDropsMonthsOutsideThePeriod)
{
    fnk::ByteWriter sheet;
    // Each sheet record is a 32-bit month key followed by two state bytes.
    for (int32_t key : {20020400, 20030100}) {
        sheet.U32LE(static_cast<uint32_t>(key));
        sheet.U8(0);
        sheet.U8(1);
    }
    sheet.U8(9);   // a partial record at the end is ignored
    WriteAll(paths.sheetInfoFile, sheet.Data());
    // The filter keeps months from 20030100 on, so the 20020400 record is dropped at load.
    CollectionEnvironment::SetMonthFilter([](int32_t key) { return key >= 20030100; });
    auto& collection = CFNKCollection::Create();
    EXPECT_EQ(collection.SheetInfo().Records().size(), 1u);
    // The dropped month reads as if it had no record, giving 1, while the kept one gives its
    // stored 0.
    EXPECT_EQ(collection.SheetInfo().GetState(20020400, 0), 1);
    EXPECT_EQ(collection.SheetInfo().GetState(20030100, 0), 0);
}

TEST(CollectionAccessor, RaisesBeforeStartUp)
{
    EXPECT_FALSE(CFNKCollection::Exists());
    EXPECT_THROW(CFNKCollection::Instance(), null_exception);
}

} // namespace
