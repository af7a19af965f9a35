#include "ContentLibrary.h"

#include "AtomicFile.h"
#include "collection/PackageFormat.h"
#include "collection/PackageWriter.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace service {

namespace fs = std::filesystem;
using fnk::package::PackageSpec;
using fnk::package::PackageWriter;

namespace {

constexpr int kGeneratedFree = 3;
constexpr int kGeneratedItems = 2;

std::optional<std::vector<uint8_t>> ReadPackageFile(const fs::path& path)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return std::nullopt;
    return fnk::ReadFileBounded(path, fnk::package::kMaxPackageFileSize);
}

} // namespace

ContentLibrary::ContentLibrary(std::string dir) : m_dir(std::move(dir)) {}

bool ContentLibrary::IsPackageName(const std::string& name)
{
    if (name.size() < 5 || name.size() > 64 || !name.ends_with(".fnk"))
        return false;
    return std::all_of(name.begin(), name.end() - 4, [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
    });
}

std::string ContentLibrary::ShelfDir(Shelf shelf) const
{
    if (m_dir.empty())
        return {};
    return (fs::path(m_dir) / (shelf == Shelf::Free ? "free" : "items")).string();
}

std::vector<uint8_t> ContentLibrary::DailyPackage(int date) const
{
    if (!m_dir.empty()) {
        char name[32];
        std::snprintf(name, sizeof name, "%08d.fnk", date);
        if (auto bytes = ReadPackageFile(fs::path(m_dir) / "daily" / name))
            return *bytes;
    }
    return MakeDailyPackage(date);
}

std::vector<std::string> ContentLibrary::List(Shelf shelf) const
{
    std::vector<std::string> names;
    std::string dir = ShelfDir(shelf);
    std::error_code ec;
    if (!dir.empty() && fs::is_directory(dir, ec)) {
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (IsPackageName(name) && entry.is_regular_file(ec))
                names.push_back(name);
        }
    }
    if (names.empty()) {
        int count = shelf == Shelf::Free ? kGeneratedFree : kGeneratedItems;
        for (int i = 1; i <= count; ++i)
            names.push_back((shelf == Shelf::Free ? "free-" : "items-") + std::to_string(i) + ".fnk");
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::vector<uint8_t>> ContentLibrary::Get(Shelf shelf, const std::string& name) const
{
    if (!IsPackageName(name))
        return std::nullopt;
    auto names = List(shelf);
    if (std::find(names.begin(), names.end(), name) == names.end())
        return std::nullopt;
    std::string dir = ShelfDir(shelf);
    if (!dir.empty())
        if (auto bytes = ReadPackageFile(fs::path(dir) / name))
            return bytes;
    // A generated name: "free-N.fnk" or "items-N.fnk".
    std::string prefix = shelf == Shelf::Free ? "free-" : "items-";
    if (!name.starts_with(prefix))
        return std::nullopt;
    int number = std::atoi(name.substr(prefix.size()).c_str());
    return shelf == Shelf::Free ? MakeFreePackage(number) : MakeItemPackage(number);
}

std::vector<uint8_t> ContentLibrary::MakeDailyPackage(int date)
{
    PackageSpec spec;
    char id[16];
    std::snprintf(id, sizeof id, "%08d", date);
    spec.id = id;
    spec.headerVersion = fnk::package::kMessageHeaderVersion;
    spec.headerText = std::string("Fennock ") + id;
    spec.storedType = fnk::package::kTypeCharacter;
    return PackageWriter::Write(spec);
}

std::vector<uint8_t> ContentLibrary::MakeFreePackage(int number)
{
    PackageSpec spec;
    spec.id = fnk::package::kFreeId;
    spec.headerVersion = fnk::package::kMessageHeaderVersion;
    spec.headerText = "Free Fennock " + std::to_string(number);
    spec.storedType = fnk::package::kTypeCharacter; // the Free ID makes it a Free package
    return PackageWriter::Write(spec);
}

std::vector<uint8_t> ContentLibrary::MakeItemPackage(int number)
{
    PackageSpec spec;
    spec.id = fnk::package::kFreeId;
    spec.headerText = "Items " + std::to_string(number);
    spec.storedType = fnk::package::kTypeItems;
    return PackageWriter::Write(spec);
}

} // namespace service
