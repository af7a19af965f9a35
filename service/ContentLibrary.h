#pragma once
// The packages the stand-in service hands out: the package of each day,
// Free Fennock packages and item packages. They come from a content folder
//   <dir>/daily/<yyyymmdd>.fnk, <dir>/free/*.fnk, <dir>/items/*.fnk
// and, for whatever the folder lacks, are made on the fly with the package
// writer, so the service works before any content exists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace service {

class ContentLibrary {
public:
    enum class Shelf { Free, Items };

    /// dir may be empty or missing.
    explicit ContentLibrary(std::string dir);

    /// The character package for a date yyyymmdd (already inside the
    /// edition's period).
    std::vector<uint8_t> DailyPackage(int date) const;
    /// File names offered on a shelf ("free-1.fnk", ...), sorted.
    std::vector<std::string> List(Shelf shelf) const;
    /// A package from a shelf by its listed name; nothing for a name not listed.
    std::optional<std::vector<uint8_t>> Get(Shelf shelf, const std::string& name) const;

    /// What identifies the current version of a listed package: its file's
    /// size and modification time, or "made" for a package made on the
    /// fly; nothing for a name not listed.
    std::optional<std::string> Stamp(Shelf shelf, const std::string& name) const;

    /// True for a plain file name: letters, digits, "-", "_", ending ".fnk",
    /// at most 64 characters (so no path can be smuggled in).
    static bool IsPackageName(const std::string& name);

    /// The packages made when the folder has none (also used by tests).
    static std::vector<uint8_t> MakeDailyPackage(int date);
    static std::vector<uint8_t> MakeFreePackage(int number);
    static std::vector<uint8_t> MakeItemPackage(int number);

private:
    std::string ShelfDir(Shelf shelf) const;

    std::string m_dir;
};

} // namespace service
