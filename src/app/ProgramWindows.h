#pragma once
// What start-up and shutdown need from the windows. The program's windows
// implement it with Qt (QtProgramWindows); tests put a recording stand-in
// in its place to drive every start-up decision without a screen.

#include <memory>
#include <string>

class NetworkInterface;
class WebPageOpener;

namespace fnk {
class IEventLoop;
}

namespace fnk::app {

class ProgramWindows {
public:
    virtual ~ProgramWindows() = default;
    /// A user message in the system's plain message box (for the time
    /// before the picture library is known to exist).
    virtual void ShowPlainMessage(int messageId) = 0;
    /// A user message as a notice of the program's message dialog.
    virtual void ShowMessage(int messageId) = 0;
    /// A message that has no id (a refused path, say), in a plain box.
    virtual void ShowPlainText(const std::string& text) = 0;
    /// The network layer with its download progress window, and the web
    /// page opener, handed to the application controller.
    virtual std::unique_ptr<NetworkInterface> MakeNetwork() = 0;
    virtual std::unique_ptr<WebPageOpener> MakeOpener() = 0;
    /// The user-interface thread's event loop (owned by the windows; it
    /// outlives the shared objects), or null where nothing runs on workers.
    virtual fnk::IEventLoop* EventLoop() = 0;
    /// Creates the icon, diary, closet and calendar windows, hidden. False
    /// when the calendar window cannot show movies.
    virtual bool CreateWindows() = 0;
    /// Attaches every window to every logic object, in the order calendar,
    /// diary, icon, closet; Detach undoes it in the same order.
    virtual void AttachObservers() = 0;
    virtual void DetachObservers() = 0;
    /// Whether the movie engine can play the failure movie at path.
    virtual bool MovieEngineWorks(const std::string& path) = 0;
    /// Runs the questionnaire modally; true when it was confirmed.
    virtual bool RunQuestionnaire() = 0;
    virtual void SetWaitCursor(bool on) = 0;
    /// Shows the icon window: start-up is over.
    virtual void ShowIcon() = 0;
    /// Deletes the four windows (icon, diary, closet, calendar).
    virtual void DeleteWindows() = 0;
    /// Ends the event loop with the code once it runs (the movie engine
    /// check's failure).
    virtual void PostQuit(int exitCode) = 0;
};

} // namespace fnk::app
