#include "data/ProfileText.h"

#include <gtest/gtest.h>

#include <climits>

using namespace fnk;

TEST(ProfileText, FindsValuesAsTheProfileFunctionsDo)
{
    struct Row {
        std::string text, section, key;
        std::optional<std::string> value;
    };
    const std::vector<Row> rows = {
        {"[a]\nk=v\n", "a", "k", "v"},
        {"[A]\nKEY=v\n", "a", "key", "v"},                     // names ignore case
        {"  [ a ]  \n  k  =  v w  \n", "a", "k", "v w"},       // blanks around names and values
        {"[a]\r\nk=v\r\n", "a", "k", "v"},                     // CRLF endings
        {"[a]\r\r\nk=v\r\r\n", "a", "k", "v"},                 // stray carriage returns
        {"\xEF\xBB\xBF[a]\nk=v", "a", "k", "v"},               // UTF-8 mark, no final line break
        {"[a]\nk=\"quoted \"\n", "a", "k", "quoted "},
        {"[a]\nk='x'\n", "a", "k", "x"},
        {"[a]\nk=\"x'\n", "a", "k", "\"x'"},
        {"[a]\nk=a=b\n", "a", "k", "a=b"},                     // value after the first "="
        {"[a]\nk=1\nk=2\n", "a", "k", "1"},                    // first key wins
        {"[a]\nx=1\n[a]\nk=2\n", "a", "k", std::nullopt},      // only the first section counts
        {"[a]\n=1\n", "a", "", "1"},                           // the empty key name
        {"[a]\nk\n", "a", "k", std::nullopt},                  // a key line needs "="
        {"[a]\n;k=1\n", "a", ";k", std::nullopt},              // comments are not keys
        {"k=1\n[a]\n", "a", "k", std::nullopt},                // lines before any section
        {"[b]\nk=1\n", "a", "k", std::nullopt},
        {"[a\nk=1\n", "a", "k", std::nullopt},                 // unclosed header is no section
        {std::string("[a]\nk=ab\0cd\n", 12), "a", "k", "ab"},  // a NUL byte ends the value
        {"[a]\nk=" + std::string(300, '7') + "\n", "a", "k", std::string(255, '7')},
        {"[a]\nk=" + std::string(70000, '7') + "\n", "a", "k", std::nullopt}, // overlong line
        {"[アンケート]\n性別=2\n", "アンケート", "性別", "2"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(FindProfileValue(row.text, row.section, row.key), row.value) << row.text.substr(0, 60);
}

TEST(ProfileText, ChangesOnlyTheLineOfTheKey)
{
    struct Row {
        std::string before, section, key, value, after;
    };
    const std::vector<Row> rows = {
        // an existing key keeps its spelling and what stands before "="
        {"; head\n[A]\n  Key = old ; note\nz=1\n\n[b]\nk=2\n", "a", "key", "7",
         "; head\n[A]\n  Key =7\nz=1\n\n[b]\nk=2\n"},
        // a new key goes after the section's last key, before blank lines
        {"[a]\nx=1\n\n[b]\n", "a", "k", "5", "[a]\nx=1\nk=5\n\n[b]\n"},
        {"[a]\n[b]\n", "a", "k", "5", "[a]\nk=5\n[b]\n"},
        // a new section goes at the end, with the text's own line ending
        {"[b]\r\nk=2\r\n", "a", "k", "5", "[b]\r\nk=2\r\n[a]\r\nk=5\r\n"},
        {"[b]\nk=2", "a", "k", "5", "[b]\nk=2\n[a]\nk=5\n"},
        {"[a]\nx=1", "a", "k", "5", "[a]\nx=1\nk=5\n"},
        {"[b]\r\nk=1\r", "a", "k", "5", "[b]\r\nk=1\r\r\n[a]\r\nk=5\r\n"},
        {"", "サウンド", "", "1", "[サウンド]\n=1\n"},
        {"[サウンド]\n=0\n", "サウンド", "", "1", "[サウンド]\n=1\n"},
        // an overlong line is kept and never matched
        {"[a]\nk=" + std::string(70000, 'x') + "\n", "a", "k", "1",
         "[a]\nk=1\nk=" + std::string(70000, 'x') + "\n"},
        {std::string("\0\0[a]\nk=1\n", 10), "a", "k", "2", std::string("\0\0[a]\nk=1\n[a]\nk=2\n", 18)},
    };
    for (const auto& row : rows) {
        auto after = SetProfileValue(row.before, row.section, row.key, row.value);
        ASSERT_TRUE(after) << row.before.substr(0, 60);
        EXPECT_EQ(*after, row.after) << row.before.substr(0, 60);
        EXPECT_EQ(FindProfileValue(*after, row.section, row.key), row.value);
    }
}

TEST(ProfileText, RefusesEntriesThatWouldNotReadBack)
{
    const std::vector<std::array<std::string, 3>> rows = {
        {"a", "k", "1\n[b]"}, {"a", "k", "1\r"}, {"a]", "k", "1"}, {"a", "k=x", "1"},
        {"a", "[k", "1"},     {"a", ";k", "1"},  {"a", "k", " 1"}, {"a ", "k", "1"},
        {"a", "k", std::string("1\0", 2)},
    };
    for (const auto& [section, key, value] : rows) {
        EXPECT_FALSE(IsWritableProfileEntry(section, key, value)) << section << "|" << key << "|" << value;
        EXPECT_FALSE(SetProfileValue("[a]\nk=0\n", section, key, value));
    }
    EXPECT_TRUE(IsWritableProfileEntry("アンケート", "", "-100"));
}

TEST(ProfileText, LeadingInteger)
{
    const std::vector<std::pair<std::string, int>> rows = {
        {"42", 42},   {"  -100", -100}, {"+7x", 7},      {"12abc", 12},
        {"abc", 0},   {"", 0},          {"- 5", 0},      {"\t3 4", 3},
        {"99999999999", INT_MAX},       {"-99999999999", INT_MIN}, {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
    };
    for (const auto& [text, value] : rows)
        EXPECT_EQ(LeadingInt(text), value) << text;
}
