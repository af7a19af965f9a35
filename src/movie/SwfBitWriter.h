#pragma once
// Writes SWF bit fields (most significant bit first) into a ByteWriter, and
// the compound records built from them (RECT, MATRIX, CXFORM).

#include "ByteWriter.h"
#include "SwfTypes.h"

#include <cstdint>
#include <initializer_list>

namespace fnk::swf {

class SwfBitWriter {
public:
    explicit SwfBitWriter(ByteWriter& out) : m_out(out) {}
    ~SwfBitWriter() { Flush(); }

    void UB(uint32_t value, unsigned n);
    void SB(int32_t value, unsigned n) { UB(static_cast<uint32_t>(value), n); }
    void Flag(bool v) { UB(v ? 1u : 0u, 1); }
    /// Pads the current byte with zero bits and writes it.
    void Flush();

    void WriteRect(const Rect& r);
    void WriteMatrix(const Matrix& m);
    void WriteColorTransform(const ColorTransform& t, bool withAlpha);

    /// Bits a signed field needs to hold every value given (at least 1).
    static unsigned SignedBits(std::initializer_list<int64_t> values);
    static unsigned UnsignedBits(uint32_t value);

private:
    ByteWriter& m_out;
    uint32_t m_acc = 0;
    unsigned m_accBits = 0;
};

} // namespace fnk::swf
