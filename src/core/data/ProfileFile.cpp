/*
 * Reads and writes one INI file by reading it whole, up to kProfileFileMax bytes, and passing the
 * text to the ProfileText functions. Reads take no lock and return the fallback on any failure.
 * Writes hold one mutex for the whole process across the read, the edits and the atomic
 * replacement, so each writer starts from the previous writer's result. A missing file is edited
 * as empty text, but a file that cannot be read is never replaced.
 */
#include "data/ProfileFile.h"

#include "AtomicFile.h"
#include "data/ProfileText.h"

#include <mutex>
#include <system_error>

namespace fnk {
namespace {

// Serialises read-modify-write cycles of every profile file in the process.
std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
}

enum class ReadState { Missing, Read, Unreadable };

ReadState ReadText(const std::filesystem::path& path, std::string& text)
{
    std::error_code ec;
    // An error while testing existence, such as a denied parent folder, counts as unreadable
    // rather than missing, so a write never overwrites a file it could not inspect.
    if (!std::filesystem::exists(path, ec))
        return ec ? ReadState::Unreadable : ReadState::Missing;
    auto bytes = ReadFileBounded(path, kProfileFileMax);
    if (!bytes)
        return ReadState::Unreadable;
    text.assign(bytes->begin(), bytes->end());
    return ReadState::Read;
}

} // namespace

ProfileFile::ProfileFile(std::filesystem::path path) : m_path(std::move(path)) {}

std::string ProfileFile::ReadString(std::string_view section, std::string_view key, std::string_view fallback) const
{
    std::string text;
    if (ReadText(m_path, text) == ReadState::Read)
        if (auto v = FindProfileValue(text, section, key))
            return *v;
    // The fallback is cut to kProfileValueMax, the same limit a value read from the file gets.
    return std::string(fallback.substr(0, kProfileValueMax));
}

int ProfileFile::ReadInt(std::string_view section, std::string_view key, std::string_view fallback) const
{
    return LeadingInt(ReadString(section, key, fallback));
}

bool ProfileFile::WriteString(std::string_view section, std::string_view key, std::string_view value,
                              std::string* error)
{
    return WriteStrings(section, {{std::string(key), std::string(value)}}, error);
}

bool ProfileFile::WriteStrings(std::string_view section,
                               const std::vector<std::pair<std::string, std::string>>& entries,
                               std::string* error)
{
    auto fail = [&](const std::string& what) {
        if (error)
            *error = what + ": " + m_path.string();
        return false;
    };
    std::lock_guard lock(WriteMutex());
    std::string text;
    // A missing file leaves text empty, so the write creates the file with just the new section.
    if (ReadText(m_path, text) == ReadState::Unreadable)
        return fail("cannot read the settings file whole (unreadable or larger than 1 MiB), left unchanged");
    // Entries are applied in order to one text, so a repeated key ends with its last value. A
    // failure returns before writing anything, so none of the entries take effect.
    for (const auto& [key, value] : entries) {
        auto changed = SetProfileValue(text, section, key, value);
        if (!changed)
            return fail("cannot write the entry [" + std::string(section) + "] " + key
                        + " (line break, NUL byte or misplaced bracket or equals sign)");
        text = std::move(*changed);
    }
    // This limit matches the read limit, so a file written here can be read back.
    if (text.size() > kProfileFileMax)
        return fail("the settings file would grow beyond 1 MiB");
    return WriteFileAtomically(m_path, std::string_view(text), error);
}

} // namespace fnk
