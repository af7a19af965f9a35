// Month numbers, offered days, weekday cells and the small text helpers.

#include "logic/CalendarMath.h"
#include "logic/LogicText.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

// April 2001 is month 0 and each month adds one, so April 2002 is 12 and March 2001 is -1.
// MonthOfNumber inverts this for negative numbers too.
TEST(CalendarMathTest, MonthNumbersCountFromApril2001BothWays)
{
    struct Row {
        int year, month, number;
    };
    const std::vector<Row> rows = {
        {2001, 4, 0}, {2002, 2, 10}, {2002, 3, 11}, {2002, 4, 12}, {2002, 12, 20}, {2003, 1, 21}, {2003, 3, 23},
        {2001, 3, -1}, {2004, 4, 36},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(fnk::MonthNumber(row.year, row.month), row.number) << row.year << "-" << row.month;
        int y = 0, m = 0;
        fnk::MonthOfNumber(row.number, y, m);
        EXPECT_EQ(y, row.year) << row.number;
        EXPECT_EQ(m, row.month) << row.number;
    }
}

TEST(CalendarMathTest, OfferedDaysIgnoreLeapYearsButRealLengthsDoNot)
{
    // DaysOffered gives February 28 in every year and 0 for months outside 1 to 12. DaysInMonth
    // follows the Gregorian leap rules: 2100 is not a leap year, 2000 is.
    const int offered[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(fnk::DaysOffered(m), offered[m - 1]) << m;
    EXPECT_EQ(fnk::DaysOffered(0), 0);
    EXPECT_EQ(fnk::DaysOffered(13), 0);
    EXPECT_EQ(fnk::DaysInMonth(2028, 2), 29);
    EXPECT_EQ(fnk::DaysInMonth(2100, 2), 28);
    EXPECT_EQ(fnk::DaysInMonth(2000, 2), 29);
    // Dates are yyyymmdd integers. A day beyond the real month length, month 13, day 0 and zero
    // are all rejected.
    EXPECT_TRUE(fnk::IsValidDate(20030331));
    EXPECT_FALSE(fnk::IsValidDate(20020230));
    EXPECT_FALSE(fnk::IsValidDate(20021300));
    EXPECT_FALSE(fnk::IsValidDate(20020400));
    EXPECT_FALSE(fnk::IsValidDate(0));
}

TEST(CalendarMathTest, DiaryCellsStartOnSunday)
{
    // 1 April 2002 was a Monday, 1 September 2002 a Sunday, 1 March 2003 a Saturday.
    EXPECT_EQ(fnk::Weekday(2002, 4, 1), 1);
    // The cell index is the weekday of the 1st plus the day minus 1, with Sunday as 0. For 31
    // March 2003 that gives 6 + 30 = 36.
    EXPECT_EQ(fnk::DiaryCellIndex(2002, 4, 1), 1);
    EXPECT_EQ(fnk::DiaryCellIndex(2002, 4, 15), 15);
    EXPECT_EQ(fnk::DiaryCellIndex(2002, 9, 1), 0);
    EXPECT_EQ(fnk::DiaryCellIndex(2003, 3, 31), 36);
}

TEST(LogicTextTest, LeadingNumberReadsLikeADecimalConversion)
{
    struct Row {
        const char* text;
        int value;
    };
    // Leading blanks and one sign are read, then digits up to the first non-digit. Values clamp to
    // the int range, so "2002 0415" gives 2002.
    const std::vector<Row> rows = {
        {"20020415", 20020415}, {"  42abc", 42}, {"-7", -7}, {"+9", 9}, {"", 0}, {"abc", 0},
        {"99999999999999", INT_MAX}, {"-99999999999999", INT_MIN}, {"2002 0415", 2002},
    };
    for (const Row& row : rows)
        EXPECT_EQ(fnk::LeadingNumber(row.text), row.value) << row.text;
}

TEST(LogicTextTest, QueryValuesKeepPlainCharactersAndEscapeTheRest)
{
    // Letters, digits and -._~ stay as they are. Every other byte, including NUL and 0xFF, becomes
    // % plus two uppercase hex digits.
    EXPECT_EQ(fnk::EncodeQueryValue("AbC-1.2_3~"), "AbC-1.2_3~");
    EXPECT_EQ(fnk::EncodeQueryValue("a b&c=d"), "a%20b%26c%3Dd");
    EXPECT_EQ(fnk::EncodeQueryValue(std::string("x\ny\0", 4)), "x%0Ay%00");
    EXPECT_EQ(fnk::EncodeQueryValue("\xff"), "%FF");
}

} // namespace
