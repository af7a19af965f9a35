/*
 * Builds every data path from one root by string concatenation. Folders end in the platform's
 * preferred separator, and file names are appended to them.
 */
#include "collection/CollectionPaths.h"

CollectionPaths CollectionPaths::FromDataRoot(const std::filesystem::path& root)
{
    const std::string base = root.string();
    const std::string sep(1, std::filesystem::path::preferred_separator);
    // "/data" and "/data/" both give "/data/items/"; an empty root gives "items/".
    const std::string prefix = (base.empty() || base.back() == sep[0]) ? base : base + sep;
    CollectionPaths p;
    p.itemsFolder = prefix + "items" + sep;
    p.categoryIndexFile = p.itemsFolder + "categoryindex";
    p.diaryFolder = prefix + "diary" + sep;
    p.diaryIndexFile = p.diaryFolder + "diaryindex";
    p.sheetInfoFile = p.diaryFolder + "sheetinfo";
    return p;
}
