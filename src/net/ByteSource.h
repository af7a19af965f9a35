#pragma once
// A pull stream of answer bytes: the network transfer in the program, a
// memory buffer in tests and fuzzing.

#include <cstddef>
#include <cstdint>
#include <span>

namespace fnk::net {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Waits for bytes and returns the buffered ones. An empty span means the
    /// stream ended, or failed when Failed() says so.
    virtual std::span<const uint8_t> Peek() = 0;
    /// Drops n bytes of what Peek returned.
    virtual void Consume(size_t n) = 0;
    /// True once the stream failed (transport error, timeout, cancel).
    virtual bool Failed() const = 0;
};

} // namespace fnk::net
