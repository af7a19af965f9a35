// The package files under tests/data/package are the fuzzer's seeds and
// the tool tests' inputs. They are made by the package writer; this test
// checks that they still are what it writes (set VANTRELLE_WRITE_SEEDS=1
// to write them afresh) and that each reads as expected.
#include "CollectionTestSupport.h"

#include "collection/PackageParser.h"

#include <cstdlib>
#include <map>

using namespace fnk::package;
using namespace testsupport;

namespace {

// One corpus file: its name under the package data folder, the bytes the writer makes for it, and
// whether PackageParser must accept or reject it.
struct Seed {
    std::string name;
    std::vector<uint8_t> bytes;
    bool valid;
};

// The broken seeds are cut from seeds[0] and seeds[2], so the order of the first pushes matters:
// reordering them changes which packages get truncated or bumped.
std::vector<Seed> MakeSeeds()
{
    // Static, so it lives across calls and keeps whatever AddFor gave it; each record of each plan
    // is passed to it together with that plan's image list.
    static ImageBank bank;
    // Builds a two-record plan of the given stored type and id; only a trade plan gets a trailer.
    auto dressed = [](int32_t type, const std::string& id) {
        PackagePlan plan;
        plan.id = id;
        plan.storedType = type;
        plan.headerVersion = "01";
        plan.headerText = "\x82\xa8\x82\xcd\x82\xe6\x82\xa4";   // a greeting in CP932
        plan.referencedIds = {1001};
        auto shirt = MakeRecord(2001, 2, 230, 230, {1, 6, 9});
        // The extra image 200199 on the first record's third part is what ToolCommandsTest later
        // finds in the inspect output and in the unpacked item folder.
        shirt.parts[2].extraImages = {200199};
        plan.records = {shirt, MakeRecord(2002, 5, 190, 190, {1, 2})};
        for (const auto& r : plan.records)
            bank.AddFor(r, plan.images);
        if (type == kTypeTrade)
            plan.trailer = "\x82\xdc\x82\xbd\x82\xcb";
        return plan;
    };
    std::vector<Seed> seeds;
    seeds.push_back({"character.fnk", PackageWriter::Write(dressed(kTypeCharacter, "20030315")), true});
    seeds.push_back({"free.fnk", PackageWriter::Write(dressed(kTypeCharacter, "00000000")), true});
    seeds.push_back({"items.fnk", PackageWriter::Write(dressed(kTypeItems, "20030401")), true});
    seeds.push_back({"trade.trd", PackageWriter::Write(dressed(kTypeTrade, "20030315")), true});
    // A trade plan with its trailer cleared, to cover a trade that carries an empty message; it
    // must still parse.
    auto plain = dressed(kTypeTrade, "20030316");
    plain.trailer.clear();
    seeds.push_back({"trade-empty-message.trd", PackageWriter::Write(plain), true});
    auto swapped = dressed(kTypeCharacter, "20030317");
    // Written in the other byte order; inspect must report byteSwapped and still read the record
    // fields right.
    swapped.foreignByteOrder = true;
    seeds.push_back({"swapped.fnk", PackageWriter::Write(swapped), true});
    // A default plan with only the stored type set: a package without records must still be valid.
    PackagePlan empty;
    empty.storedType = kTypeItems;
    seeds.push_back({"empty-items.fnk", PackageWriter::Write(empty), true});
    // Dropping the last five bytes of the first seed must make Parse throw PackageError.
    auto truncated = seeds[0].bytes;
    truncated.resize(truncated.size() - 5);
    seeds.push_back({"broken-truncated.fnk", truncated, false});
    // The bump is on a uint8_t, so a 255 there would wrap to 0 rather than grow.
    auto overrun = seeds[2].bytes;
    overrun[kBodyOffset + 9] += 1;   // E one past the image entries
    seeds.push_back({"broken-overrun.fnk", overrun, false});
    return seeds;
}

TEST(SeedCorpus, FilesAreWhatTheWriterMakesAndReadAsExpected)
{
    const std::filesystem::path dir = std::filesystem::path(VANTRELLE_TEST_DATA) / "package";
    // Only the variable's presence is checked, so any value, even an empty one, rewrites the
    // files; the comparison below then proves only that the write worked.
    const bool write = std::getenv("VANTRELLE_WRITE_SEEDS") != nullptr;
    for (const auto& seed : MakeSeeds()) {
        // Labels every failure below with the seed's file name.
        SCOPED_TRACE(seed.name);
        if (write)
            WriteAll(dir / seed.name, seed.bytes);
        // Without the variable, any change in the writer's output shows up here as a mismatch with
        // the stored file.
        EXPECT_EQ(ReadAll(dir / seed.name), seed.bytes);
        if (seed.valid)
            EXPECT_NO_THROW(PackageParser::Parse(seed.bytes));
        else
            EXPECT_THROW(PackageParser::Parse(seed.bytes), PackageError);
    }
}

} // namespace
