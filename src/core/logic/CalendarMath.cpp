/*
 * Stateless integer arithmetic on yyyymmdd dates and on month numbers counted from April 2001.
 */
#include "logic/CalendarMath.h"

namespace fnk {

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysOffered(int month)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return 28;
    default: return 0;
    }
}

int DaysInMonth(int year, int month)
{
    if (month == 2 && IsLeapYear(year))
        return 29;
    return DaysOffered(month);
}

bool IsValidDate(int date)
{
    if (date <= 0)
        return false;
    const int year = date / 10000;
    const int month = date / 100 % 100;
    const int day = date % 100;
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

int MonthNumber(int year, int month)
{
    // April is index 0 and March index 11 of the diary year that began the previous April: March
    // 2003 gives 11 + 12 × (2002 - 2001) = 23.
    const int index = month >= 4 ? month - 4 : month + 8;
    const int diaryYear = month >= 4 ? year : year - 1;
    return index + 12 * (diaryYear - 2001);
}

void MonthOfNumber(int monthNumber, int& year, int& month)
{
    // Floor division so that numbers before April 2001 map back too.
    int yearIndex = monthNumber >= 0 ? monthNumber / 12 : -((-monthNumber + 11) / 12);
    const int index = monthNumber - 12 * yearIndex;
    month = index < 9 ? index + 4 : index - 8;
    year = 2001 + yearIndex + (index < 9 ? 0 : 1);
}

int Weekday(int year, int month, int day)
{
    // Sakamoto's method.
    static const int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    // Adjusted because C++ % keeps the sign of a negative sum.
    int w = (year + year / 4 - year / 100 + year / 400 + offsets[(month - 1) % 12] + day) % 7;
    return w < 0 ? w + 7 : w;
}

int DiaryCellIndex(int year, int month, int day)
{
    // If a month starts on a Friday (5), the 1st is cell 5 and the 3rd is cell 7, the second row's
    // Sunday.
    return Weekday(year, month, 1) + day - 1;
}

} // namespace fnk
