#pragma once
// What the DIVOROVARU ZAR page shows of each package on the shelves: its
// title, greeting and clothes, and its pictures as PNG. Everything is kept
// after the first time and made again only when the package's file
// changes, so a warm page costs a directory listing and one stat per
// package. Safe to use from several request threads.

#include "ContentLibrary.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace service {

struct CatalogItem {
    int32_t id = 0;
    int32_t category = 0;
};

struct CatalogEntry {
    ContentLibrary::Shelf shelf = ContentLibrary::Shelf::Free;
    std::string name;      ///< file name, "free-01.fnk"
    std::string title;     ///< UTF-8, for people
    std::string greeting;  ///< UTF-8, the package's message (may be empty)
    size_t bytes = 0;
    bool readable = true;  ///< false: the package does not parse (listed without pictures)
    std::vector<CatalogItem> clothes; ///< the clothing items it carries, in closet order
};

class PackageCatalog {
public:
    explicit PackageCatalog(const ContentLibrary& library);

    /// Every package on a shelf, in file name order.
    std::vector<std::shared_ptr<const CatalogEntry>> Entries(ContentLibrary::Shelf shelf);
    /// PNG of a Free Fennock's figure; null for a package not listed or one
    /// that cannot be drawn.
    std::shared_ptr<const std::string> FigurePng(const std::string& name);
    /// PNG of the thumbnail of one item of an item package; null as above.
    std::shared_ptr<const std::string> ThumbnailPng(const std::string& name, int32_t itemId);

    /// The closet's name of a category (0 to 7), in Japanese.
    static std::string CategoryName(int32_t category);
    /// The title shown for a package file name.
    static std::string Title(ContentLibrary::Shelf shelf, const std::string& name);

private:
    struct Cached {
        std::string stamp;
        std::shared_ptr<const CatalogEntry> entry;
        std::shared_ptr<const std::string> figure;
        std::map<int32_t, std::shared_ptr<const std::string>> thumbnails;
        bool figureFailed = false;
    };
    using Key = std::pair<ContentLibrary::Shelf, std::string>;

    /// The current cache record of a listed package (read when it changed);
    /// null when not listed. Called with m_mutex held.
    Cached* Current(ContentLibrary::Shelf shelf, const std::string& name);

    const ContentLibrary& m_library;
    std::mutex m_mutex;       ///< guards m_cache
    std::map<Key, Cached> m_cache;
};

} // namespace service
