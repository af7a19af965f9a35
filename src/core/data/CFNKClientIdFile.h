#pragma once
// The client identity kept in "client.ini": four decimal digits n
// ("%04d", 0 to 511), n random decimal digits, then the stored identity
// with no line break. Nothing is held in memory; every call goes to the file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class CFNKClientIdFile {
public:
    static constexpr int kMaxPadding = 511;

    explicit CFNKClientIdFile(std::filesystem::path clientFile);
    virtual ~CFNKClientIdFile();

    /// Replaces the file with a random padding and id. Returns false when
    /// the id holds a line break or NUL byte or the file cannot be written.
    virtual bool Store(std::string_view id);
    /// Reads the id. False when the file cannot be opened or is empty; an
    /// id cut short or a padding past the end gives true with an empty id.
    virtual bool Load(std::string& id) const;
    /// True when Load succeeds with a non-empty id.
    virtual bool HasId() const;
    /// Leaves the file existing and empty.
    virtual bool Clear();

    const std::filesystem::path& Path() const noexcept { return m_path; }

    /// The file's bytes for an id with a given padding (n random digits
    /// drawn from seed); n outside 0..511 is clamped.
    static std::string MakeContent(std::string_view id, int padding, uint64_t seed);
    /// The id in a file's bytes: up to 10 characters after the padding,
    /// ending early at a line break or NUL byte; empty when the first four
    /// characters are not decimal digits, give more than 511, or the
    /// padding runs past the end.
    static std::string ParseContent(std::string_view bytes);

    /// Creates the process-wide store once; a second call keeps the first.
    static CFNKClientIdFile& Create(const std::filesystem::path& clientFile);
    /// The process-wide store; raises null_exception when there is none.
    static CFNKClientIdFile& Get();
    /// The process-wide store or null.
    static CFNKClientIdFile* Find();
    static void Destroy();

private:
    std::filesystem::path m_path;
};
