#pragma once
// The process-wide facade through which the windows and the message
// exchanger reach the diary, the closet catalogue and the sheet
// information. Start-up makes it with Create; Shutdown writes everything
// in the fixed order and empties the item cache.

#include "collection/CFNKDiary.h"
#include "collection/CFNKItemCatalogue.h"
#include "collection/CFNKSheetInfo.h"

#include <cstdint>
#include <map>
#include <memory>

class CFNKItemCollection;

class CFNKCollection {
public:
    /// Creates the collection over the configured paths: the diary (index
    /// loaded), the catalogue (category index loaded) and the sheet
    /// information (loaded). Replaces a collection made before.
    static CFNKCollection& Create();
    /// The collection; null_exception before Create or after Shutdown.
    static CFNKCollection& Instance();
    static bool Exists();
    /// Writes the sheet information, deletes the collection, the diary
    /// (index written) and the catalogue (category index written), and
    /// empties the item cache. Everything is torn down even when a write
    /// fails; the first failure ('IO00') is raised afterwards.
    static void Shutdown();

    virtual ~CFNKCollection();

    /// Keeps the character in the diary, then adds each of its items to
    /// the catalogue in outfit order.
    virtual void SaveCharacter(CFNKCharacter& character);
    virtual bool HasDate(int32_t date) const;
    virtual bool HasDayYMD(int32_t year, int32_t month, int32_t day) const;
    virtual void GetMonth(int32_t year, int32_t month, std::map<int32_t, CFNKCharacter*>& days);
    virtual CFNKCharacter* GetDayYMD(int32_t year, int32_t month, int32_t day);
    virtual CFNKCategory* GetCategory(int32_t category);
    /// AddItem for every item of the collection.
    virtual void AddItems(CFNKItemCollection& items);
    virtual int AddItem(CFNKItem* item);
    virtual void MoveToTrash(CFNKItem* item);
    virtual void RestoreFromTrash(CFNKItem* item);

    CFNKDiary& Diary() { return *m_diary; }
    CFNKItemCatalogue& Catalogue() { return *m_catalogue; }
    CFNKSheetInfo& SheetInfo() { return *m_sheetInfo; }

private:
    CFNKCollection();

    std::unique_ptr<CFNKDiary> m_diary;
    std::unique_ptr<CFNKItemCatalogue> m_catalogue;
    std::unique_ptr<CFNKSheetInfo> m_sheetInfo;
};
