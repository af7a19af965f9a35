#pragma once
// Date arithmetic shared by the logic objects. Dates are yyyymmdd integers;
// a month number counts months from April 2001 (month index within the
// April-to-March diary year + 12 x year index), as the diary tabs do.

namespace fnk {

/// Builds year x 10000 + month x 100 + day.
constexpr int MakeDate(int year, int month, int day)
{
    return year * 10000 + month * 100 + day;
}

/// Gregorian leap year.
bool IsLeapYear(int year);

/// Days the calendar offers for a month when deciding whether the month is
/// complete: February always offers 28, so a month can be completed in
/// every year (no leap-year February lies in an edition's period).
int DaysOffered(int month);

/// Real length of a month (29 for February of a leap year); 0 for a month
/// outside 1 to 12.
int DaysInMonth(int year, int month);

/// Whether yyyymmdd names a real day.
bool IsValidDate(int date);

/// The month number of (year, month): 0 is April 2001, 12 April 2002,
/// 23 March 2003. Negative before April 2001.
int MonthNumber(int year, int month);

/// Year and month of a month number (the inverse of MonthNumber).
void MonthOfNumber(int monthNumber, int& year, int& month);

/// Cell of the diary's 7 x 6 day grid for a day: the first row starts on
/// Sunday, and the 1st sits in the column of its weekday.
int DiaryCellIndex(int year, int month, int day);

/// Day of the week, 0 Sunday to 6 Saturday.
int Weekday(int year, int month, int day);

} // namespace fnk
