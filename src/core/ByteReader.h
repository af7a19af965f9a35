#pragma once
// A bounds-checked reader over bytes held elsewhere. Every get checks the
// bytes that remain; once a read fails the reader stays failed and every
// later get returns zero, so a parser may read a whole record and check
// once. The offset of the first failure is kept for error messages.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fnk {

class ByteReader {
public:
    ByteReader() = default;
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}
    ByteReader(const void* data, size_t size)
        : m_bytes(static_cast<const uint8_t*>(data), size) {}

    /// True while no read has run past the end.
    bool Ok() const noexcept { return !m_failed; }
    /// Offset where the first failed read started (or the current offset).
    size_t FailOffset() const noexcept { return m_failed ? m_failOffset : m_pos; }
    size_t Offset() const noexcept { return m_pos; }
    size_t Size() const noexcept { return m_bytes.size(); }
    size_t Remaining() const noexcept { return m_failed ? 0 : m_bytes.size() - m_pos; }
    bool AtEnd() const noexcept { return Remaining() == 0; }
    /// True when at least n bytes remain (and the reader has not failed).
    bool Has(size_t n) const noexcept { return !m_failed && n <= m_bytes.size() - m_pos; }

    uint8_t U8();
    uint16_t U16LE();
    uint32_t U32LE();
    uint16_t U16BE();
    uint32_t U32BE();
    int16_t I16LE() { return static_cast<int16_t>(U16LE()); }
    int32_t I32LE() { return static_cast<int32_t>(U32LE()); }

    /// The next n bytes as a view into the buffer, or an empty span (and
    /// failure) when fewer remain.
    std::span<const uint8_t> Bytes(size_t n);
    /// The next n bytes as a string (bytes kept as they are).
    std::string String(size_t n);
    /// Bytes up to (not including) the next zero byte, which is consumed.
    /// Fails when no zero byte follows.
    std::string CString();
    bool Skip(size_t n);
    /// Moves to an absolute offset; fails when it lies past the end.
    bool Seek(size_t offset);
    /// Marks the reader failed at the current offset (for a parser that
    /// found a value it cannot accept).
    void Fail() noexcept;

    /// The unread rest of the buffer.
    std::span<const uint8_t> Rest() const noexcept;

private:
    bool Take(size_t n);

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    size_t m_failOffset = 0;
    bool m_failed = false;
};

/// Byte order helpers for bodies written on a machine of the other order.
inline uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
inline uint32_t Swap32(uint32_t v) {
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

} // namespace fnk
