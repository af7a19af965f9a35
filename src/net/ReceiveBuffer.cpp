/*
 * Implements the fixed ring: Append copies at the tail, in two pieces when it wraps past the end,
 * and a reader alternates Front and Consume to drain the oldest bytes one contiguous run at a
 * time.
 */
#include "ReceiveBuffer.h"

#include <algorithm>
#include <cstring>

namespace fnk::net {

// A zero capacity becomes 1, so the modulo steps below never divide by zero.
ReceiveBuffer::ReceiveBuffer(size_t capacity)
    : m_data(std::make_unique<uint8_t[]>(capacity == 0 ? 1 : capacity)),
      m_capacity(capacity == 0 ? 1 : capacity)
{
}

bool ReceiveBuffer::Append(std::span<const uint8_t> bytes)
{
    if (bytes.size() > Free())
        return false;
    size_t tail = (m_head + m_size) % m_capacity;
    // With capacity 8, head 6 and size 1 the tail is 7: three new bytes go one to offset 7 and two
    // to offset 0.
    size_t first = std::min(bytes.size(), m_capacity - tail);
    if (first > 0)
        std::memcpy(m_data.get() + tail, bytes.data(), first);
    if (bytes.size() > first)
        std::memcpy(m_data.get(), bytes.data() + first, bytes.size() - first);
    m_size += bytes.size();
    return true;
}

std::span<const uint8_t> ReceiveBuffer::Front() const noexcept
{
    size_t n = std::min(m_size, m_capacity - m_head);
    return {m_data.get() + m_head, n};
}

void ReceiveBuffer::Consume(size_t n) noexcept
{
    n = std::min(n, Front().size());
    m_head = (m_head + n) % m_capacity;
    m_size -= n;
    // An empty ring restarts at offset 0, so the next Front can cover the whole run written after
    // it.
    if (m_size == 0)
        m_head = 0;
}

void ReceiveBuffer::Clear() noexcept
{
    m_head = 0;
    m_size = 0;
}

} // namespace fnk::net
