#include "AtomicFile.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace fnk;

TEST(AtomicFile, ReplacesContentAndLeavesNoTemporaryFile)
{
    TempDir dir;
    auto file = dir.Path() / "a.ini";
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("old")));
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("new content")));
    auto bytes = ReadFileBounded(file, 1024);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "new content");
    int entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(AtomicFile, FailureKeepsTheOldFile)
{
    TempDir dir;
    auto file = dir.Path() / "keep.ini";
    ASSERT_TRUE(WriteFileAtomically(file, std::string_view("precious")));
    // A folder in the target's place cannot be replaced by a file.
    auto blocked = dir.Path() / "sub";
    std::filesystem::create_directories(blocked / "inner");
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(blocked, std::string_view("x"), &error));
    EXPECT_NE(error.find("cannot"), std::string::npos);
    EXPECT_FALSE(WriteFileAtomically(dir.Path() / "missing" / "f", std::string_view("x")));
    auto bytes = ReadFileBounded(file, 1024);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "precious");
}

TEST(AtomicFile, BoundedReadRefusesLargerFiles)
{
    TempDir dir;
    auto file = dir.Path() / "big";
    ASSERT_TRUE(WriteFileAtomically(file, std::string(100, 'x')));
    EXPECT_TRUE(ReadFileBounded(file, 100));
    EXPECT_FALSE(ReadFileBounded(file, 99));
    EXPECT_FALSE(ReadFileBounded(dir.Path() / "absent", 99));
}
