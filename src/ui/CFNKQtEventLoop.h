#pragma once
// The user-interface thread's event loop on Qt (fnk::IEventLoop): posted
// tasks run in the Qt event loop of the thread that made this object (the
// GUI thread), timers are QTimers there, and a nested wait processes Qt
// events (input, painting, timers, posted tasks) until its condition holds.
// The program makes one at start-up and hands it to the network layer and
// to CreateProcessObjects; it must outlive both.

#include "logic/IEventLoop.h"

#include <map>
#include <memory>

class QObject;
class QTimer;

namespace fnk::ui {

class CFNKQtEventLoop : public fnk::IEventLoop {
public:
    CFNKQtEventLoop();
    ~CFNKQtEventLoop() override;
    CFNKQtEventLoop(const CFNKQtEventLoop&) = delete;
    CFNKQtEventLoop& operator=(const CFNKQtEventLoop&) = delete;

    TimerId StartTimer(std::chrono::milliseconds period, std::function<void()> tick) override;
    void StopTimer(TimerId id) override;
    /// Callable from any thread; the task runs on the GUI thread.
    void Post(std::function<void()> task) override;
    void RunUntil(const std::function<bool()>& done) override;

private:
    std::unique_ptr<QObject> m_context; ///< lives on the GUI thread; tasks and timers run in it
    std::map<TimerId, QTimer*> m_timers;
    TimerId m_nextId = 1;
};

} // namespace fnk::ui
