/*
 * Tests the library error types. Error codes are multi-character constants. The internal-error
 * macro records the source file and line. The null exception and the subscript helper produce
 * fixed message texts.
 */
#include "LibraryErrors.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LibraryErrors, CodeIsAMultiCharacterConstantReadReversedInMemory)
{
    generic_exception e(fnk::kErrItemRead);
    // 'IO05' keeps 'I' in the high byte, so the little-endian memory dump below reads "50OI".
    EXPECT_EQ(e.GetCode(), 'IO05');
    EXPECT_EQ(e.CodeText(), "IO05");
    char mem[4];
    int32_t code = e.GetCode();
    std::memcpy(mem, &code, 4);
    EXPECT_EQ(std::string(mem, 4), "50OI");
}

TEST(LibraryErrors, InternalErrorRecordsFileAndLine)
{
    try {
        FNK_INTERNAL_ERROR(fnk::kErrMessenger);
        FAIL() << "no exception";
    } catch (const generic_exception& e) {
        EXPECT_EQ(e.GetCode(), 'IO03');
        // The macro captures the file and line at the throw site, which here is this test file.
        EXPECT_NE(e.File().find("LibraryErrorsTest.cpp"), std::string::npos);
        EXPECT_GT(e.Line(), 0);
        EXPECT_NE(std::string(e.what()).find("IO03"), std::string::npos);
    }
}

TEST(LibraryErrors, NullAndSubscriptTexts)
{
    EXPECT_STREQ(null_exception().what(), "NULL EXCEPTION");
    try {
        fnk::ThrowSubscript();
        FAIL();
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
}
