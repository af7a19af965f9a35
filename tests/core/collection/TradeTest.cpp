/*
 * Checks the trade package that CFNKPackage::WriteTrade makes from a dressed character: the body
 * goes by id only, other items go in full with their images, and the message becomes the trailer.
 * SetUp gives each test a fresh data root with three installed items, Dressed puts them on a
 * character, and the written stream is read back with PackageParser or with CFNKPackage itself.
 * The last test switches CollectionEnvironment to a second root holding only the body, so the
 * receiver must rebuild the other items from the package alone.
 */
#include "CollectionTestSupport.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKItemStore.h"
#include "collection/PackageParser.h"

#include <sstream>

using namespace testsupport;
using namespace fnk::package;

namespace {

class TradeTest : public DataRootTest {
protected:
    // Item 1 is the body, 70 has the extra image 7099 on its second part and 71 has no part list.
    void SetUp() override
    {
        DataRootTest::SetUp();
        body = MakeRecord(1, 9, 100, 100, {1, 2, 3});
        glasses = MakeRecord(70, 0, 400, 400, {0, 1});
        glasses.parts[1].extraImages = {7099};
        muffler = MakeRecord(71, 4, 390, 390);
        Install({body, glasses, muffler});
    }

    // Items are added in the order given, which need not be id order.
    CFNKCharacter Dressed(std::vector<int32_t> ids, const std::string& message)
    {
        CFNKCharacter c;
        c.SetID("20030315");
        c.SetMessage(message);
        auto outfit = std::make_unique<CFNKOutfit>();
        for (int32_t id : ids)
            outfit->AddItem(GetItem(id));
        c.SetOutfit(std::move(outfit));
        return c;
    }

    // Copies the stream's content byte for byte for the parser.
    static std::vector<uint8_t> Bytes(const std::ostringstream& out)
    {
        const std::string s = out.str();
        return {s.begin(), s.end()};
    }

    ItemRecord body, glasses, muffler;
};

TEST_F(TradeTest, CarriesClothesInFullAndTheBodyByID)
{
    // Items are given out of id order to show that records come out sorted and without the body.
    auto character = Dressed({71, 1, 70}, "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd");
    std::ostringstream out;
    CFNKPackage().WriteTrade(character, out);
    // WriteTrade also switches the character's outfit to the trade type.
    EXPECT_EQ(character.GetOutfit().GetType(), kTypeTrade);
    const auto bytes = Bytes(out);
    const auto c = PackageParser::Parse(bytes);
    EXPECT_EQ(c.type, kTypeTrade);
    EXPECT_EQ(c.id, "20030315");
    EXPECT_EQ(c.headerVersion, "01");
    EXPECT_EQ(c.headerText, "0");
    EXPECT_EQ(c.bodyLengthField, 0u);
    EXPECT_EQ(c.referencedIds, (std::vector<int32_t>{1}));
    EXPECT_EQ(c.records, (std::vector<ItemRecord>{glasses, muffler}));
    // The head counts 17 bytes and each carried record adds its ByteSize; with no records, as in
    // the next test, a is exactly 17.
    EXPECT_EQ(c.a, static_cast<int32_t>(17 + glasses.ByteSize() + muffler.ByteSize()));
    // Base image, then each part's main image and extras, per item.
    std::vector<int32_t> numbers;
    for (const auto& image : c.images)
        numbers.push_back(image.number);
    // The extra 7099 follows item 70's part images, which makes c.images[3] that extra image.
    EXPECT_EQ(numbers, (std::vector<int32_t>{7000, 7001, 7002, 7099, 7100, 7102}));
    EXPECT_EQ(c.trailer, character.GetMessage());
    CFNKItemStore store(paths.itemsFolder);
    std::vector<uint8_t> imageFile;
    // Re-encoding the parsed entry must give exactly the bytes of the image file stored for item
    // 70.
    PackageWriter::AppendImageEntry(imageFile, c.images[3]);
    EXPECT_EQ(imageFile, ReadAll(store.ImagePath(70, 7099)));
}

TEST_F(TradeTest, BodyOnlyAndEmptyMessage)
{
    auto character = Dressed({1}, "");
    std::ostringstream out;
    CFNKPackage().WriteTrade(character, out);
    const auto bytes = Bytes(out);
    const auto c = PackageParser::Parse(bytes);
    EXPECT_EQ(c.a, 17);
    EXPECT_EQ(c.e, 17);
    EXPECT_TRUE(c.records.empty());
    EXPECT_EQ(c.referencedIds, (std::vector<int32_t>{1}));
    // With no records the package ends after the 17-byte head and three 4-byte fields.
    EXPECT_EQ(bytes.size(), kBodyOffset + 17 + 4 + 4 + 4);   // head, k ID, n, trailer length
    CFNKPackage reader;
    reader.ReadBytes(bytes);
    CFNKCharacter received;
    reader.MakeCharacter(received);
    // The message flag is set even when the message is empty.
    EXPECT_TRUE(received.GetMessageFlag());
    EXPECT_EQ(received.GetMessage(), "");
}

TEST_F(TradeTest, NothingIsWrittenWhenTheCharacterCannotBeTraded)
{
    auto noBody = Dressed({70}, "x");
    std::ostringstream out;
    // WriteTrade must fail before writing any byte, so a half-written package never reaches the
    // stream.
    EXPECT_THROW(CFNKPackage().WriteTrade(noBody, out), std::runtime_error);
    EXPECT_TRUE(out.str().empty());

    auto missingImage = Dressed({1, 71}, "x");
    // Deleting one image file of item 71 must make the whole trade fail.
    std::filesystem::remove(CFNKItemStore(paths.itemsFolder).ImagePath(71, 7102));
    EXPECT_THROW(CFNKPackage().WriteTrade(missingImage, out), std::runtime_error);
    EXPECT_TRUE(out.str().empty());
}

TEST_F(TradeTest, ReceiverGetsTheCharacterAndTheMessage)
{
    auto character = Dressed({1, 70, 71}, "hello friend");
    // Putting on an item already worn must not duplicate it in the ids the receiver gets.
    character.PutOn(GetItem(70));
    std::ostringstream out;
    CFNKPackage().WriteTrade(character, out);
    const auto bytes = Bytes(out);

    // The receiver has only the body installed.
    TempDir receiverRoot;
    const auto receiver = CollectionPaths::FromDataRoot(receiverRoot.Path());
    std::filesystem::create_directories(receiver.itemsFolder);
    CollectionEnvironment::SetPaths(receiver);
    // Cleared so no item read from the sender's root is served from the cache on the receiver's
    // side.
    CFNKItemCache::Instance().Clear();
    Install({body});
    const auto tradePath = receiverRoot.Path() / "Fennock.trd";
    WriteAll(tradePath, bytes);
    EXPECT_EQ(CFNKPackage::CheckType(tradePath.string()), kTypeTrade);
    CFNKPackage package;
    package.Read(tradePath.string());
    CFNKCharacter received;
    package.MakeCharacter(received);
    EXPECT_EQ(received.GetID(), "20030315");
    EXPECT_EQ(received.GetMessage(), "hello friend");
    EXPECT_TRUE(received.GetMessageFlag());
    EXPECT_EQ(received.GetOutfit().GetType(), kTypeTrade);
    EXPECT_EQ(received.GetOutfit().ItemIds(), (std::vector<int32_t>{1, 70, 71}));
    // The glasses record rebuilt from the package equals the record the sender installed.
    EXPECT_EQ(CFNKItemStore::ToRecord(*GetItem(70)), glasses);
}

} // namespace
