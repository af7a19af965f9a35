#include "AtomicFile.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <system_error>

namespace fnk {
namespace {

// A name no other writer in this or another process is likely to choose.
std::filesystem::path TemporaryNameFor(const std::filesystem::path& path)
{
    static std::atomic<uint64_t> counter{0};
    thread_local std::mt19937_64 rng{static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count())
        ^ std::hash<std::string>{}(path.string())};
    auto name = path.filename().string() + ".tmp" + std::to_string(rng() % 1000000007ULL) + "_"
        + std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

} // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string* error)
{
    auto fail = [&](const std::filesystem::path& temp, const std::string& what) {
        std::error_code ec;
        if (!temp.empty())
            std::filesystem::remove(temp, ec);
        if (error)
            *error = what + ": " + path.string();
        return false;
    };

    std::filesystem::path temp;
    std::ofstream out;
    for (int attempt = 0; attempt < 8 && !out.is_open(); ++attempt) {
        temp = TemporaryNameFor(path);
        std::error_code ec;
        if (std::filesystem::exists(temp, ec))
            continue;
        out.open(temp, std::ios::binary | std::ios::trunc);
    }
    if (!out.is_open())
        return fail({}, "cannot create a temporary file");
    if (!bytes.empty())
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out.good())
        return fail(temp, "cannot write");
    out.close();
    if (out.fail())
        return fail(temp, "cannot close");
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec)
        return fail(temp, "cannot replace");
    return true;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::string* error)
{
    return WriteFileAtomically(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

std::optional<std::vector<uint8_t>> ReadFileBounded(const std::filesystem::path& path, uint64_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    std::vector<uint8_t> bytes;
    char buf[65536];
    while (in) {
        in.read(buf, sizeof buf);
        auto n = static_cast<size_t>(in.gcount());
        if (bytes.size() + n > maxBytes)
            return std::nullopt;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace fnk
