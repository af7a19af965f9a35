#pragma once
// The data paths handed to the collection library at start-up. Folder
// prefixes end with a path separator, so a file or folder path is the
// prefix followed by its name.

#include <filesystem>
#include <string>

struct CollectionPaths {
    std::string itemsFolder;        ///< "<root>/items/"
    std::string categoryIndexFile;  ///< "<root>/items/categoryindex"
    std::string diaryFolder;        ///< "<root>/diary/"
    std::string diaryIndexFile;     ///< "<root>/diary/diaryindex"
    std::string sheetInfoFile;      ///< "<root>/diary/sheetinfo"

    /// The paths of a data root laid out as the program keeps it.
    static CollectionPaths FromDataRoot(const std::filesystem::path& root);
};
