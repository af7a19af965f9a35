/*
 * Serves package bytes from a content folder and makes them with the package writer when the
 * folder has none. List decides which names a shelf offers, and Get and Stamp accept only those
 * names. Both fall back to the generated names when a shelf folder is empty or missing. Generated
 * packages share one static one-frame movie as the image of every part, built once and kept for
 * the life of the process.
 */
#include "ContentLibrary.h"

#include "AtomicFile.h"
#include "collection/PackageFormat.h"
#include "collection/PackageWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace service {

namespace fs = std::filesystem;
using fnk::package::PackagePlan;
using fnk::package::PackageWriter;

namespace {

// How many packages List offers on the Free and Items shelves when their folder gives none.
constexpr int kGeneratedFree = 3;
constexpr int kGeneratedItems = 2;

// Anything that is not a regular file, or whose status cannot be read, counts as absent; a regular
// file is handed to ReadFileBounded with the package size limit.
std::optional<std::vector<uint8_t>> ReadPackageFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    return fnk::ReadFileBounded(path, fnk::package::kMaxPackageFileSize);
}

/// A one-frame movie of the character stage (280 x 318 pixels) on a plain
/// background: enough for the program to keep, dress and draw the
/// generated characters.
const std::vector<uint8_t>& PlainMovie()
{
    // Built on first use and kept in a function-local static for the rest of the process.
    static const std::vector<uint8_t> movie = [] {
        // An uncompressed SWF header for version 6, with four bytes left for the total length,
        // patched in once the size is known.
        std::vector<uint8_t> m = {'F', 'W', 'S', 6, 0, 0, 0, 0};
        // Frame rectangle: 5 bits of field width, then xmin, xmax, ymin,
        // ymax in twips, each 14 bits wide.
        const uint32_t fields[4] = {0, 280 * 20, 0, 318 * 20};
        // The 5-bit width value 14 starts the bit string and each field is shifted in after it;
        // 280*20 = 5600 and 318*20 = 6360 both fit in 14 bits (below 16384).
        uint64_t bits = 14;
        int count = 5;
        for (uint32_t f : fields) {
            bits = bits << 14 | f;
            count += 14;
        }
        // 5 + 4*14 = 61 bits are padded with 3 zero bits to 64, so the rectangle takes exactly 8
        // bytes, written most significant first.
        bits <<= (8 - count % 8) % 8;
        count += (8 - count % 8) % 8;
        for (int shift = count - 8; shift >= 0; shift -= 8)
            m.push_back(static_cast<uint8_t>(bits >> shift));
        const uint8_t rest[] = {0x00, 0x0C, 0x01, 0x00,       // 12 frames a second, one frame
                                0x43, 0x02, 0xFF, 0xF4, 0xE8, // background colour
                                0x40, 0x00,                   // show the frame
                                0x00, 0x00};                  // end
        m.insert(m.end(), std::begin(rest), std::end(rest));
        // 8 header bytes, 8 rectangle bytes and 13 more give a length of 29, stored little-endian
        // in bytes 4..7.
        const uint32_t length = static_cast<uint32_t>(m.size());
        for (int i = 0; i < 4; ++i)
            m[4 + i] = static_cast<uint8_t>(length >> (8 * i));
        return m;
    }();
    return movie;
}

/// Adds an item with one part whose images are the plain movie.
void AddItem(PackagePlan& plan, int32_t id, int32_t category, int32_t kind)
{
    fnk::package::ItemRecord record;
    record.id = id;
    record.category = category;
    // Example: id 10001 gives order 1, base image 1000100 and part image 1000101.
    record.order = id % 100;
    record.kind = kind;
    record.slot = kind;
    record.baseImage = id * 100;
    // Items of category 9 get 1 as the part's first field, all others 0.
    record.parts.push_back({category == 9 ? 1 : 0, id * 100 + 1, {}});
    plan.records.push_back(record);
    // Both image ids refer to the same movie bytes; the span points into the static vector, which
    // outlives the plan.
    for (int32_t image : {id * 100, id * 100 + 1})
        plan.images.push_back({1, image, std::span<const uint8_t>(PlainMovie())});
}

} // namespace

ContentLibrary::ContentLibrary(std::string dir) : m_dir(std::move(dir)) {}

bool ContentLibrary::IsPackageName(const std::string& name)
{
    // At least one character must come before ".fnk"; the character check covers only that stem,
    // so a dot or slash there is refused.
    if (name.size() < 5 || name.size() > 64 || !name.ends_with(".fnk"))
        return false;
    return std::all_of(name.begin(), name.end() - 4, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

std::string ContentLibrary::ShelfDir(Shelf shelf) const
{
    // An empty folder setting leaves every shelf without a folder, so only generated packages are
    // offered.
    if (m_dir.empty())
        return {};
    return (fs::path(m_dir) / (shelf == Shelf::Free ? "free" : "items")).string();
}

std::vector<uint8_t> ContentLibrary::DailyPackage(int date) const
{
    if (!m_dir.empty()) {
        char name[32];
        // The date is zero-padded to eight digits; a missing or unreadable file makes the package
        // instead.
        std::snprintf(name, sizeof name, "%08d.fnk", date);
        if (auto bytes = ReadPackageFile(fs::path(m_dir) / "daily" / name))
            return *bytes;
    }
    return MakeDailyPackage(date);
}

std::vector<std::string> ContentLibrary::List(Shelf shelf) const
{
    std::vector<std::string> names;
    std::string dir = ShelfDir(shelf);
    std::error_code ec;
    // Folder errors land in ec instead of being thrown; a folder that cannot be read simply lists
    // nothing.
    if (!dir.empty() && fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (IsPackageName(name) && entry.is_regular_file(ec))
                names.push_back(name);
        }
    }
    // Generated names are offered only when the folder gave no package at all, never mixed with
    // real files.
    if (names.empty()) {
        int count = shelf == Shelf::Free ? kGeneratedFree : kGeneratedItems;
        for (int i = 1; i <= count; ++i)
            names.push_back((shelf == Shelf::Free ? "free-" : "items-") + std::to_string(i) + ".fnk");
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<uint8_t>> ContentLibrary::Get(Shelf shelf, const std::string& name) const
{
    if (!IsPackageName(name))
        return std::nullopt;
    // Only listed names are served, so a generated name is refused once the folder holds real
    // packages.
    auto names = List(shelf);
    if (std::find(names.begin(), names.end(), name) == names.end())
        return std::nullopt;
    std::string dir = ShelfDir(shelf);
    if (!dir.empty())
        if (auto bytes = ReadPackageFile(fs::path(dir) / name))
            return bytes;
    // A generated name: "free-N.fnk" or "items-N.fnk".
    std::string prefix = shelf == Shelf::Free ? "free-" : "items-";
    if (!name.starts_with(prefix))
        return std::nullopt;
    // atoi stops at the first non-digit: "free-2.fnk" gives 2.
    int number = std::atoi(name.substr(prefix.size()).c_str());
    return shelf == Shelf::Free ? MakeFreePackage(number) : MakeItemPackage(number);
}

std::optional<std::string> ContentLibrary::Stamp(Shelf shelf, const std::string& name) const
{
    if (!IsPackageName(name))
        return std::nullopt;
    const std::string dir = ShelfDir(shelf);
    std::error_code ec;
    if (!dir.empty()) {
        const fs::path path = fs::path(dir) / name;
        // Size and modification time change when the file is replaced, so the stamp changes with
        // the file.
        const auto size = fs::file_size(path, ec);
        if (!ec) {
            const auto time = fs::last_write_time(path, ec);
            if (!ec)
                return std::to_string(size) + ":" + std::to_string(time.time_since_epoch().count());
        }
    }
    // Without a readable file, only a listed, and so generated, name gets the fixed stamp.
    auto names = List(shelf);
    if (std::find(names.begin(), names.end(), name) == names.end())
        return std::nullopt;
    return std::string("made");
}

std::vector<uint8_t> ContentLibrary::MakeDailyPackage(int date)
{
    PackagePlan plan;
    char id[16];
    std::snprintf(id, sizeof id, "%08d", date);
    plan.id = id;
    plan.headerVersion = fnk::package::kMessageHeaderVersion;
    plan.headerText = std::string("Fennock ") + id;
    plan.storedType = fnk::package::kTypeCharacter;
    AddItem(plan, 10001, 9, 100); // the body
    return PackageWriter::Write(plan);
}

std::vector<uint8_t> ContentLibrary::MakeFreePackage(int number)
{
    PackagePlan plan;
    plan.id = fnk::package::kFreeId;
    plan.headerVersion = fnk::package::kMessageHeaderVersion;
    plan.headerText = "Free Fennock " + std::to_string(number);
    plan.storedType = fnk::package::kTypeCharacter; // the Free ID makes it a Free package
    AddItem(plan, 10001, 9, 100);
    return PackageWriter::Write(plan);
}

std::vector<uint8_t> ContentLibrary::MakeItemPackage(int number)
{
    PackagePlan plan;
    plan.id = fnk::package::kFreeId;
    plan.headerText = "Items " + std::to_string(number);
    plan.storedType = fnk::package::kTypeItems;
    // Item package n holds the single item 26000 + n: items-2.fnk holds item 26002.
    AddItem(plan, 26000 + number, 0, 260);
    return PackageWriter::Write(plan);
}

} // namespace service
