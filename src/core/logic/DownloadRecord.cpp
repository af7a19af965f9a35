/*
 * Reads and writes the download record. Each date is stored as three little-endian 32-bit fields
 * and held in memory as one yyyymmdd int, with the download day first and the package date second.
 * A download day that cannot be read raises an error, while a package date that cannot be read
 * gives 0. Writing replaces the whole file atomically.
 */
#include "logic/DownloadRecord.h"

#include "AtomicFile.h"
#include "ByteReader.h"

#include <cstdint>
#include <stdexcept>
#include <system_error>

namespace {

// Far more than a record; a larger file is not ours to read whole.
constexpr uint64_t kReadLimit = 4096;

// Packs year, month and day found at offset as year*10000 + month*100 + day; for example 12, 3 and
// 4 give 120304.
std::optional<int> ParseDate(std::span<const uint8_t> bytes, size_t offset)
{
    fnk::ByteReader reader(bytes);
    reader.Skip(offset);
    const int32_t year = reader.I32LE();
    const int32_t month = reader.I32LE();
    const int32_t day = reader.I32LE();
    if (!reader.Ok())
        return std::nullopt;
    // Computed in 64 bits: a damaged file may hold any values, and the
    // result is only compared, never trusted as a date.
    const int64_t date = int64_t{year} * 10000 + int64_t{month} * 100 + int64_t{day};
    if (date > INT32_MAX || date < INT32_MIN)
        return std::nullopt;
    return static_cast<int>(date);
}

void AppendDate(std::vector<uint8_t>& out, int date)
{
    // Splits yyyymmdd back into its parts, so 120304 gives 12, 3 and 4, and writes each part low
    // byte first.
    const int32_t parts[3] = {date / 10000, date / 100 % 100, date % 100};
    for (int32_t v : parts) {
        // Shifting an unsigned copy keeps the byte split defined for negative parts.
        const uint32_t u = static_cast<uint32_t>(v);
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
        out.push_back(static_cast<uint8_t>(u >> 16));
        out.push_back(static_cast<uint8_t>(u >> 24));
    }
}

} // namespace

std::optional<int> DownloadRecord::ParseDownloadDay(std::span<const uint8_t> bytes)
{
    return ParseDate(bytes, 0);
}

std::optional<int> DownloadRecord::ParsePackageDate(std::span<const uint8_t> bytes)
{
    return ParseDate(bytes, kDateSize);
}

std::vector<uint8_t> DownloadRecord::Serialize() const
{
    std::vector<uint8_t> out;
    // Room for two 12-byte dates.
    out.reserve(kFileSize);
    AppendDate(out, downloadDay);
    AppendDate(out, packageDate);
    return out;
}

bool DownloadRecord::Exists(const std::filesystem::path& file)
{
    std::error_code ec;
    // With the error_code overload, a path that cannot be checked reads as absent instead of
    // raising.
    return std::filesystem::exists(file, ec);
}

int DownloadRecord::ReadDownloadDay(const std::filesystem::path& file)
{
    auto bytes = fnk::ReadFileBounded(file, kReadLimit);
    if (!bytes)
        throw std::runtime_error("download record: " + file.string() + ": cannot be read");
    auto day = ParseDownloadDay(*bytes);
    if (!day)
        throw std::runtime_error("download record: " + file.string() + ": holds " +
                                 std::to_string(bytes->size()) + " bytes, the download day needs 12");
    return *day;
}

int DownloadRecord::ReadPackageDate(const std::filesystem::path& file)
{
    auto bytes = fnk::ReadFileBounded(file, kReadLimit);
    if (!bytes)
        return 0;
    // A file too short for the package date also gives 0, so a record holding only a download day
    // still reads.
    return ParsePackageDate(*bytes).value_or(0);
}

bool DownloadRecord::Write(const std::filesystem::path& file) const
{
    std::error_code ec;
    // A failure to make the folder is ignored here; it shows up as a failed write.
    std::filesystem::create_directories(file.parent_path(), ec);
    const std::vector<uint8_t> bytes = Serialize();
    return fnk::WriteFileAtomically(file, std::span<const uint8_t>(bytes));
}
