#pragma once
// The network dialog's event loop on Qt's: timers are QTimers, posted tasks
// are queued calls to the user-interface thread, and a wait runs a nested
// QEventLoop (windows keep painting and taking input) until its condition
// holds.

#include "INetworkEventLoop.h"

#include <QObject>

#include <map>
#include <memory>

class QTimer;

namespace fnk::app {

class QtNetworkEventLoop : public net::INetworkEventLoop {
public:
    QtNetworkEventLoop();
    ~QtNetworkEventLoop() override;
    TimerId StartTimer(std::chrono::milliseconds period, std::function<void()> tick) override;
    void StopTimer(TimerId id) override;
    void Post(std::function<void()> task) override;
    void RunUntil(const std::function<bool()>& done) override;

private:
    std::unique_ptr<QObject> m_context; ///< lives on the user-interface thread
    std::map<TimerId, QTimer*> m_timers;
    TimerId m_nextId = 1;
};

} // namespace fnk::app
