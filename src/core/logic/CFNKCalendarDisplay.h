#pragma once
// What the logic knows of the calendar sheet: the display state the
// calendar window keeps, and the application's current year and month
// (the month the calendar, closet and diary are coloured and opened for).
//
// Display states: 0 nothing on show, 1 a day's character on show, 2 the
// failure movie, 3 a received (Free or traded) character on show. In the
// states 1 and 3 the user must close the character before another one may
// be shown. The calendar window sets the state when it shows or closes.

class CFNKCalendarDisplay {
public:
    static constexpr int kNothingShown = 0;
    static constexpr int kDayShown = 1;
    static constexpr int kFailureShown = 2;
    static constexpr int kReceivedShown = 3;

    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }
    /// True in the states that forbid showing another character.
    bool MustCloseFirst() const { return m_state == kDayShown || m_state == kReceivedShown; }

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
