#pragma once
// Appends little- and big-endian values to a growing byte buffer; the
// counterpart of ByteReader for every binary format the library writes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace fnk {

class ByteWriter {
public:
    void U8(uint8_t v) { m_bytes.push_back(v); }
    void U16LE(uint16_t v);
    void U32LE(uint32_t v);
    void U16BE(uint16_t v);
    void U32BE(uint32_t v);
    void Bytes(std::span<const uint8_t> b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
    void Text(std::string_view s) { m_bytes.insert(m_bytes.end(), s.begin(), s.end()); }
    /// Overwrites four bytes already written (a length filled in later).
    void PatchU32LE(size_t offset, uint32_t v);

    size_t Size() const noexcept { return m_bytes.size(); }
    const std::vector<uint8_t>& Data() const noexcept { return m_bytes; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace fnk
