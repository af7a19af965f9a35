#pragma once
// The input gate: one process-wide flag that the network layer closes while
// a blocking request runs (also from its worker threads) and opens again
// afterwards. While it is closed every desktop window ignores the user's
// input but keeps painting; the windows' side is an application event
// filter in the user-interface library that reads this flag.

namespace fnk {

class InputGate {
public:
    /// Whether input reaches the windows (open at start).
    static bool IsOpen() noexcept;
    static void SetOpen(bool open) noexcept;

    /// Closes the gate for its lifetime and restores the previous state.
    class Closed {
    public:
        Closed() noexcept;
        ~Closed();
        Closed(const Closed&) = delete;
        Closed& operator=(const Closed&) = delete;

    private:
        bool m_wasOpen;
    };
};

} // namespace fnk
