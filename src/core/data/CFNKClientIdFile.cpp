/*
 * Keeps the client identity in one file behind a process-wide instance. Store writes MakeContent's
 * padded text through WriteFileAtomically. Load reads back no more than the longest content, and
 * ParseContent skips the padding to find the id. Create, Get, Find and Destroy manage the single
 * instance, and Get expects Create to have made it first.
 */
#include "data/CFNKClientIdFile.h"

#include "AtomicFile.h"
#include "LibraryErrors.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>

namespace {

constexpr size_t kCountDigits = 4;
constexpr size_t kIdLength = 10;
// The most a reader needs: four digits, the longest padding, the id.
constexpr size_t kReadMax = kCountDigits + CFNKClientIdFile::kMaxPadding + kIdLength;

std::unique_ptr<CFNKClientIdFile>& Instance()
{
    static std::unique_ptr<CFNKClientIdFile> instance;
    return instance;
}

} // namespace

CFNKClientIdFile::CFNKClientIdFile(std::filesystem::path clientFile) : m_path(std::move(clientFile)) {}

CFNKClientIdFile::~CFNKClientIdFile() = default;

std::string CFNKClientIdFile::MakeContent(std::string_view id, int padding, uint64_t seed)
{
    if (padding < 0)
        padding = 0;
    if (padding > kMaxPadding)
        padding = kMaxPadding;
    char count[8];
    // Clamping keeps the count within four digits. Padding 3 with id "0123456789" gives "0003",
    // three digits, then the id: 17 bytes.
    std::snprintf(count, sizeof count, "%04d", padding);
    std::string out = count;
    // The same seed always gives the same padding digits.
    std::mt19937_64 rng(seed);
    for (int i = 0; i < padding; ++i)
        out.push_back(static_cast<char>('0' + rng() % 10));
    out.append(id);
    return out;
}

std::string CFNKClientIdFile::ParseContent(std::string_view bytes)
{
    if (bytes.size() < kCountDigits)
        return {};
    size_t padding = 0;
    for (size_t i = 0; i < kCountDigits; ++i) {
        const char c = bytes[i];
        if (c < '0' || c > '9')
            return {};
        padding = padding * 10 + static_cast<size_t>(c - '0');
    }
    // Only this program writes the file, always with at most 511 digits of
    // padding; a larger count marks a damaged file, not an identity.
    if (padding > static_cast<size_t>(kMaxPadding))
        return {};
    const size_t start = kCountDigits + padding;
    // A padding that reaches the end leaves no id. "0002", "57", then ABC and a line feed give
    // ABC.
    if (start >= bytes.size())
        return {};
    std::string_view id = bytes.substr(start, kIdLength);
    const size_t stop = id.find_first_of(std::string_view("\r\n\0", 3));
    if (stop != std::string_view::npos)
        id = id.substr(0, stop);
    return std::string(id);
}

bool CFNKClientIdFile::Store(std::string_view id)
{
    // ParseContent cuts the id at a line break or NUL, so such an id could not be read back whole.
    if (id.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
        return false;
    std::random_device rd;
    const uint64_t seed = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    // One seed chooses the padding length, 0 to 511, and then drives its digits.
    const int padding = static_cast<int>(seed % (kMaxPadding + 1));
    return fnk::WriteFileAtomically(m_path, std::string_view(MakeContent(id, padding, seed)));
}

bool CFNKClientIdFile::Load(std::string& id) const
{
    id.clear();
    std::ifstream in(m_path, std::ios::binary);
    if (!in.is_open())
        return false;
    // Reads at most 4 + 511 + 10 = 525 bytes, enough for any content Store writes.
    std::string bytes(kReadMax, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    // The empty file Clear leaves stops here, so after Clear both Load and HasId report no
    // identity.
    if (bytes.empty())
        return false;
    id = ParseContent(bytes);
    return true;
}

bool CFNKClientIdFile::HasId() const
{
    std::string id;
    return Load(id) && !id.empty();
}

bool CFNKClientIdFile::Clear() { return fnk::WriteFileAtomically(m_path, std::string_view()); }

CFNKClientIdFile& CFNKClientIdFile::Create(const std::filesystem::path& clientFile)
{
    auto& instance = Instance();
    if (!instance)
        instance = std::make_unique<CFNKClientIdFile>(clientFile);
    return *instance;
}

CFNKClientIdFile& CFNKClientIdFile::Get()
{
    if (!Instance())
        throw null_exception();
    return *Instance();
}

CFNKClientIdFile* CFNKClientIdFile::Find() { return Instance().get(); }

void CFNKClientIdFile::Destroy() { Instance().reset(); }
