#pragma once
// The service exchanges the application controller needs, implemented by
// the network layer. Each call is handed a complete URL-encoded form body
// built by the controller; the implementation picks the edition's endpoint,
// posts the body and reads the answer.
//
// The controller writes every event-log entry of these exchanges and tells
// the windows about failures through its own messages, so the
// implementation logs nothing and shows nothing. Network failures are
// results, never exceptions.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class NetworkInterface {
public:
    /// What the daily download reports when it has ended.
    struct DownloadHandlers {
        /// The transfer succeeded; the argument is the file written (dl.fnk).
        std::function<void(const std::filesystem::path& file)> succeeded;
        /// The transfer failed or was cancelled; the file has been deleted.
        std::function<void(bool cancelled)> failed;
    };

    virtual ~NetworkInterface();

    /// New-client exchange: posts body to the new-client endpoint and reads
    /// the client identity. Returns the 18-character answer line (taken
    /// from the second line when the first is "OK"), or nothing when the
    /// request could not be made, sent, or gave no 18-character line. Returns
    /// when the exchange has finished; keeping the user interface alive
    /// meanwhile is the implementation's business.
    virtual std::optional<std::string> RegisterClient(const std::string& body) = 0;

    /// Modify-client exchange: posts body to the modify-client endpoint.
    /// The answer is not read: true once the request was sent.
    virtual bool ModifyClient(const std::string& body) = 0;

    /// Completion report: posts body to the complete-calendar endpoint and
    /// returns the answer line (the one-time code, read from the second line
    /// when the first is "OK"), or nothing on any failure.
    virtual std::optional<std::string> CompleteCalendars(const std::string& body) = 0;

    /// Daily download: posts body to the daily-download endpoint, requires a
    /// non-empty first answer line, and writes the rest of the answer body to
    /// target (created or truncated). Returns at once; exactly one handler is
    /// called later, on the user-interface thread. On failure or cancel the
    /// target file is deleted before the handler runs. Returns false, and
    /// calls no handler, when a download is already running.
    virtual bool StartDownload(const std::string& body, const std::filesystem::path& target,
                               DownloadHandlers handlers) = 0;
};
