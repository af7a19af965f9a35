#pragma once
// The diary: the index of kept days (date -> serial number and outfit
// type) in the diary index file, one day file per saved character named
// by its serial number, and a cache of characters read. The index is
// written atomically whenever it changes as well as at destruction.

#include "collection/CFNKCharacter.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CFNKDiary {
public:
    static constexpr int32_t kFirstSerialBase = 10000;   ///< counter before any index is read
    static constexpr size_t kIndexRecordSize = 12;
    static constexpr size_t kDayRecordFixedSize = 20;
    static constexpr size_t kIdSize = 8;

    struct IndexEntry {
        int32_t serial = 0;
        int32_t type = 0;
        bool operator==(const IndexEntry&) const = default;
    };

    /// diaryFolder ends with a separator.
    CFNKDiary(std::string diaryFolder, std::string indexPath);
    /// Saves the index (a failure is swallowed here; call Save first to
    /// see it) and deletes the cached characters.
    virtual ~CFNKDiary();

    /// Stores the character as the day of its ID: a new serial number, the
    /// outfit type set to 0, the day file written with pictures A and B,
    /// the index saved, all under the data lock after taking in what other
    /// processes kept. A day already kept for the date is replaced (its old
    /// file stays on disk). When anything fails the diary, its files and
    /// the character are left as they were and the error is raised.
    virtual void SaveCharacter(CFNKCharacter& character);
    virtual bool HasDate(int32_t date) const;
    /// Adds date -> day for each date 1 to 32 of the month the index holds.
    virtual void GetMonth(int32_t year, int32_t month, std::map<int32_t, CFNKCharacter*>& days);
    /// The cached day, or the day read from its file (std::runtime_error
    /// when the index lacks the date or the file is missing or malformed).
    virtual CFNKCharacter* GetDay(int32_t date);
    virtual CFNKCharacter* GetDayYMD(int32_t year, int32_t month, int32_t day);
    /// Reads the index file; a missing file leaves it empty.
    virtual void Load();
    /// Writes the index file atomically under the data lock, after taking
    /// in what other processes kept; 'IO00' on failure.
    virtual void Save();
    /// Writes the character's day file (record, picture A, picture B).
    virtual void WriteDay(CFNKCharacter& character);
    /// Reads the day file of a date into a new cached character.
    virtual CFNKCharacter* ReadDay(int32_t date);
    /// Inserts date -> (serial, type) and date -> character; existing keys
    /// keep their entries (the character is then dropped).
    virtual void AddToIndex(std::unique_ptr<CFNKCharacter> character);

    /// Whether destruction writes the index (on by default; off for
    /// readers such as the command-line tool that must not touch the data).
    void SetSaveOnDestruction(bool save) { m_saveOnDestruction = save; }
    /// The path of the day file of a serial number.
    std::string DayFilePath(int32_t serial) const;
    int32_t LastSerial() const { return m_lastSerial; }
    const std::map<int32_t, IndexEntry>& Index() const { return m_index; }
    /// Decimal value of a character ID (leading digits), as dates are kept.
    static int32_t DateOfId(const std::string& id);

private:
    struct IndexFile {
        int32_t lastSerial = kFirstSerialBase;
        std::map<int32_t, IndexEntry> index;
    };
    /// The index file as it is on disk; nothing when it is missing.
    std::optional<IndexFile> ReadIndexFile() const;
    /// Takes in what other processes kept since this diary read the index:
    /// the dates this process changed since its last save stay as they are
    /// here, the others follow the file, and the serial counter never goes
    /// back. Runs under the data lock.
    void MergeIndexFile();
    void RetireCached(int32_t date);

    std::string m_folder;
    std::string m_indexPath;
    int32_t m_lastSerial = kFirstSerialBase;
    std::map<int32_t, IndexEntry> m_index;
    std::map<int32_t, std::unique_ptr<CFNKCharacter>> m_cache;
    /// Cached characters replaced by a new save while a caller may still
    /// hold them; freed with the diary.
    std::vector<std::unique_ptr<CFNKCharacter>> m_retired;
    bool m_saveOnDestruction = true;
    /// Dates saved by this process whose index entry is not on disk yet.
    std::set<int32_t> m_changed;
};
