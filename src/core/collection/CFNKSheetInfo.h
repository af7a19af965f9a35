#pragma once
// The per-month completion marks of the diary mount: month key
// (year * 10000 + month * 100) -> two state bytes, kept in the sheet
// information file. Written atomically whenever a mark changes.

#include <cstdint>
#include <map>
#include <string>
#include <utility>

class CFNKSheetInfo {
public:
    static constexpr size_t kRecordSize = 6;

    explicit CFNKSheetInfo(std::string path);

    /// Reads the file; records the edition rejects are dropped, a missing
    /// file reads as empty.
    void Load();
    /// Writes the file atomically in ascending key order; 'IO00' on failure.
    void Save();
    /// State byte 0 or 1 of a month; a month without a record answers 1
    /// for the first byte and 0 for the second.
    uint8_t GetState(int32_t monthKey, int which) const;
    /// Sets both state bytes of a month and saves when they changed.
    void SetState(int32_t monthKey, uint8_t first, uint8_t second);
    const std::map<int32_t, std::pair<uint8_t, uint8_t>>& Records() const { return m_records; }

private:
    std::string m_path;
    std::map<int32_t, std::pair<uint8_t, uint8_t>> m_records;
};
