#pragma once
// What the network dialog shows: the download progress window (drawn by the
// windows) and the modal user messages. Called on the event loop's thread only.

#include <string>

namespace fnk::net {

class INetworkProgressView {
public:
    virtual ~INetworkProgressView() = default;
    /// Shows the progress window, centred on the screen, and redraws it.
    virtual void ShowProgress() = 0;
    /// Hides the progress window.
    virtual void HideProgress() = 0;
    /// Sets the bar's range and position and the status text above it.
    virtual void SetProgress(int lower, int upper, int position, const std::string& statusText) = 0;
    /// Shows or removes the wait cursor.
    virtual void SetWaitCursor(bool on) = 0;
    /// Shows a user message modally (as a notice) and returns when it was closed.
    virtual void ShowMessage(int messageId, const std::string& text) = 0;
};

} // namespace fnk::net
