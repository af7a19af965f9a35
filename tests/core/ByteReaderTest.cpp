/*
 * Tests ByteReader against ByteWriter. The reader reads both byte orders and C strings. After one
 * read runs past the end it stays failed: it remembers where the failure began and returns zero or
 * empty values.
 */
#include "ByteReader.h"
#include "ByteWriter.h"

#include <gtest/gtest.h>

using namespace fnk;

TEST(ByteReader, ReadsBothByteOrdersAndRoundTripsWithWriter)
{
    ByteWriter w;
    w.U8(0xAB);
    w.U16LE(0x1234);
    w.U32LE(0xDEADBEEF);
    w.U16BE(0x1234);
    w.U32BE(0xDEADBEEF);
    w.Text("hi");
    w.U8(0);
    auto bytes = w.Take();
    ByteReader r(bytes);
    EXPECT_EQ(r.U8(), 0xAB);
    EXPECT_EQ(r.U16LE(), 0x1234);
    EXPECT_EQ(r.U32LE(), 0xDEADBEEFu);
    EXPECT_EQ(r.U16BE(), 0x1234);
    EXPECT_EQ(r.U32BE(), 0xDEADBEEFu);
    EXPECT_EQ(r.CString(), "hi");
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(ByteReader, StaysFailedAfterRunningPastTheEndAndKeepsTheOffset)
{
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader r(bytes, sizeof bytes);
    EXPECT_EQ(r.U16LE(), 0x0201);
    // Four bytes are needed but only one is left, so the result is 0 and the fail offset is 2,
    // where the read started.
    EXPECT_EQ(r.U32LE(), 0u);   // only one byte left
    EXPECT_FALSE(r.Ok());
    EXPECT_EQ(r.FailOffset(), 2u);
    EXPECT_EQ(r.U8(), 0);       // still failed, even though a byte remains
    EXPECT_TRUE(r.Bytes(1).empty());
    EXPECT_EQ(r.Remaining(), 0u);
}

TEST(ByteReader, HugeLengthsFailWithoutOverflow)
{
    const uint8_t bytes[] = {'a', 'b'};
    ByteReader r(bytes, sizeof bytes);
    r.U8();
    // Offset 1 plus SIZE_MAX would wrap, so the check must compare against the bytes remaining.
    EXPECT_FALSE(r.Has(SIZE_MAX));
    EXPECT_TRUE(r.Bytes(SIZE_MAX).empty());
    EXPECT_FALSE(r.Ok());
    ByteReader unterminated(bytes, sizeof bytes);
    // A string with no terminating zero yields "" and fails the reader.
    EXPECT_EQ(unterminated.CString(), "");
    EXPECT_FALSE(unterminated.Ok());
}

TEST(ByteWriter, PatchPastTheEndThrows)
{
    ByteWriter w;
    w.U32LE(0);
    w.PatchU32LE(0, 7);
    EXPECT_EQ(w.Data()[0], 7);
    // Patching at offset 1 needs bytes 1 to 4 of a 4-byte buffer, so it throws.
    EXPECT_THROW(w.PatchU32LE(1, 7), std::out_of_range);
}

TEST(ByteSwap, SwapsBothWidths)
{
    EXPECT_EQ(Swap16(0x1234), 0x3412);
    EXPECT_EQ(Swap32(0x11223344u), 0x44332211u);
}
