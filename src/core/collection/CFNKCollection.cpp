/*
 * Keeps the single collection in a function-local holder. Create builds the diary, catalogue and
 * sheet information and loads each in turn, first shutting down any earlier collection; Instance
 * throws until then. Shutdown saves and destroys the parts in a fixed order and keeps the first
 * failure.
 */
#include "collection/CFNKCollection.h"

#include "LibraryErrors.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCache.h"
#include "collection/CFNKItemCollection.h"
#include "collection/CollectionEnvironment.h"

#include <exception>

namespace {
std::unique_ptr<CFNKCollection>& Holder()
{
    static std::unique_ptr<CFNKCollection> collection;
    return collection;
}
} // namespace

CFNKCollection::CFNKCollection()
{
    const CollectionPaths& paths = CollectionEnvironment::Paths();
    m_diary = std::make_unique<CFNKDiary>(paths.diaryFolder, paths.diaryIndexFile);
    m_diary->Load();
    m_catalogue = std::make_unique<CFNKItemCatalogue>(paths.categoryIndexFile);
    m_catalogue->Load();
    m_sheetInfo = std::make_unique<CFNKSheetInfo>(paths.sheetInfoFile);
    m_sheetInfo->Load();
}

CFNKCollection::~CFNKCollection() = default;

CFNKCollection& CFNKCollection::Create()
{
    // The earlier collection is written and torn down before the new one loads; if one of those
    // writes fails, Create throws and no new collection is made.
    if (Holder())
        Shutdown();
    Holder().reset(new CFNKCollection());
    return *Holder();
}

CFNKCollection& CFNKCollection::Instance()
{
    if (!Holder())
        throw null_exception();
    return *Holder();
}

bool CFNKCollection::Exists() { return Holder() != nullptr; }

void CFNKCollection::Shutdown()
{
    // Emptying the holder first makes Instance throw and a nested Shutdown return during teardown.
    std::unique_ptr<CFNKCollection> collection = std::move(Holder());
    if (!collection)
        return;
    std::exception_ptr firstError;
    // Each write runs even after an earlier one failed; only the first exception is kept, and it
    // is rethrown once the cache is cleared.
    auto attempt = [&firstError](auto&& write) {
        try {
            write();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    };
    // The sheet information is saved while the collection still owns it; diary and catalogue are
    // moved out so deleting the collection does not destroy them before their saves.
    attempt([&] { collection->m_sheetInfo->Save(); });
    auto diary = std::move(collection->m_diary);
    auto catalogue = std::move(collection->m_catalogue);
    collection.reset();
    attempt([&] { diary->Save(); });
    diary.reset();
    attempt([&] { catalogue->Save(); });
    catalogue.reset();
    CFNKItemCache::Instance().Clear();
    if (firstError)
        std::rethrow_exception(firstError);
}

void CFNKCollection::SaveCharacter(CFNKCharacter& character)
{
    m_diary->SaveCharacter(character);
    m_catalogue->AddItems(character.GetOutfit());
}

bool CFNKCollection::HasDate(int32_t date) const { return m_diary->HasDate(date); }

bool CFNKCollection::HasDayYMD(int32_t year, int32_t month, int32_t day) const
{
    // Packs the parts as decimal digits, month in the hundreds and day in the units; month 3 and
    // day 4 add 304.
    return m_diary->HasDate(year * 10000 + month * 100 + day);
}

void CFNKCollection::GetMonth(int32_t year, int32_t month, std::map<int32_t, CFNKCharacter*>& days)
{
    m_diary->GetMonth(year, month, days);
}

CFNKCharacter* CFNKCollection::GetDayYMD(int32_t year, int32_t month, int32_t day)
{
    return m_diary->GetDayYMD(year, month, day);
}

CFNKCategory* CFNKCollection::GetCategory(int32_t category) { return m_catalogue->GetCategory(category); }

void CFNKCollection::AddItems(CFNKItemCollection& items) { m_catalogue->AddItems(items); }

int CFNKCollection::AddItem(CFNKItem* item) { return m_catalogue->AddItem(item); }

void CFNKCollection::MoveToTrash(CFNKItem* item) { m_catalogue->MoveToTrash(item); }

void CFNKCollection::RestoreFromTrash(CFNKItem* item) { m_catalogue->RestoreFromTrash(item); }
