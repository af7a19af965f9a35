#pragma once
// What the logic knows of the calendar sheet: the display state the
// calendar window keeps, and the application's current year and month
// (the month the calendar, closet and diary are coloured and opened for).
//
// The display state is the calendar window's two flags in one number:
//   bit 0 (1)  the Fennock-shown flag: a character's movie plays;
//   bit 1 (2)  the date-shown flag: the sheet carries the label of a day.
// So 0 is nothing on show, 1 a Free Fennock (its sheet has no date),
// 2 the failure movie on a sheet that still shows a date, 3 a dated
// Fennock (the day's, a kept day or one received by mail). In the states
// 1 and 3 the user must close the calendar before another character may be
// shown: ShowDay and ShowCharacter then send 60101 instead of 10001, and a
// Free package that comes in waits (10402).
//
// Who keeps it: the calendar window, from its handler of 10001 (show
// package) and when it closes. The logic never guesses what the window
// managed to show; it only resets the state when the calendar is closed
// through CFNKCalenderMessanger::Close. A window that never sets the state
// leaves it 0, which lets every character be shown.

class CFNKCalendarDisplay {
public:
    static constexpr int kFennockShownFlag = 1;
    static constexpr int kDateShownFlag = 2;

    static constexpr int kNothingShown = 0;
    static constexpr int kFreeShown = kFennockShownFlag;
    static constexpr int kFailureShown = kDateShownFlag;
    static constexpr int kDatedShown = kFennockShownFlag | kDateShownFlag;

    int State() const { return m_state; }
    /// Sets the state as a number (0 to 3); other bits are dropped.
    void SetState(int state) { m_state = state & (kFennockShownFlag | kDateShownFlag); }
    /// Sets the state from the window's two flags.
    void SetShown(bool fennockShown, bool dateShown)
    {
        m_state = (fennockShown ? kFennockShownFlag : 0) | (dateShown ? kDateShownFlag : 0);
    }
    /// Sets the Fennock-shown flag alone (the failure movie clears it and
    /// leaves the last date label).
    void SetFennockShown(bool fennockShown)
    {
        m_state = (m_state & kDateShownFlag) | (fennockShown ? kFennockShownFlag : 0);
    }
    bool FennockShown() const { return (m_state & kFennockShownFlag) != 0; }
    /// True in the states that forbid showing another character (1 and 3).
    bool MustCloseFirst() const { return FennockShown(); }

    int Year() const { return m_year; }
    int Month() const { return m_month; }
    /// Sets the application's current year and month; a month outside
    /// 1 to 12 is ignored.
    void SetYearMonth(int year, int month);
    /// The current month as yyyymm00.
    int MonthKey() const { return m_year * 10000 + m_month * 100; }

    /// Back to nothing on show.
    void Close() { m_state = kNothingShown; }

private:
    int m_state = kNothingShown;
    int m_year = 2002;
    int m_month = 4;
};
