// The program date: the real date mapped into the edition's period.

#include "TempDir.h"

#include "LibraryErrors.h"
#include "logic/ClockModeSource.h"
#include "logic/ProgramClock.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace {

// One row of the mapping table: the real date, the edition (primary when true, partner when
// false), whether real-date mode is on, and the program date the clock must give for them.
struct ClockRow {
    ProgramDate real;
    bool primary;
    bool realDate;
    ProgramDate expected;
};

TEST(ProgramClockTest, MapsTheRealDateIntoTheEditionsPeriod)
{
    // The rows pin the boundaries. For the partner edition, 2026-03-31 goes to 2003 and 2026-04-01
    // to 2002. 2028-02-29 lands on the 28th because neither target year has a 29th. For the
    // primary edition, January maps to 2002-02-01, April to August to 2002-03-31, and September to
    // December to 2002-02-01.
    const std::vector<ClockRow> rows = {
        // Partner edition: April to December onto 2002, January to March onto 2003.
        {{2026, 4, 1}, false, false, {2002, 4, 1}},
        {{2026, 4, 15}, false, false, {2002, 4, 15}},
        {{2026, 12, 31}, false, false, {2002, 12, 31}},
        {{2027, 1, 1}, false, false, {2003, 1, 1}},
        {{2026, 3, 31}, false, false, {2003, 3, 31}},
        {{2028, 2, 29}, false, false, {2003, 2, 28}},
        {{1999, 6, 30}, false, false, {2002, 6, 30}},
        // Primary edition: February and March onto 2002, else the nearest end.
        {{2026, 2, 1}, true, false, {2002, 2, 1}},
        {{2026, 3, 31}, true, false, {2002, 3, 31}},
        {{2028, 2, 29}, true, false, {2002, 2, 28}},
        {{2026, 1, 31}, true, false, {2002, 2, 1}},
        {{2026, 4, 1}, true, false, {2002, 3, 31}},
        {{2026, 8, 31}, true, false, {2002, 3, 31}},
        {{2026, 9, 1}, true, false, {2002, 2, 1}},
        {{2026, 12, 31}, true, false, {2002, 2, 1}},
        // Real-date mode: no mapping at all.
        {{2028, 2, 29}, false, true, {2028, 2, 29}},
        {{2026, 7, 4}, true, true, {2026, 7, 4}},
    };
    for (const ClockRow& row : rows) {
        // Both sources capture the current row by reference, so each clock reads only its own row
        // and dies with the iteration.
        ProgramClock clock([&] { return ProgramClock::Mode{row.primary, row.realDate}; },
                           [&] { return row.real; });
        EXPECT_EQ(clock.Today(), row.expected)
            << row.real.Number() << (row.primary ? " primary" : " partner") << (row.realDate ? " real" : "");
        EXPECT_EQ(clock.TodayNumber(), row.expected.Number());
        // RealToday gives the unmapped date in every mode, whatever Today returns.
        EXPECT_EQ(clock.RealToday(), row.real);
    }
}

TEST(ProgramClockTest, AsksTheModeAtEveryReading)
{
    bool realDate = false;
    // The mode source captures realDate by reference, so flipping it between readings changes the
    // result: 20020509 under the partner mapping, then the unmapped 20260509.
    ProgramClock clock([&] { return ProgramClock::Mode{false, realDate}; },
                       [] { return ProgramDate{2026, 5, 9}; });
    EXPECT_EQ(clock.TodayNumber(), 20020509);
    realDate = true;
    EXPECT_EQ(clock.TodayNumber(), 20260509);
}

TEST(ProgramClockTest, TheProcessWideClockRaisesWhenAbsent)
{
    // Destroy runs first so a clock left behind by another test cannot hide the absent case.
    ProgramClock::Destroy();
    EXPECT_EQ(ProgramClock::Find(), nullptr);
    EXPECT_THROW(ProgramClock::Get(), null_exception);
    // Without a clock the windows' today is the plain local date.
    EXPECT_EQ(ProgramClock::CurrentToday(), ProgramClock::LocalDate());
    // A value-initialised Mode maps like the partner rows, so 2026-01-02 becomes 20030102.
    ProgramClock::Create([] { return ProgramClock::Mode{}; }, [] { return ProgramDate{2026, 1, 2}; });
    EXPECT_EQ(ProgramClock::Get().TodayNumber(), 20030102);
    EXPECT_EQ(ProgramClock::CurrentToday(), (ProgramDate{2003, 1, 2}));
    ProgramClock::Destroy();
}

TEST(ProgramClockTest, TheRealDateSettingIsReadFromTheUserSection)
{
    TempDir dir;
    const auto ini = dir.Path() / "fennock.ini";
    struct Row {
        const char* content;
        bool expected;
    };
    // Only the one key in the one section counts. The same key in another section, or another key
    // in the section, reads as false, and the value 2x still reads as true.
    const std::vector<Row> rows = {
        {"[ユーザ設定]\n実日付=1\n", true},
        {"[ユーザ設定]\n実日付=0\n", false},
        {"[ユーザ設定]\nユーザ=3\n", false},
        {"[アンケート]\n実日付=1\n", false},
        {"[ユーザ設定]\n実日付=2x\n", true},
    };
    for (const Row& row : rows) {
        // The temporary stream truncates the file and closes at the end of the statement, so the
        // new contents are on disk before ReadRealDate opens it.
        std::ofstream(ini, std::ios::trunc) << row.content;
        EXPECT_EQ(ClockModeSource::ReadRealDate(ini.string()), row.expected) << row.content;
    }
    EXPECT_FALSE(ClockModeSource::ReadRealDate((dir.Path() / "missing.ini").string()));
}

} // namespace
