// The arithmetic under the calendar, the save-date dialog and the diary
// grid: month label cells, the month colours, the "fennock" command's
// numbers, the save-date lists, the pop-up animation's counter and looks,
// and the balloon's ellipsis.

#include "BalloonText.h"
#include "CalendarSheet.h"
#include "DiaryAnimation.h"
#include "SaveDateChoice.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace fnk::ui;


// Each label cell is 81 by 13 pixels. The column counts fiscal months from April 2001 (0 to 23),
// and the row is the day minus one. For example, 5 October 2002 is 18 months after April 2001, so
// x = 81 * 18 and y = 13 * 4. Day 32 picks row 31, the Free label.
TEST(MonthLabel, CellOfEachFiscalMonthAndDay)
{
    struct Case {
        int year, month, day;
        QRect expected;
    };
    // Dates outside the 24 months, month 13, day 0 and day 33 all give an empty QRect rather than
    // a cell.
    const Case cases[] = {
        {2001, 4, 1, QRect(0, 0, 81, 13)},            // first fiscal month
        {2001, 12, 31, QRect(81 * 8, 13 * 30, 81, 13)},
        {2002, 1, 15, QRect(81 * 9, 13 * 14, 81, 13)}, // January belongs to fiscal 2001
        {2002, 3, 31, QRect(81 * 11, 13 * 30, 81, 13)},
        {2002, 4, 1, QRect(81 * 12, 0, 81, 13)},
        {2002, 10, 5, QRect(81 * 18, 13 * 4, 81, 13)},
        {2003, 3, 31, QRect(81 * 23, 13 * 30, 81, 13)}, // last column
        {2002, 6, 32, QRect(81 * 14, 13 * 31, 81, 13)}, // the Free label row
        {2001, 3, 31, QRect()},                          // before the 24 months
        {2003, 4, 1, QRect()},                           // after them
        {2002, 13, 1, QRect()},
        {2002, 4, 0, QRect()},
        {2002, 4, 33, QRect()},
    };
    // The streamed date names the failing case, since the table has no per-case label.
    for (const Case& c : cases)
        EXPECT_EQ(MonthLabelSource(c.year, c.month, c.day), c.expected) << c.year << "-" << c.month << "-" << c.day;
}

// Month colours are indexed by calendar month from 1 to 12. The trash has its own colour outside
// that table.
TEST(MonthColour, TableEntriesAndTheTrash)
{
    EXPECT_EQ(MonthColour(1), QColor(255, 204, 0));
    EXPECT_EQ(MonthColour(7), QColor(255, 140, 0));
    EXPECT_EQ(MonthColour(12), QColor(237, 21, 21));
    EXPECT_EQ(TrashColour(), QColor(144, 144, 144));
}

TEST(CalendarSheetNames, TemporaryMoviesAndTheFennockCommand)
{
    // The index is zero-padded to four digits, so index 12 gives "0012".
    EXPECT_EQ(TemporaryMovieName(0), "caltemp0000.swf");
    EXPECT_EQ(TemporaryMovieName(12), "caltemp0012.swf");
    EXPECT_NE(TemporaryMovieName(1), TemporaryMovieName(2));

    struct Case {
        const char* args;
        std::optional<std::pair<int, int>> expected;
    };
    // The cases fit a fixed layout: digits 1 to 5 are the first number and digits 7 to 12 the
    // second, and the pair comes back second first. For example, "x12345y654321z" gives (654321,
    // 12345). The characters between them do not matter. A too-short second number, a letter, a
    // minus sign or an empty string gives nullopt.
    const Case cases[] = {
        {"[00012,000345]", std::make_pair(345, 12)},
        {"x12345y654321z", std::make_pair(654321, 12345)},
        {"[00012,00034]", std::nullopt},   // second number cut short
        {"[0001a,000345]", std::nullopt},
        {"", std::nullopt},
        {"[-0012,000345]", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FennockCommandNumbers(QString::fromLatin1(c.args)), c.expected) << c.args;
}

// The primary edition offers only February and March 2002. The other edition offers April 2002 to
// March 2003, with the year changing at index 9 (2003 JAN). The day list always has 31 entries,
// whatever the month.
TEST(SaveDate, ListsOfEachEdition)
{
    EXPECT_EQ(SaveDateChoice::MonthEntries(true), QStringList({"2002 FEB", "2002 MAR"}));
    const QStringList partner = SaveDateChoice::MonthEntries(false);
    ASSERT_EQ(partner.size(), 12);
    EXPECT_EQ(partner.front(), "2002 APR");
    EXPECT_EQ(partner[8], "2002 DEC");
    EXPECT_EQ(partner[9], "2003 JAN");
    EXPECT_EQ(partner.back(), "2003 MAR");
    const QStringList days = SaveDateChoice::DayEntries();
    ASSERT_EQ(days.size(), 31);
    EXPECT_EQ(days.front(), "01");
    EXPECT_EQ(days.back(), "31");
}

// A Selection is {month index, day index} into the edition's lists. For example, {8, 24} in the
// partner list is December (index 8), day 25, which gives 20021225.
TEST(SaveDate, SelectionsAndDatesBothWays)
{
    struct Case {
        bool primary;
        SaveDateChoice::Selection selection;
        int date;
    };
    const Case cases[] = {
        {true, {0, 0}, 20020201},  {true, {1, 30}, 20020331},  {false, {0, 0}, 20020401},
        {false, {8, 24}, 20021225}, {false, {9, 0}, 20030101}, {false, {11, 30}, 20030331},
    };
    // Each case is checked in both directions, which keeps DateOf and InitialSelection inverse to
    // each other.
    for (const Case& c : cases) {
        EXPECT_EQ(SaveDateChoice::DateOf(c.primary, c.selection), c.date);
        EXPECT_EQ(SaveDateChoice::InitialSelection(c.primary, c.date), c.selection) << c.date;
    }
    // No remembered date, or one the edition's list does not hold: the
    // first entries.
    EXPECT_EQ(SaveDateChoice::InitialSelection(false, 0), SaveDateChoice::Selection{});
    // April 2002 is not in the primary edition's two-month list, so the default selection comes
    // back.
    EXPECT_EQ(SaveDateChoice::InitialSelection(true, 20020415), SaveDateChoice::Selection{});
    EXPECT_EQ(SaveDateChoice::InitialSelection(false, 20020215), SaveDateChoice::Selection{});
    // Out of the lists.
    EXPECT_EQ(SaveDateChoice::DateOf(true, {2, 0}), 0);
    EXPECT_EQ(SaveDateChoice::DateOf(false, {0, 31}), 0);
}

// The accepted range spans all 24 months, wider than either edition's list. Only real calendar
// days count, and 2002 is not a leap year, so 29 February fails, as do 31 April and 31 November.
TEST(SaveDate, OnlyRealDaysOfTheTwentyFourMonthsAreAccepted)
{
    struct Case {
        int date;
        bool accepted;
    };
    const Case cases[] = {
        {20010401, true},  {20030331, true},  {20020228, true},  {20020229, false}, {20020431, false},
        {20010331, false}, {20030401, false}, {20021131, false}, {20021130, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SaveDateChoice::IsAcceptable(c.date), c.accepted) << c.date;
}

TEST(DiaryAnimationSteps, OpeningAndClosingCounters)
{
    DiaryAnimation animation;
    // Before Start, a tick does nothing and reports Idle.
    EXPECT_EQ(animation.Tick(), DiaryAnimation::Step::Idle);
    animation.Start(9);
    std::vector<int> drawn = {animation.Counter()};
    DiaryAnimation::Step step;
    int ticks = 0;
    // The opening counter runs 1, 3, …, 29, two per tick. The initial value plus 14 redraws give
    // 15 values.
    while ((step = animation.Tick()) == DiaryAnimation::Step::Redraw) {
        drawn.push_back(animation.Counter());
        ++ticks;
    }
    EXPECT_EQ(step, DiaryAnimation::Step::OpenBalloon);
    // ticks counts only the Redraw ticks, so adding one counts the tick that returned OpenBalloon.
    EXPECT_EQ(ticks + 1, 15); // the fifteenth tick opens the balloon
    std::vector<int> opening;
    for (int h = 1; h <= 29; h += 2)
        opening.push_back(h);
    EXPECT_EQ(drawn, opening);

    // Closing counts down by two, 8, 6, 4, 2, 0, and then reports Finished.
    animation.BeginClosing();
    drawn = {animation.Counter()};
    while ((step = animation.Tick()) == DiaryAnimation::Step::Redraw)
        drawn.push_back(animation.Counter());
    EXPECT_EQ(step, DiaryAnimation::Step::Finished);
    EXPECT_EQ(drawn, (std::vector<int>{8, 6, 4, 2, 0}));
    EXPECT_FALSE(animation.Active());
    // Counter 0 draws the thumbnail again, so a finished animation leaves the cell as it was
    // before.
    EXPECT_EQ(DiaryAnimation::CellLook(0).picture, DiaryAnimation::Look::Thumbnail);

    // Starting again during a closing begins a new opening at 1.
    animation.Start(3);
    animation.Tick();
    animation.BeginClosing();
    // A Start during closing does not resume the countdown. It restarts the opening at counter 1.
    animation.Start(3);
    EXPECT_TRUE(animation.Opening());
    EXPECT_EQ(animation.Counter(), 1);
}

// The counter picks the look. At 0 the thumbnail fills the cell. From 1 to 4 the first frame
// narrows by 8 pixels a side per step (h=1: 8..61, h=4: 32..37). From 5 to 8 a white rect widens
// back in mirror order (h=5 equals h=4's rect). From 9 to 14 the whole cell is white. From 15 to
// 19 the second frame slides up 11 pixels a step (top 55, then down to 11). From 20 on the second
// frame fills the cell.
TEST(DiaryAnimationSteps, CellLookForEachCounter)
{
    using Look = DiaryAnimation::Look;
    struct Case {
        int h;
        Look::Picture picture;
        QRect target; // first frame, second frame or thumbnail
        QRect white;
        bool whiteFill;
    };
    // The cell is 71 by 81 pixels.
    const QRect cell(0, 0, 71, 81);
    const Case cases[] = {
        {0, Look::Thumbnail, cell, {}, false},
        {1, Look::FirstFrame, QRect(QPoint(8, 0), QPoint(61, 79)), {}, false},
        {4, Look::FirstFrame, QRect(QPoint(32, 0), QPoint(37, 79)), {}, false},
        {5, Look::None, {}, QRect(QPoint(32, 0), QPoint(37, 79)), false},
        {8, Look::None, {}, QRect(QPoint(8, 0), QPoint(61, 79)), false},
        {9, Look::None, {}, cell, false},
        {14, Look::None, {}, cell, false},
        {15, Look::SecondFrame, QRect(QPoint(0, 55), QPoint(69, 133)), {}, true},
        {19, Look::SecondFrame, QRect(QPoint(0, 11), QPoint(69, 90)), {}, true},
        {20, Look::SecondFrame, cell, {}, false},
        {29, Look::SecondFrame, cell, {}, false},
    };
    for (const Case& c : cases) {
        const Look look = DiaryAnimation::CellLook(c.h);
        EXPECT_EQ(look.picture, c.picture) << c.h;
        EXPECT_EQ(look.target, c.target) << c.h;
        EXPECT_EQ(look.white, c.white) << c.h;
        // The fill is white only while the second frame slides in (15 to 19). Every other counter
        // uses the 0xAA grey.
        EXPECT_EQ(look.fill, c.whiteFill ? QColor(Qt::white) : QColor(0xAA, 0xAA, 0xAA)) << c.h;
    }
}

TEST(Balloon, ShortTextStaysLongTextEndsInAnEllipsis)
{
    const QFont font = BalloonFont();
    const QRect rect = BalloonTextRect();
    EXPECT_EQ(rect, QRect(10, 10, 95, 47));
    // A greeting that fits comes back unchanged, with no ellipsis.
    EXPECT_EQ(FitBalloonText(QStringLiteral("おはよう"), font, rect), QStringLiteral("おはよう"));

    // Ten repeats are far more than the 95 by 47 rect holds, so truncation must happen.
    const QString longText = QString(QStringLiteral("きょうはとてもいいてんきですね。")).repeated(10);
    const QString fitted = FitBalloonText(longText, font, rect);
    ASSERT_TRUE(fitted.endsWith(QStringLiteral("…")));
    // Only the last character may be the ellipsis, and what comes before it must be a prefix of
    // the original.
    const QString kept = fitted.chopped(1);
    EXPECT_TRUE(longText.startsWith(kept));
    EXPECT_GT(kept.size(), 5);
    const QFontMetrics metrics(font);
    const int flags = Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop;
    // The text is laid out in a box of the rect's width and almost unlimited height, so only the
    // wrapped height decides whether it fits.
    EXPECT_LE(metrics.boundingRect(QRect(0, 0, rect.width(), 100000), flags, fitted).height(), rect.height());
    // One more character would not fit.
    EXPECT_GT(metrics.boundingRect(QRect(0, 0, rect.width(), 100000), flags,
                                   longText.left(kept.size() + 1) + QStringLiteral("…")).height(),
              rect.height());
}
