#pragma once
// The diagnostic log, on only when the program is started with the switch
// "D". One file per run, "FNK_%Y%m%d%H%M%S.log" in the state folder; one
// line per event: timestamp, client id, four-letter tag and the caller's
// values, separated by ",". The file is closed between lines so it survives
// a crash up to the last complete line. One lock covers each line, since the
// network workers log too.

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace fnk {

/// Ends the value list of LogEvent.
inline constexpr const char* kLogTerm = "LOGTERM";

// Tags of the event log.
inline constexpr const char* kLogStart = "LABE";            ///< start-up finished
inline constexpr const char* kLogEnd = "LAEN";              ///< shutdown begins
inline constexpr const char* kLogNewClientSent = "NNCS";    ///< questionnaire sent as a new client
inline constexpr const char* kLogNewClientAnswer = "NNCR";  ///< new-client answer line arrived
inline constexpr const char* kLogModifySent = "NMCS";       ///< questionnaire sent as a modification
inline constexpr const char* kLogModifyDone = "NMCR";       ///< modify-client exchange finished
inline constexpr const char* kLogDownloadStart = "NDDS";    ///< daily download starts
inline constexpr const char* kLogDownloadEnd = "NDDR";      ///< daily download ended, "OK" or "NG"
inline constexpr const char* kLogCompletionSent = "NCCS";   ///< completion report sent, with its body
inline constexpr const char* kLogCompletionAnswer = "NCCR"; ///< completion report answered
inline constexpr const char* kLogDownloadCheck = "LDCK";    ///< download record compared with a day

/// Gives the local time of now; replaceable for tests.
using LogClock = std::function<std::tm()>;
/// Gives the client id for a line; replaceable for tests.
using LogClientId = std::function<std::string()>;

/// One value handed to LogEvent; a null text ends the list like "LOGTERM".
class LogValue {
public:
    LogValue(const char* text) : m_text(text ? std::optional<std::string_view>(text) : std::nullopt) {}
    LogValue(const std::string& text) : m_text(std::string_view(text)) {}
    LogValue(std::string_view text) : m_text(text) {}
    const std::optional<std::string_view>& Text() const noexcept { return m_text; }

private:
    std::optional<std::string_view> m_text;
};

class CFNKEventLog {
public:
    static constexpr size_t kFileNameMax = 31;

    /// Turns the log on (once; a second call returns the existing log):
    /// creates the folder if needed and creates or truncates the file named
    /// after the clock's time. If the file cannot be created the log is on
    /// all the same and each line tries to open it again. The clock
    /// defaults to local time, the client id to the process-wide client
    /// identity store.
    static CFNKEventLog* Open(const std::filesystem::path& folder, LogClock clock = {},
                              LogClientId clientId = {});
    /// Turns the log off and closes the file.
    static void Close();
    /// The running log or null.
    static CFNKEventLog* Find();

    /// Writes one line when the log is on. Values end at the first one equal
    /// to "LOGTERM" or null.
    static void Write(std::string_view tag, std::initializer_list<LogValue> values);

    const std::filesystem::path& FilePath() const noexcept { return m_path; }

    /// "FNK_%Y%m%d%H%M%S.log" for a time.
    static std::string FileNameFor(const std::tm& time);
    /// One line, ending with "\n". Line breaks and NUL bytes inside the id
    /// or values become blanks so that one event always stays one line.
    static std::string FormatLine(const std::tm& time, std::string_view clientId, std::string_view tag,
                                  std::initializer_list<LogValue> values);
    /// The local time of now.
    static std::tm LocalNow();

    ~CFNKEventLog();

private:
    CFNKEventLog(std::filesystem::path path, LogClock clock, LogClientId clientId);
    void WriteLocked(std::string_view tag, std::initializer_list<LogValue> values);

    std::filesystem::path m_path;
    LogClock m_clock;
    LogClientId m_clientId;
    std::ofstream m_out;
};

/// One line of the event log: the tag, then the values, ending with the
/// sentinel "LOGTERM" (values after it are ignored). Does nothing while the
/// log is off.
template <class... Values>
void LogEvent(std::string_view tag, const Values&... values)
{
    CFNKEventLog::Write(tag, {LogValue(values)...});
}

} // namespace fnk
