/*
 * Builds and caches what the page shows of each package, per shelf and file name: a title, the
 * greeting converted from CP932, the sorted clothes, and PNG figures and thumbnails drawn on
 * demand. Current is the one place that compares a package's stamp from the library with the
 * cached one and rebuilds the record when they differ, which drops pictures drawn from older
 * bytes. Entries, FigurePng and ThumbnailPng all call it with m_mutex held. The picture methods
 * look in the cache, release m_mutex, take the shared drawing mutex, look again, draw, and keep
 * the result only if the stamp is still the one they began with.
 */
#include "PackageCatalog.h"

#include "PackagePictures.h"
#include "collection/PackageParser.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <tuple>

namespace service {

namespace pkg = fnk::package;
using Shelf = ContentLibrary::Shelf;

namespace {

/// The package's message (stored as CP932) in UTF-8; empty when it does not convert.
std::string MessageText(const std::string& cp932)
{
    // An empty message and the text "0" both count as no message.
    if (cp932.empty() || cp932 == "0")
        return {};
    iconv_t cd = iconv_open("UTF-8", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // The buffer allows three output bytes per input byte plus a few; text that still does not fit
    // makes iconv fail, and the result is then empty, as it is for bytes that are not valid CP932.
    std::string out(cp932.size() * 3 + 4, '\0');
    char* in = const_cast<char*>(cp932.data());
    size_t inLeft = cp932.size();
    char* o = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return {};
    // Trims the buffer to the bytes iconv actually wrote.
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

PackageCatalog::PackageCatalog(const ContentLibrary& library) : m_library(library) {}

std::string PackageCatalog::CategoryName(int32_t category)
{
    static const std::array<const char*, 8> kNames{{
        "トップス", "ボトムス・ワンピース", "アウター", "わふく", "くつ・くつした", "ヘア・かお・めがね", "こもの", "そのほか",
    }};
    // Any number outside 0 to 7 falls back to the last name.
    if (category >= 0 && category < static_cast<int32_t>(kNames.size()))
        return kNames[static_cast<size_t>(category)];
    return "そのほか";
}

std::string PackageCatalog::Title(Shelf shelf, const std::string& name)
{
    std::string stem = name.substr(0, name.size() - 4); // without ".fnk"
    // For example, "free-01.fnk" on the Free shelf becomes "Free Fennock 01"; on another shelf,
    // "items-summer.fnk" maps to its theme title, while "items-extra.fnk" gets the generic prefix
    // followed by "extra".
    if (shelf == Shelf::Free) {
        if (stem.starts_with("free-"))
            stem = stem.substr(5);
        return "Free Fennock " + stem;
    }
    static const std::array<std::pair<const char*, const char*>, 7> kThemes{{
        {"spring", "はるのアイテム"},
        {"summer", "なつのアイテム"},
        {"autumn", "あきのアイテム"},
        {"winter", "ふゆのアイテム"},
        {"wafuku", "わふくのアイテム"},
        {"school", "がっこうのアイテム"},
        {"fun", "おたのしみアイテム"},
    }};
    if (stem.starts_with("items-"))
        stem = stem.substr(6);
    for (const auto& [key, title] : kThemes)
        if (stem == key)
            return title;
    return "アイテムセット " + stem;
}

PackageCatalog::Cached* PackageCatalog::Current(Shelf shelf, const std::string& name)
{
    // A missing stamp means the package is no longer listed, so its record and its pictures are
    // forgotten.
    const auto stamp = m_library.Stamp(shelf, name);
    const Key key{shelf, name};
    if (!stamp) {
        m_cache.erase(key);
        return nullptr;
    }
    auto it = m_cache.find(key);
    // With the same stamp, the record and any pictures already drawn are reused as they are.
    if (it != m_cache.end() && it->second.stamp == *stamp)
        return &it->second;

    // A changed or first-seen package gets a whole new record, so pictures drawn from older bytes
    // are never served.
    Cached fresh;
    fresh.stamp = *stamp;
    auto entry = std::make_shared<CatalogEntry>();
    entry->shelf = shelf;
    entry->name = name;
    entry->title = Title(shelf, name);
    const auto bytes = m_library.Get(shelf, name);
    // The file can vanish between taking the stamp and reading it; it is then treated as not
    // listed.
    if (!bytes) {
        m_cache.erase(key);
        return nullptr;
    }
    entry->bytes = bytes->size();
    // A package that does not parse is still cached, marked unreadable, so it is not parsed again
    // until its stamp changes.
    try {
        const pkg::PackageContents contents = pkg::PackageParser::Parse(*bytes);
        entry->greeting = MessageText(contents.headerText);
        std::vector<std::tuple<int32_t, int32_t, int32_t>> clothes; // category, order, ID
        // Only categories 0 to 7 count as clothes. The tuples sort by category, then order, then
        // ID, so (2, 1, 50) and (0, 3, 7) list ID 7 before ID 50.
        for (const auto& record : contents.records)
            if (record.category >= 0 && record.category <= 7)
                clothes.emplace_back(record.category, record.order, record.id);
        std::sort(clothes.begin(), clothes.end());
        for (const auto& [category, order, id] : clothes)
            entry->clothes.push_back({id, category});
    } catch (const pkg::PackageError&) {
        entry->readable = false;
    }
    fresh.entry = std::move(entry);
    // operator[] inserts a default record for a new key, and the fresh record then replaces it
    // whole.
    auto& slot = m_cache[key];
    slot = std::move(fresh);
    return &slot;
}

std::vector<std::shared_ptr<const CatalogEntry>> PackageCatalog::Entries(Shelf shelf)
{
    std::vector<std::shared_ptr<const CatalogEntry>> entries;
    // The listing is read before m_mutex is taken, so directory work does not hold up other
    // threads; entries come back in the order List gives.
    const auto names = m_library.List(shelf);
    std::lock_guard lock(m_mutex);
    for (const auto& name : names)
        if (Cached* c = Current(shelf, name))
            entries.push_back(c->entry);
    return entries;
}

std::shared_ptr<const std::string> PackageCatalog::FigurePng(const std::string& name)
{
    std::string stamp;
    {
        std::lock_guard lock(m_mutex);
        Cached* c = Current(Shelf::Free, name);
        // A figure that failed once is not tried again until the file changes.
        if (!c || !c->entry->readable || c->figureFailed)
            return nullptr;
        if (c->figure)
            return c->figure;
        stamp = c->stamp;
    }
    // m_mutex is released before drawing, so listings are not blocked while a picture is drawn.
    // Both picture methods always take the drawing mutex before m_mutex, never the other way
    // round.
    std::lock_guard drawing(PackagePictures::DrawingMutex());
    {
        // Another request may have drawn it meanwhile.
        std::lock_guard lock(m_mutex);
        Cached* c = Current(Shelf::Free, name);
        // Matching the stamp keeps a figure drawn from older bytes from being returned.
        if (c && c->stamp == stamp && c->figure)
            return c->figure;
    }
    std::shared_ptr<const std::string> png;
    if (const auto bytes = m_library.Get(Shelf::Free, name)) {
        try {
            // Drawn at twice the size shown, for sharp pictures on dense screens.
            png = std::make_shared<const std::string>(
                PackagePictures::Png(PackagePictures::Figure(*bytes, PackagePictures::kFigureSize * 2)));
        } catch (const PictureError&) {
        }
    }
    std::lock_guard lock(m_mutex);
    Cached* c = Current(Shelf::Free, name);
    // The picture is stored only when the package did not change while it was drawn; otherwise it
    // is returned but not kept.
    if (c && c->stamp == stamp) {
        c->figure = png;
        c->figureFailed = !png;
    }
    return png;
}

std::shared_ptr<const std::string> PackageCatalog::ThumbnailPng(const std::string& name, int32_t itemId)
{
    std::string stamp;
    {
        std::lock_guard lock(m_mutex);
        Cached* c = Current(Shelf::Items, name);
        if (!c || !c->entry->readable)
            return nullptr;
        const auto& clothes = c->entry->clothes;
        // Only IDs listed among the clothes are drawn, so an unknown ID costs no parse.
        if (std::none_of(clothes.begin(), clothes.end(), [&](const CatalogItem& i) { return i.id == itemId; }))
            return nullptr;
        if (auto it = c->thumbnails.find(itemId); it != c->thumbnails.end())
            return it->second;
        stamp = c->stamp;
    }
    std::lock_guard drawing(PackagePictures::DrawingMutex());
    {
        // Another request may have drawn this thumbnail, or failed to, while this one waited.
        std::lock_guard lock(m_mutex);
        Cached* c = Current(Shelf::Items, name);
        if (c && c->stamp == stamp)
            if (auto it = c->thumbnails.find(itemId); it != c->thumbnails.end())
                return it->second;
    }
    std::shared_ptr<const std::string> png;
    if (const auto bytes = m_library.Get(Shelf::Items, name)) {
        try {
            // Drawn at twice the size shown, for sharp pictures on dense screens.
            png = std::make_shared<const std::string>(PackagePictures::Png(
                PackagePictures::Thumbnail(*bytes, itemId, PackagePictures::kThumbnailSize * 2)));
        } catch (const PictureError&) {
        }
    }
    std::lock_guard lock(m_mutex);
    Cached* c = Current(Shelf::Items, name);
    // As with figures, a result is kept only if the stamp is unchanged.
    if (c && c->stamp == stamp)
        c->thumbnails[itemId] = png; // a failure is remembered as null too
    return png;
}

} // namespace service
