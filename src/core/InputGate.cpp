/*
 * A process-wide open flag. Closed shuts it and restores the state it found, so nested closings
 * reopen it only when the outermost ends.
 */
#include "InputGate.h"

#include <atomic>

namespace fnk {

namespace {
std::atomic<bool> g_open{true};
}

bool InputGate::IsOpen() noexcept
{
    return g_open.load(std::memory_order_acquire);
}

void InputGate::SetOpen(bool open) noexcept
{
    g_open.store(open, std::memory_order_release);
}

InputGate::Closed::Closed() noexcept : m_wasOpen(g_open.exchange(false, std::memory_order_acq_rel)) {}

InputGate::Closed::~Closed()
{
    g_open.store(m_wasOpen, std::memory_order_release);
}

} // namespace fnk
