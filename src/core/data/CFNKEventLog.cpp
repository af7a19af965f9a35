/*
 * Keeps one process-wide diagnostic log behind a single mutex. Open creates the log object and
 * truncates its file once; Write formats one line and appends it; Close and Find turn the log off
 * or return it. Each line is built by FormatLine from the clock and client-id sources stored at
 * Open. WriteLocked reopens the file in append mode for each line and closes it again.
 */
#include "data/CFNKEventLog.h"

#include "data/CFNKClientIdFile.h"

#include <memory>
#include <system_error>

namespace fnk {
namespace {

// Guards the running log and every line written through it.
std::mutex& LogMutex()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<CFNKEventLog>& Instance()
{
    static std::unique_ptr<CFNKEventLog> instance;
    return instance;
}

std::string Stamp(const std::tm& time, const char* format)
{
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, format, &time);
    // strftime returns 0 when the result does not fit in 64 bytes, so an oversized stamp becomes
    // an empty string.
    return std::string(buf, n);
}

// A value may come from a server answer; a line break in it must not make
// a second, forged line.
void AppendOneLine(std::string& out, std::string_view text)
{
    // CR, LF and NUL each become one space, so the value keeps its length.
    for (char c : text)
        out.push_back(c == '\n' || c == '\r' || c == '\0' ? ' ' : c);
}

std::string StoredClientId()
{
    std::string id;
    // Without a client-id store the id stays empty, giving an empty field between the first two
    // commas.
    if (CFNKClientIdFile* store = CFNKClientIdFile::Find())
        store->Load(id);
    return id;
}

} // namespace

CFNKEventLog::CFNKEventLog(std::filesystem::path path, LogClock clock, LogClientId clientId)
    : m_path(std::move(path)), m_clock(std::move(clock)), m_clientId(std::move(clientId))
{
}

CFNKEventLog::~CFNKEventLog() = default;

std::tm CFNKEventLog::LocalNow()
{
    // std::localtime shares one buffer; copy it out under a lock.
    static std::mutex m;
    std::lock_guard lock(m);
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // If localtime returns null, a value-initialised tm is returned instead.
    return local ? *local : std::tm{};
}

std::string CFNKEventLog::FileNameFor(const std::tm& time)
{
    std::string name = Stamp(time, "FNK_%Y%m%d%H%M%S.log");
    // A four-digit year gives 22 characters, below kFileNameMax, so the cut only applies to
    // unusually long output.
    if (name.size() > kFileNameMax)
        name.resize(kFileNameMax);
    return name;
}

std::string CFNKEventLog::FormatLine(const std::tm& time, std::string_view clientId, std::string_view tag,
                                     std::initializer_list<LogValue> values)
{
    std::string line = Stamp(time, "%Y%m%d%H%M%S");
    line += ',';
    AppendOneLine(line, clientId);
    line += ',';
    AppendOneLine(line, tag);
    for (const LogValue& v : values) {
        // The first null text or "LOGTERM" ends the loop, and all values after it are dropped.
        if (!v.Text() || *v.Text() == kLogTerm)
            break;
        line += ',';
        AppendOneLine(line, *v.Text());
    }
    line += '\n';
    return line;
}

CFNKEventLog* CFNKEventLog::Open(const std::filesystem::path& folder, LogClock clock, LogClientId clientId)
{
    // The lock is held for the whole setup, so Open calls racing each other still create only one
    // log.
    std::lock_guard lock(LogMutex());
    auto& instance = Instance();
    if (instance)
        return instance.get();
    try {
        if (!clock)
            clock = &CFNKEventLog::LocalNow;
        if (!clientId)
            clientId = &StoredClientId;
        std::error_code ec;
        // The error is ignored; if the folder cannot be made, the open below fails and each later
        // line tries again.
        std::filesystem::create_directories(folder, ec);
        const std::filesystem::path path = folder / FileNameFor(clock());
        // The constructor is private, so make_unique cannot reach it and reset(new ...) is used.
        instance.reset(new CFNKEventLog(path, std::move(clock), std::move(clientId)));
        instance->m_out.open(path, std::ios::binary | std::ios::trunc);
    } catch (...) {
        // Any exception during setup leaves the log off, and Open returns null.
        instance.reset();
    }
    return instance.get();
}

void CFNKEventLog::Close()
{
    std::lock_guard lock(LogMutex());
    Instance().reset();
}

CFNKEventLog* CFNKEventLog::Find()
{
    std::lock_guard lock(LogMutex());
    return Instance().get();
}

void CFNKEventLog::Write(std::string_view tag, std::initializer_list<LogValue> values)
{
    std::lock_guard lock(LogMutex());
    if (auto& instance = Instance())
        instance->WriteLocked(tag, values);
}

void CFNKEventLog::WriteLocked(std::string_view tag, std::initializer_list<LogValue> values)
{
    try {
        // The clock and client-id sources run under the log lock, which is not recursive, so they
        // must not write to the log themselves.
        const std::string line = FormatLine(m_clock(), m_clientId(), tag, values);
        if (!m_out.is_open())
            m_out.open(m_path, std::ios::binary | std::ios::app);
        if (!m_out.is_open())
            return;
        m_out.write(line.data(), static_cast<std::streamsize>(line.size()));
        // Closing after each line flushes it to disk, and clear resets the stream state so the
        // next open starts clean.
        m_out.close();
        m_out.clear();
    } catch (...) {
        // A failed line is lost; the program goes on.
        m_out.close();
        m_out.clear();
    }
}

} // namespace fnk
