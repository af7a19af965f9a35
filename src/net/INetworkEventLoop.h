#pragma once
// The event loop the network dialog runs on: a repeating timer, a way for
// worker threads to hand work back to the loop's thread, and a nested wait
// that keeps the loop running until a condition holds. The windows supply a
// Qt implementation; CFNKPlainEventLoop serves the tool and the tests.

#include <chrono>
#include <functional>

namespace fnk::net {

class INetworkEventLoop {
public:
    using TimerId = int;

    virtual ~INetworkEventLoop() = default;
    /// Calls tick on the loop's thread every period until StopTimer.
    virtual TimerId StartTimer(std::chrono::milliseconds period, std::function<void()> tick) = 0;
    /// Stops a timer; unknown or already stopped ids are ignored.
    virtual void StopTimer(TimerId id) = 0;
    /// Runs task on the loop's thread soon. Callable from any thread.
    virtual void Post(std::function<void()> task) = 0;
    /// Processes the loop's events (timers, posted tasks and, in a window
    /// system, input and painting) until done() holds; done is checked after
    /// every event. Sleeps while nothing happens; never spins.
    virtual void RunUntil(const std::function<bool()>& done) = 0;
};

} // namespace fnk::net
