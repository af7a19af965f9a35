/*
 * Replaces files atomically. Bytes go to a uniquely named sibling file, which is written and
 * synced through FileStorage, renamed over the target, and then its folder is synced.
 * WriteFileAtomically does this for one file and turns a WriteError into false plus text.
 * StagedFiles writes all temporaries first and renames them only in Commit; its destructor removes
 * any that were not renamed. Each temporary name is a mark followed by two digit runs, which the
 * IsTemporaryFileName and IsPartialFileName checks recognise, so RemoveStaleTemporaries can delete
 * leftovers. FileHolds lets staging skip files already holding the bytes.
 */
#include "AtomicFile.h"

#include "FileStorage.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <system_error>

namespace fnk {
namespace {

// The marks placed between a file's name and its digits; .install names are only recognised in
// this file, never made by it.
constexpr std::string_view kTemporaryMark = ".tmp";
constexpr std::string_view kInstallMark = ".install";
constexpr std::string_view kPartialMark = ".part";

// Declared ahead because HasUniqueMark calls it before its definition below.
bool AllDigits(std::string_view text);

// A name no other writer in this or another process is likely to choose.
std::filesystem::path UniqueNameFor(const std::filesystem::path& path, std::string_view mark)
{
    // Shared by all threads, so two names made in one process differ in the counter even when
    // their random parts coincide.
    static std::atomic<uint64_t> counter{0};
    // Seeded once per thread from the clock and the hash of the first path that thread names, so
    // processes started together are unlikely to draw the same sequence.
    thread_local std::mt19937_64 rng{static_cast<uint64_t>(
        std::chrono::steady_clock::now().time_since_epoch().count())
        ^ std::hash<std::string>{}(path.string())};
    // For data.bin and .tmp this yields data.bin.tmp<random>_<count>, such as data.bin.tmp52_7;
    // the remainder keeps the random run to at most ten digits.
    auto name = path.filename().string() + std::string(mark) + std::to_string(rng() % 1000000007ULL) + "_"
        + std::to_string(counter.fetch_add(1));
    return path.parent_path() / name;
}

std::filesystem::path TemporaryNameFor(const std::filesystem::path& path)
{
    return UniqueNameFor(path, kTemporaryMark);
}

// "<name><mark><digits>_<digits>"
bool HasUniqueMark(std::string_view name, std::string_view mark)
{
    // rfind takes the last mark, and a mark at position zero is refused, so some name must precede
    // it. Example: a.tmp12_3 gives at 1 and rest 12_3, with digits on both sides of the first
    // underscore, so true; a.tmp12_ fails on the empty second run, a.tmp1_2_3 on the second run
    // 2_3.
    const size_t at = name.rfind(mark);
    if (at == std::string_view::npos || at == 0)
        return false;
    const std::string_view rest = name.substr(at + mark.size());
    const size_t underscore = rest.find('_');
    return underscore != std::string_view::npos && AllDigits(rest.substr(0, underscore))
        && AllDigits(rest.substr(underscore + 1));
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    const auto parent = path.parent_path();
    // A bare file name has an empty parent; the dot gives SyncFolder a folder that exists.
    return parent.empty() ? std::filesystem::path(".") : parent;
}

[[noreturn]] void Fail(const std::string& action, const std::filesystem::path& path, int errorNumber)
{
    RaiseWriteError(action, path, errorNumber);
}

// Yields 0 for no error, which WriteError renders as unknown error.
int ErrorNumberOf(const std::error_code& ec)
{
    // std::filesystem reports system errors in the generic or system
    // category; both carry the errno value on this platform.
    return ec ? ec.value() : 0;
}

bool AllDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Writes bytes in full under a fresh temporary name beside path and syncs
// them; returns that name. Throws WriteError, leaving nothing behind.
std::filesystem::path WriteTemporary(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    IFileStorage& storage = FileStorage();
    // attempt counts name clashes: an existing name on the first eight tries draws a new name, so
    // at most nine names are tried before the error is thrown.
    for (int attempt = 0;; ++attempt) {
        const std::filesystem::path temporary = TemporaryNameFor(path);
        int error = storage.WriteNewFile(temporary, bytes);
        if (error == EEXIST && attempt < 8)
            continue;
        // Sync runs only after a complete write, so the error kept is the first that occurred.
        if (error == 0)
            error = storage.SyncFile(temporary);
        if (error != 0) {
            std::error_code ignored;
            // The written file is removed before Fail throws, so a failed stage leaves no
            // temporary behind.
            std::filesystem::remove(temporary, ignored);
            Fail("write", path, error);
        }
        return temporary;
    }
}

} // namespace

// Destruction removes whatever is still staged: everything when Commit never ran, or the entries
// from a failed rename onward.
StagedFiles::~StagedFiles() { Discard(); }

void StagedFiles::Stage(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    // An unchanged file gets no temporary, so Count tells how many targets will change.
    if (FileHolds(path, bytes))
        return;
    m_staged.push_back({path, WriteTemporary(path, bytes)});
}

void StagedFiles::Commit()
{
    std::vector<std::filesystem::path> folders;
    while (!m_staged.empty()) {
        // A copy, because the entry is erased below while staged is still in use.
        const Staged staged = m_staged.front();
        std::error_code ec;
        std::filesystem::rename(staged.temporary, staged.target, ec);
        if (ec)
            Fail("replace", staged.target, ErrorNumberOf(ec));
        // Erased only after its rename succeeded, so on a throw the failed entry and the rest stay
        // in m_staged for Discard to remove.
        m_staged.erase(m_staged.begin());
        const auto folder = FolderOf(staged.target);
        // Each folder is kept once and synced after all renames, so three files in one folder cost
        // a single SyncFolder.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(folder);
    }
    for (const auto& folder : folders)
        if (const int synced = FileStorage().SyncFolder(folder); synced != 0)
            Fail("sync the folder", folder, synced);
}

void StagedFiles::Discard() noexcept
{
    for (const auto& staged : m_staged) {
        std::error_code ignored;
        std::filesystem::remove(staged.temporary, ignored);
    }
    m_staged.clear();
}

bool FileHolds(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::error_code ec;
    // Type and size are checked first, so a file of another length is rejected without reading; an
    // empty span matches an empty regular file since the loop never runs.
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size != bytes.size())
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    char buffer[65536];
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t want = std::min(sizeof buffer, bytes.size() - at);
        in.read(buffer, static_cast<std::streamsize>(want));
        // A short read, as when the file shrank after file_size, or any differing byte ends the
        // comparison.
        if (static_cast<size_t>(in.gcount()) != want || std::memcmp(buffer, bytes.data() + at, want) != 0)
            return false;
        at += want;
    }
    return true;
}

bool ReplaceFileIfChanged(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    StagedFiles files;
    files.Stage(path, bytes);
    // Zero when Stage found the content unchanged; Commit then renames nothing and syncs no
    // folder.
    const bool changed = files.Count() != 0;
    // A WriteError from Commit propagates, and the destructor of files removes any temporaries
    // still staged.
    files.Commit();
    return changed;
}

bool WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                         std::string* error)
{
    try {
        // Written even when unchanged: callers count on the file's time.
        const std::filesystem::path temporary = WriteTemporary(path, bytes);
        std::error_code ec;
        std::filesystem::rename(temporary, path, ec);
        if (ec) {
            std::error_code ignored;
            // The temporary is removed here because nothing else tracks it.
            std::filesystem::remove(temporary, ignored);
            Fail("replace", path, ErrorNumberOf(ec));
        }
        // Syncing the folder makes the rename durable; a failure here throws after the target is
        // already replaced.
        if (const int synced = FileStorage().SyncFolder(FolderOf(path)); synced != 0)
            Fail("sync the folder of", path, synced);
        return true;
    } catch (const WriteError& e) {
        if (error)
            *error = e.what();
        return false;
    }
}

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text, std::string* error)
{
    // Views the characters as bytes without copying them.
    return WriteFileAtomically(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), error);
}

std::filesystem::path TemporaryPathFor(const std::filesystem::path& path) { return TemporaryNameFor(path); }

std::filesystem::path PartialPathFor(const std::filesystem::path& path) { return UniqueNameFor(path, kPartialMark); }

bool IsTemporaryFileName(std::string_view name)
{
    if (HasUniqueMark(name, kTemporaryMark))
        return true;
    // "<name>.install<digits>"
    if (const size_t mark = name.rfind(kInstallMark); mark != std::string_view::npos && mark > 0)
        return AllDigits(name.substr(mark + kInstallMark.size()));
    return false;
}

bool IsPartialFileName(std::string_view name) { return HasUniqueMark(name, kPartialMark); }

std::vector<std::filesystem::path> RemoveStaleTemporaries(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> removed;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                                     ec);
    // Iteration stops at the first iterator error, whether on opening folder or advancing; the
    // files removed until then are returned.
    for (const std::filesystem::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        // is_regular_file follows links, so the separate is_symlink test keeps a link to a regular
        // file from being removed.
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError))
            continue;
        const std::string name = it->path().filename().string();
        if (IsPartialFileName(name)) {
            const auto written = it->last_write_time(entryError);
            // A partial file is kept when its time cannot be read or it was written less than
            // kStalePartAge ago.
            if (entryError || std::filesystem::file_time_type::clock::now() - written < kStalePartAge)
                continue;
        } else if (!IsTemporaryFileName(name)) {
            continue;
        }
        // A failed removal is ignored and left out of the result.
        if (std::filesystem::remove(it->path(), entryError))
            removed.push_back(it->path());
    }
    return removed;
}

std::optional<std::vector<uint8_t>> ReadFileBounded(const std::filesystem::path& path, uint64_t maxBytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open())
        return std::nullopt;
    std::vector<uint8_t> bytes;
    char buf[65536];
    // Each read takes up to 64 KiB; the last, short one sets eof and ends the loop after its
    // gcount bytes are added.
    while (in) {
        in.read(buf, sizeof buf);
        auto n = static_cast<size_t>(in.gcount());
        // Checked before appending, so the buffer never grows past maxBytes and a file of exactly
        // maxBytes is accepted. Example: with maxBytes 100000, reads of 65536 and 34464 bytes
        // total 100000 and pass.
        if (bytes.size() + n > maxBytes)
            return std::nullopt;
        bytes.insert(bytes.end(), buf, buf + n);
    }
    // bad tells a read error apart from the eof and fail bits that every finished loop leaves set.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace fnk
