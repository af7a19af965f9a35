#pragma once
// The closet catalogue: nine index maps (categories 0 to 8, 8 the trash)
// from item ID to index entry, the category lists built from them on
// first use, and the category index file that keeps them. Every change is
// written to the file at once (atomically) as well as at destruction.

#include "collection/CFNKCatalogueEntry.h"
#include "collection/CFNKCategory.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CFNKItem;
class CFNKItemCollection;

class CFNKItemCatalogue {
public:
    static constexpr int32_t kCategoryCount = 9;
    static constexpr int32_t kTrash = 8;
    static constexpr int32_t kBody = 9;
    static constexpr size_t kRecordSize = 12;

    /// indexPath: the category index file.
    explicit CFNKItemCatalogue(std::string indexPath);
    /// Writes the category index (a failure is swallowed here; call Save
    /// first to see it), then deletes lists and entries.
    virtual ~CFNKItemCatalogue();

    /// The list of a category, built on first use from its index map (items
    /// that cannot be read are left out). Category 9 gives null; any other
    /// number outside 0 to 8 raises std::out_of_range.
    virtual CFNKCategory* GetCategory(int32_t category);
    /// Moves an item to the trash with the next trash order number.
    /// A null item raises std::invalid_argument.
    virtual void MoveToTrash(CFNKItem* item);
    /// Moves an item from the trash back to its own category.
    virtual void RestoreFromTrash(CFNKItem* item);
    /// Adds a received item. A body (category 9) is not added (result 9);
    /// an item in the trash stays there (result 1); otherwise it is listed,
    /// indexed and the index saved (result 1, or 'IO00' raised).
    virtual int AddItem(CFNKItem* item);
    /// AddItem for every item of a collection, saving the index once.
    virtual void AddItems(CFNKItemCollection& items);
    /// Reads the index file; a missing file leaves every map empty, and a
    /// record with a category outside 0 to 8 ends loading there.
    virtual void Load();
    /// Writes the index file atomically under the data lock, after taking
    /// in what other processes added or moved since (entries this process
    /// changed since its last save stay as they are here); 'IO00' on
    /// failure.
    virtual void Save();
    /// Inserts the item's (category, ID, order number); an existing entry
    /// for the ID is kept.
    virtual void AddIndexEntry(CFNKItem* item);
    /// A new empty list.
    virtual std::unique_ptr<CFNKCategory> MakeList() const;

    /// The index map of a category 0 to 8 (std::out_of_range otherwise).
    const std::map<int32_t, CFNKCatalogueEntry>& IndexMap(int32_t category) const;
    const std::string& IndexPath() const { return m_path; }

private:
    /// AddItem without saving; true when an entry was added.
    bool Add(CFNKItem* item);
    std::map<int32_t, CFNKCatalogueEntry>& Map(int32_t category);
    CFNKCategory* ListIfBuilt(int32_t category);
    /// The index file's records (category 0 to 8, ID, order) up to the
    /// first record outside 0 to 8; empty when the file is missing.
    std::vector<CFNKCatalogueEntry> ReadIndexFile() const;
    void MergeIndexFile();

    std::array<std::map<int32_t, CFNKCatalogueEntry>, kCategoryCount> m_maps;
    std::map<int32_t, std::unique_ptr<CFNKCategory>> m_lists;
    std::string m_path;
    /// Item IDs added or moved by this process since its last save.
    std::set<int32_t> m_changed;
};
