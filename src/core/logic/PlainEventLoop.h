#pragma once
// An event loop of timers and posted tasks on a condition variable, for
// callers without a window system (the command-line tool, tests). The
// thread that calls RunUntil is the loop's thread.

#include "logic/IEventLoop.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace fnk {

class PlainEventLoop : public IEventLoop {
public:
    TimerId StartTimer(std::chrono::milliseconds period, std::function<void()> tick) override;
    void StopTimer(TimerId id) override;
    void Post(std::function<void()> task) override;
    void RunUntil(const std::function<bool()>& done) override;

private:
    using Clock = std::chrono::steady_clock;
    struct Timer {
        TimerId id;
        std::chrono::milliseconds period;
        Clock::time_point due;
        std::function<void()> tick;
    };

    /// Runs one due timer or posted task; false when none was ready.
    bool RunOne(std::unique_lock<std::mutex>& lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    std::vector<Timer> m_timers;
    TimerId m_nextId = 1;
};

} // namespace fnk
