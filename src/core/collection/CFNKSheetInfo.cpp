/*
 * Keeps two state bytes per month key in a map and stores them as a flat run of 6-byte records: a
 * 4-byte little-endian key, then the two bytes. Load replaces the map with the file's accepted
 * records. SetState writes through to disk only when a value actually changes. Save first merges
 * the records already on disk under the data lock, then rewrites the whole file atomically.
 */
#include "collection/CFNKSheetInfo.h"

#include "AtomicFile.h"
#include "ByteReader.h"
#include "DataLock.h"
#include "LibraryErrors.h"
#include "collection/CollectionEnvironment.h"

#include <vector>

namespace {
constexpr uint64_t kMaxSheetInfoSize = 16ull * 1024 * 1024;
}

CFNKSheetInfo::CFNKSheetInfo(std::string path) : m_path(std::move(path)) {}

void CFNKSheetInfo::Load()
{
    m_records.clear();
    // When no bytes come back, the map stays empty.
    const auto bytes = fnk::ReadFileBounded(m_path, kMaxSheetInfoSize);
    if (!bytes)
        return;
    fnk::ByteReader in(*bytes);
    // Trailing bytes shorter than a record are ignored; a 14-byte file yields two records and
    // drops its last 2 bytes.
    while (in.Has(kRecordSize)) {
        const int32_t key = in.I32LE();
        const uint8_t first = in.U8();
        const uint8_t second = in.U8();
        // emplace keeps the first record when a key appears twice in the file.
        if (CollectionEnvironment::AcceptsMonth(key))
            m_records.emplace(key, std::make_pair(first, second));
    }
}

void CFNKSheetInfo::Save()
{
    // Months another process marked since this one read the file are kept.
    fnk::DataLockGuard lock;
    // emplace never overwrites, so a month already in memory keeps this process's values; only
    // months found solely on disk are added.
    if (const auto bytes = fnk::ReadFileBounded(m_path, kMaxSheetInfoSize)) {
        fnk::ByteReader in(*bytes);
        while (in.Has(kRecordSize)) {
            const int32_t key = in.I32LE();
            const uint8_t first = in.U8();
            const uint8_t second = in.U8();
            if (CollectionEnvironment::AcceptsMonth(key))
                m_records.emplace(key, std::make_pair(first, second));
        }
    }
    std::vector<uint8_t> out;
    out.reserve(m_records.size() * kRecordSize);
    for (const auto& [key, states] : m_records) {
        // The unsigned cast keeps a negative key's bit pattern; key 20240300 (0x0134D7AC) is
        // written as AC D7 34 01.
        const auto v = static_cast<uint32_t>(key);
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        out.push_back(states.first);
        out.push_back(states.second);
    }
    // On failure the map still holds the merged records.
    if (!fnk::WriteFileAtomically(m_path, std::span<const uint8_t>(out)))
        fnk::ThrowCode(fnk::kErrWrite);
}

uint8_t CFNKSheetInfo::GetState(int32_t monthKey, int which) const
{
    auto it = m_records.find(monthKey);
    if (it == m_records.end())
        return which == 0 ? 1 : 0;
    return which == 0 ? it->second.first : it->second.second;
}

void CFNKSheetInfo::SetState(int32_t monthKey, uint8_t first, uint8_t second)
{
    // An existing month is compared first, so setting unchanged values costs no disk write.
    auto [it, inserted] = m_records.emplace(monthKey, std::make_pair(first, second));
    if (!inserted) {
        if (it->second == std::make_pair(first, second))
            return;
        it->second = {first, second};
    }
    Save();
}
