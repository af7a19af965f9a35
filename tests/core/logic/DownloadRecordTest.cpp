// The download record file: its bytes, and what short or missing files give.

#include "TempDir.h"

#include "logic/DownloadRecord.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

namespace {

// Writes the bytes exactly as given and creates no folders, so it can produce files too short for
// a valid record.
void WriteRaw(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(DownloadRecordTest, WritesSixLittleEndianIntegers)
{
    DownloadRecord record;
    record.downloadDay = 20020415;
    record.packageDate = 20020414;
    // The first twelve bytes carry the download day and the last twelve the package date, so only
    // the final four-byte group differs (15 against 14).
    const std::vector<uint8_t> expected = {
        0xD2, 0x07, 0, 0, 4, 0, 0, 0, 15, 0, 0, 0, 0xD2, 0x07, 0, 0, 4, 0, 0, 0, 14, 0, 0, 0,
    };
    EXPECT_EQ(record.Serialize(), expected);

    TempDir dir;
    // The "tmp" folder does not exist yet, so Write must create parent folders for the assertion
    // to pass.
    const auto file = dir.Path() / "tmp" / "dlrecord.ini";
    ASSERT_TRUE(record.Write(file));
    EXPECT_EQ(DownloadRecord::ReadDownloadDay(file), 20020415);
    EXPECT_EQ(DownloadRecord::ReadPackageDate(file), 20020414);
}

TEST(DownloadRecordTest, ShortAndMissingFiles)
{
    TempDir dir;
    const auto file = dir.Path() / "dlrecord.ini";
    EXPECT_FALSE(DownloadRecord::Exists(file));
    // With no file, the two readers differ: the download day throws while the package date falls
    // back to 0.
    EXPECT_THROW(DownloadRecord::ReadDownloadDay(file), std::runtime_error);
    EXPECT_EQ(DownloadRecord::ReadPackageDate(file), 0);

    DownloadRecord record;
    record.downloadDay = 20030101;
    record.packageDate = 20021231;
    std::vector<uint8_t> bytes = record.Serialize();

    // 12 to 23 bytes: the download day reads, the package date does not.
    WriteRaw(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 20));
    EXPECT_EQ(DownloadRecord::ReadDownloadDay(file), 20030101);
    EXPECT_EQ(DownloadRecord::ReadPackageDate(file), 0);

    // Fewer than 12 bytes: the check itself fails.
    WriteRaw(file, std::vector<uint8_t>(bytes.begin(), bytes.begin() + 11));
    // Exists reports the file as present even though it is too short to hold a day.
    EXPECT_TRUE(DownloadRecord::Exists(file));
    EXPECT_THROW(DownloadRecord::ReadDownloadDay(file), std::runtime_error);
}

TEST(DownloadRecordTest, HostileValuesDoNotOverflow)
{
    // Every integer becomes 0x7F7F7F7F; both parsers must reject it with an empty result instead
    // of overflowing while building a date.
    const std::vector<uint8_t> bytes(24, 0x7F);
    EXPECT_FALSE(DownloadRecord::ParseDownloadDay(bytes).has_value());
    EXPECT_FALSE(DownloadRecord::ParsePackageDate(bytes).has_value());
}

} // namespace
