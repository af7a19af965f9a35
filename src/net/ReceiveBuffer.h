#pragma once
// A fixed-size ring of bytes between the network callback that fills it and
// the reader that drains it. Its capacity never grows, so a transfer of any
// size uses the same memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace fnk::net {

class ReceiveBuffer {
public:
    explicit ReceiveBuffer(size_t capacity);

    size_t Capacity() const noexcept { return m_capacity; }
    size_t Size() const noexcept { return m_size; }
    size_t Free() const noexcept { return m_capacity - m_size; }
    bool Empty() const noexcept { return m_size == 0; }

    /// Appends bytes; returns false (and appends nothing) when they do not fit.
    bool Append(std::span<const uint8_t> bytes);
    /// The oldest buffered bytes that lie contiguously in memory (possibly
    /// fewer than Size() when the ring wraps).
    std::span<const uint8_t> Front() const noexcept;
    /// Drops n bytes from the front (n at most Front().size()).
    void Consume(size_t n) noexcept;
    void Clear() noexcept;

private:
    std::unique_ptr<uint8_t[]> m_data;
    size_t m_capacity;
    size_t m_head = 0; ///< offset of the oldest byte
    size_t m_size = 0;
};

} // namespace fnk::net
