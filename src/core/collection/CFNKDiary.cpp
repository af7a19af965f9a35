/*
 * Keeps the diary: one day file per saved character, named by its serial in the diary folder, and
 * an index file mapping each date to that serial and the outfit type, headed by the last serial
 * given out. The in-memory index, a cache of read or saved characters and the set of dates changed
 * since the last save are merged with the index file under the data lock before each save, so
 * entries another writer put there are kept. Replaced cached characters move to a retired list
 * rather than being destroyed.
 */
#include "collection/CFNKDiary.h"

#include "AtomicFile.h"
#include "ByteReader.h"
#include "DataLock.h"
#include "LibraryErrors.h"
#include "collection/CFNKImageService.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace {

constexpr uint64_t kMaxIndexFileSize = 64ull * 1024 * 1024;

void AppendI32(std::vector<uint8_t>& out, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 24));
}

void AppendBlock(std::vector<uint8_t>& out, const std::string& bytes)
{
    AppendI32(out, static_cast<int32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

} // namespace

CFNKDiary::CFNKDiary(std::string diaryFolder, std::string indexPath)
    : m_folder(std::move(diaryFolder)), m_indexPath(std::move(indexPath))
{
}

CFNKDiary::~CFNKDiary()
{
    if (!m_saveOnDestruction)
        return;
    try {
        Save();
    } catch (...) {
        // A destructor cannot raise; shutdown saves explicitly first.
    }
}

// Reads only the leading digits of the ID and clamps at the int32 maximum; "12ab" gives 12, and an
// ID starting with a non-digit gives 0.
int32_t CFNKDiary::DateOfId(const std::string& id)
{
    int64_t value = 0;
    for (char c : id) {
        if (c < '0' || c > '9')
            break;
        value = std::min<int64_t>(value * 10 + (c - '0'), std::numeric_limits<int32_t>::max());
    }
    return static_cast<int32_t>(value);
}

std::string CFNKDiary::DayFilePath(int32_t serial) const { return m_folder + std::to_string(serial); }

void CFNKDiary::SaveCharacter(CFNKCharacter& character)
{
    const int32_t date = DateOfId(character.GetID());
    fnk::DataLockGuard lock;
    // Merging first lets the new serial follow any serial already on disk, so an existing day file
    // is not reused.
    MergeIndexFile();
    if (m_lastSerial == std::numeric_limits<int32_t>::max())
        throw std::runtime_error("the diary has no serial number left");
    const int32_t serial = m_lastSerial + 1;
    const int32_t oldSerial = character.GetSerial();
    const int32_t oldType = character.GetOutfit().GetType();
    auto restoreCharacter = [&] {
        character.SetSerial(oldSerial);
        character.GetOutfit().SetType(oldType);
    };
    // The saved copy must carry the new serial and outfit type 0; both are put back on the
    // caller's character if writing fails.
    character.SetSerial(serial);
    character.GetOutfit().SetType(0);
    // The day file goes first: if it cannot be written, the diary is left
    // exactly as it was.
    try {
        WriteDay(character);
    } catch (...) {
        restoreCharacter();
        throw;
    }

    // The date's old index entry and cached day are taken out and kept, so AddToIndex's emplace
    // inserts the new ones and a failed save can restore them.
    const int32_t lastSerial = m_lastSerial;
    const bool wasChanged = m_changed.count(date) != 0;
    std::optional<IndexEntry> previous;
    std::unique_ptr<CFNKCharacter> previousDay;
    if (auto it = m_index.find(date); it != m_index.end()) {
        previous = it->second;
        m_index.erase(it);
        if (auto cached = m_cache.find(date); cached != m_cache.end()) {
            previousDay = std::move(cached->second);
            m_cache.erase(cached);
        }
    }
    m_lastSerial = serial;
    AddToIndex(std::make_unique<CFNKCharacter>(character));
    m_changed.insert(date);
    try {
        Save();
    } catch (...) {
        // Not in the index on disk, so not kept: everything goes back.
        m_index.erase(date);
        m_cache.erase(date);
        if (previous)
            m_index.emplace(date, *previous);
        if (previousDay)
            m_cache.emplace(date, std::move(previousDay));
        if (!wasChanged)
            m_changed.erase(date);
        m_lastSerial = lastSerial;
        std::error_code ignored;
        // The new day file is not referenced by the index on disk, so it is deleted; a failure to
        // remove it is ignored.
        std::filesystem::remove(DayFilePath(serial), ignored);
        restoreCharacter();
        throw;
    }
    // The caller may be holding the replaced day itself.
    if (previousDay)
        m_retired.push_back(std::move(previousDay));
}

bool CFNKDiary::HasDate(int32_t date) const { return m_index.count(date) != 0; }

void CFNKDiary::GetMonth(int32_t year, int32_t month, std::map<int32_t, CFNKCharacter*>& days)
{
    // Works in 64 bits so large years cannot overflow; the upper bound is the int32 maximum minus
    // 31, leaving room for last = first + 31.
    const int64_t first = static_cast<int64_t>(year) * 10000 + static_cast<int64_t>(month) * 100 + 1;
    if (first > 2147483616 || first < std::numeric_limits<int32_t>::min())
        return;
    const auto last = static_cast<int32_t>(first + 31);
    // Covers keys from day 01 to day 32 of the month; each day is read through GetDay, so a broken
    // day file throws with days partly filled.
    for (auto it = m_index.lower_bound(static_cast<int32_t>(first)); it != m_index.end() && it->first <= last;) {
        const int32_t date = it->first;
        days[date] = GetDay(date);
        it = m_index.upper_bound(date);
    }
}

CFNKCharacter* CFNKDiary::GetDay(int32_t date)
{
    if (auto it = m_cache.find(date); it != m_cache.end())
        return it->second.get();
    return ReadDay(date);
}

CFNKCharacter* CFNKDiary::GetDayYMD(int32_t year, int32_t month, int32_t day)
{
    return GetDay(year * 10000 + month * 100 + day);
}

std::optional<CFNKDiary::IndexFile> CFNKDiary::ReadIndexFile() const
{
    const auto bytes = fnk::ReadFileBounded(m_indexPath, kMaxIndexFileSize);
    // When the bounded read gives nothing, or fewer than four bytes, there is no index.
    if (!bytes || bytes->size() < 4)
        return std::nullopt;
    IndexFile file;
    fnk::ByteReader in(*bytes);
    file.lastSerial = in.I32LE();
    int32_t highest = file.lastSerial;
    // Records are read while a whole one remains, so trailing bytes are ignored; for a duplicate
    // date the first record wins and later ones do not raise the counter.
    while (in.Has(kIndexRecordSize)) {
        const int32_t date = in.I32LE();
        IndexEntry entry;
        entry.serial = in.I32LE();
        entry.type = in.I32LE();
        if (file.index.emplace(date, entry).second)
            highest = std::max(highest, entry.serial);
    }
    // A counter behind the serials in use would make a new day overwrite
    // the file of a kept one.
    file.lastSerial = highest;
    return file;
}

void CFNKDiary::Load()
{
    m_index.clear();
    m_cache.clear();
    m_changed.clear();
    // Without a readable index file the counter starts from kFirstSerialBase and the index is
    // empty.
    m_lastSerial = kFirstSerialBase;
    if (auto file = ReadIndexFile()) {
        m_lastSerial = file->lastSerial;
        m_index = std::move(file->index);
    }
}

void CFNKDiary::RetireCached(int32_t date)
{
    if (auto cached = m_cache.find(date); cached != m_cache.end()) {
        m_retired.push_back(std::move(cached->second));
        m_cache.erase(cached);
    }
}

void CFNKDiary::MergeIndexFile()
{
    auto file = ReadIndexFile();
    if (!file)
        return;
    // The counter only moves up. Dates changed here and not yet saved keep their local entry; the
    // others take the disk's entry, and a differing one retires the cached character.
    m_lastSerial = std::max(m_lastSerial, file->lastSerial);
    for (const auto& [date, entry] : file->index) {
        if (m_changed.count(date))
            continue;
        auto [it, inserted] = m_index.emplace(date, entry);
        if (!inserted && it->second != entry) {
            it->second = entry;
            RetireCached(date);
        }
    }
}

void CFNKDiary::Save()
{
    fnk::DataLockGuard lock;
    MergeIndexFile();
    std::vector<uint8_t> out;
    // Layout: the last serial, then one date, serial and type per entry in ascending date order,
    // all little-endian.
    out.reserve(4 + m_index.size() * kIndexRecordSize);
    AppendI32(out, m_lastSerial);
    for (const auto& [date, entry] : m_index) {
        AppendI32(out, date);
        AppendI32(out, entry.serial);
        AppendI32(out, entry.type);
    }
    if (!fnk::WriteFileAtomically(m_indexPath, std::span<const uint8_t>(out)))
        fnk::ThrowCode(fnk::kErrWrite);
    // The changed set is cleared only after a successful write, so after a failure later merges
    // still favour the local entries.
    m_changed.clear();
}

void CFNKDiary::WriteDay(CFNKCharacter& character)
{
    const std::string& message = character.GetMessage();
    const std::vector<int32_t> ids = character.GetOutfit().ItemIds();
    std::vector<uint8_t> out;
    // The leading record size covers the fixed part, the message bytes and four bytes per item ID;
    // CopyPicture reads it to find picture A.
    AppendI32(out, static_cast<int32_t>(kDayRecordFixedSize + message.size() + 4 * ids.size()));
    // The ID is cut or padded with NUL bytes to exactly kIdSize; ReadDay trims it at the first
    // NUL.
    std::string id = character.GetID().substr(0, kIdSize);
    id.resize(kIdSize, '\0');
    out.insert(out.end(), id.begin(), id.end());
    AppendBlock(out, message);
    AppendI32(out, static_cast<int32_t>(ids.size()));
    for (int32_t itemId : ids)
        AppendI32(out, itemId);

    CFNKImageService& images = CollectionEnvironment::ImageService();
    std::ostringstream pictureA(std::ios::binary);
    std::ostringstream pictureB(std::ios::binary);
    images.RenderDayPicture(character.GetOutfit(), pictureA);
    images.RenderDayAnimation(character.GetOutfit(), pictureB);
    // Each picture is written as a length and then its bytes, A right after the record and B after
    // A.
    AppendBlock(out, pictureA.str());
    AppendBlock(out, pictureB.str());

    // Throws fnk::WriteError with the system's reason.
    fnk::ReplaceFileIfChanged(DayFilePath(character.GetSerial()), std::span<const uint8_t>(out));
}

namespace {

// Reads the record part of a day file (ID, message, item IDs) without the
// pictures behind it; every length is checked against the file's size.
class DayRecordReader {
public:
    // A failed open throws, so the destructor always has a file to close.
    explicit DayRecordReader(const std::string& path) : m_path(path), m_file(std::fopen(path.c_str(), "rb"))
    {
        if (!m_file)
            throw std::runtime_error("cannot read day file " + path);
        // m_left starts as the file's size; if the size cannot be found it stays 0 and every
        // non-empty read fails as too short.
        if (std::fseek(m_file, 0, SEEK_END) == 0) {
            const long size = std::ftell(m_file);
            m_left = size > 0 ? static_cast<uint64_t>(size) : 0;
        }
        std::rewind(m_file);
    }
    ~DayRecordReader() { std::fclose(m_file); }
    DayRecordReader(const DayRecordReader&) = delete;
    DayRecordReader& operator=(const DayRecordReader&) = delete;

    std::string Bytes(uint64_t n, const char* what)
    {
        // The length is checked against the bytes left before allocating, so a corrupt length
        // cannot request a huge buffer.
        if (n > m_left)
            throw std::runtime_error("day file " + m_path + " is too short for its " + what);
        std::string bytes(static_cast<size_t>(n), '\0');
        if (n && std::fread(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
            throw std::runtime_error("cannot read day file " + m_path);
        m_left -= n;
        return bytes;
    }

    int32_t I32(const char* what)
    {
        const std::string b = Bytes(4, what);
        return fnk::ByteReader(b.data(), b.size()).I32LE();
    }

    /// A count of elements of the given size that the file can hold.
    uint64_t Count(uint64_t elementSize, const char* what)
    {
        const int32_t n = I32(what);
        // A negative count, or one whose elements exceed the bytes left, is rejected; the product
        // fits in 64 bits because n is below 2^31.
        if (n < 0 || static_cast<uint64_t>(n) * elementSize > m_left)
            throw std::runtime_error("day file " + m_path + " holds an impossible " + what);
        return static_cast<uint64_t>(n);
    }

private:
    std::string m_path;
    std::FILE* m_file;
    uint64_t m_left = 0;
};

} // namespace

CFNKCharacter* CFNKDiary::ReadDay(int32_t date)
{
    const auto entry = m_index.find(date);
    if (entry == m_index.end())
        throw std::runtime_error("the diary keeps no day " + std::to_string(date));
    DayRecordReader in(DayFilePath(entry->second.serial));
    // The record size is read only to step past it.
    in.I32("record size");   // R, the offset of picture A
    std::string id = in.Bytes(kIdSize, "ID");
    id.erase(std::find(id.begin(), id.end(), '\0'), id.end());
    const std::string message = in.Bytes(in.Count(1, "message length"), "message");
    const uint64_t count = in.Count(4, "item count");
    const std::string ids = in.Bytes(4 * count, "item IDs");
    fnk::ByteReader idReader(ids.data(), ids.size());
    auto outfit = std::make_unique<CFNKOutfit>();
    // The outfit type comes from the index entry; the day file holds none.
    outfit->SetType(entry->second.type);
    for (uint64_t i = 0; i < count; ++i)
        outfit->AddItem(GetItem(idReader.I32LE()));

    auto character = std::make_unique<CFNKCharacter>();
    character->SetID(id);
    character->SetMessage(message);
    character->SetOutfit(std::move(outfit));
    character->SetSerial(entry->second.serial);
    CFNKCharacter* result = character.get();
    // Ownership passes to AddToIndex, which keys the character by the date parsed from its own ID.
    AddToIndex(std::move(character));
    return result;
}

void CFNKDiary::AddToIndex(std::unique_ptr<CFNKCharacter> character)
{
    if (!character)
        throw null_exception();
    const int32_t date = DateOfId(character->GetID());
    // emplace never replaces an existing entry for the date in either map.
    m_index.emplace(date, IndexEntry{character->GetSerial(), character->GetOutfit().GetType()});
    m_cache.emplace(date, std::move(character));
}
