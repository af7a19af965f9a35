/*
 * Runs timers and posted tasks on the thread that calls RunUntil, with one mutex guarding both
 * lists. StartTimer, StopTimer and Post only edit a list under the lock and, where they add, wake
 * the waiter. Each round checks done, runs posted tasks before timers, and otherwise sleeps until
 * the earliest timer is due.
 */
#include "logic/PlainEventLoop.h"

#include <algorithm>

namespace fnk {

IEventLoop::TimerId PlainEventLoop::StartTimer(std::chrono::milliseconds period,
                                                          std::function<void()> tick)
{
    std::lock_guard lock(m_mutex);
    TimerId id = m_nextId++;
    m_timers.push_back({id, period, Clock::now() + period, std::move(tick)});
    // A waiter sleeping until a later deadline wakes and recomputes its wait to include the new
    // timer.
    m_wake.notify_all();
    return id;
}

void PlainEventLoop::StopTimer(TimerId id)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_timers, [id](const Timer& t) { return t.id == id; });
}

void PlainEventLoop::Post(std::function<void()> task)
{
    std::lock_guard lock(m_mutex);
    m_tasks.push_back(std::move(task));
    m_wake.notify_all();
}

bool PlainEventLoop::RunOne(std::unique_lock<std::mutex>& lock)
{
    if (!m_tasks.empty()) {
        auto task = std::move(m_tasks.front());
        m_tasks.pop_front();
        // The lock is released while the task runs, so the task can post work or start timers
        // without deadlocking.
        lock.unlock();
        task();
        lock.lock();
        return true;
    }
    auto now = Clock::now();
    auto due = std::min_element(m_timers.begin(), m_timers.end(),
                                [](const Timer& a, const Timer& b) { return a.due < b.due; });
    if (due != m_timers.end() && due->due <= now) {
        // The next due time is counted from now rather than from the old due time, so a late timer
        // fires once instead of catching up.
        due->due = now + due->period;
        // Copy: the tick may stop or start timers, which reshapes the vector.
        auto tick = due->tick;
        lock.unlock();
        tick();
        lock.lock();
        return true;
    }
    return false;
}

void PlainEventLoop::RunUntil(const std::function<bool()>& done)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        lock.unlock();
        if (done())
            return;
        lock.lock();
        if (RunOne(lock))
            continue;
        auto next = std::min_element(m_timers.begin(), m_timers.end(),
                                     [](const Timer& a, const Timer& b) { return a.due < b.due; });
        if (next != m_timers.end())
            m_wake.wait_until(lock, next->due);
        else
            m_wake.wait(lock);
    }
}

} // namespace fnk
