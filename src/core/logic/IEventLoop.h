#pragma once
// The user-interface thread's event loop, as the logic sees it: a
// repeating timer, a way for worker threads to hand work back to the
// loop's thread, and a nested wait that keeps the loop running until a
// condition holds.
//
// The logic objects (every CFNKSubject) belong to the thread that runs this
// loop. A worker never notifies observers itself: it posts its result, and
// the posted task notifies on the loop's thread. The windows supply a Qt
// implementation that posts to the Qt event loop; PlainEventLoop serves the
// command-line tool and the tests.

#include <chrono>
#include <functional>

namespace fnk {

class IEventLoop {
public:
    using TimerId = int;

    virtual ~IEventLoop() = default;
    /// Calls tick on the loop's thread every period until StopTimer.
    virtual TimerId StartTimer(std::chrono::milliseconds period, std::function<void()> tick) = 0;
    /// Stops a timer; unknown or already stopped ids are ignored.
    virtual void StopTimer(TimerId id) = 0;
    /// Runs task on the loop's thread soon, after the tasks posted before
    /// it. Callable from any thread.
    virtual void Post(std::function<void()> task) = 0;
    /// Processes the loop's events (timers, posted tasks and, in a window
    /// system, input and painting) until done() holds; done is checked after
    /// every event. Sleeps while nothing happens; never spins. Anything may
    /// happen during the wait, including the destruction of the object that
    /// waits: a caller keeps what it needs afterwards outside itself (see
    /// CFNKSubject::LifeToken).
    virtual void RunUntil(const std::function<bool()>& done) = 0;
};

} // namespace fnk
