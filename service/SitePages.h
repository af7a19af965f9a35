#pragma once
// The web pages of both editions: home (press), information, help and the
// DIVOROVARU ZAR, with the stale-code page, the shared style sheet and the
// addresses of everything they link to. Pages are plain HTML5 in Japanese
// that read and download without scripts.

#include "PackageCatalog.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace service {

/// The addresses of one edition.
struct EditionPaths {
    bool primary;
    const char* programs; ///< folder of the four programs
    const char* press;
    const char* info;
    const char* use;
    const char* cbox;     ///< DIVOROVARU ZAR page, without its "?"
};

inline constexpr std::array<EditionPaths, 2> kEditions = {
    EditionPaths{true, "/fennock/syst/cgi-bin/", "/fennock/press/", "/fennock/info/", "/fennock/use/",
                 "/fennock/cbox/index.cgi"},
    EditionPaths{false, "/fennock/sys/cgi-bin/", "/fennock/", "/cgi-bin/fennock/info/index.cgi",
                 "/fennock/kestrel/use/", "/cgi-bin/fennock/cbox/index.cgi"},
};

/// Shared addresses of the pages' files.
namespace site {
inline constexpr const char* kStyleSheet = "/fennock/site/vantrelle.css";
inline constexpr const char* kFavicon = "/fennock/site/favicon.png";
/// The calendar and diary pictures of an edition: ".../calendar-primary.png" and so on.
inline constexpr const char* kSitePictures = "/fennock/site/";
inline constexpr const char* kFilesPrefix = "/fennock/cbox/files/";
inline constexpr const char* kPicturesPrefix = "/fennock/cbox/pictures/";
/// The media type of a package file (".fnk"), as the desktop registers it.
inline constexpr const char* kPackageType = "application/x-vantrelle-package";
} // namespace site

class SitePages {
public:
    /// today: the real date yyyymmdd, for the month colour of the pages.
    static std::string Home(const EditionPaths& edition, int today);
    static std::string Information(const EditionPaths& edition, int today);
    static std::string Help(const EditionPaths& edition, int today);
    /// The DIVOROVARU ZAR page; query is the page's own "client_id=...&otc=..."
    /// (already checked), appended to every download address.
    static std::string Cbox(const EditionPaths& edition, int today, const std::string& query,
                            const std::vector<std::shared_ptr<const CatalogEntry>>& free,
                            const std::vector<std::shared_ptr<const CatalogEntry>>& items);
    /// The friendly page for a missing, stale or foreign one-time code.
    static std::string Stale(const EditionPaths& edition, int today);
    static std::string StyleSheet();

    /// Text made safe for HTML element content and attribute values.
    static std::string Escape(const std::string& text);
    /// The month colour (1 to 12) as "#rrggbb".
    static std::string MonthColour(int month);
};

} // namespace service
