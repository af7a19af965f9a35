/*
 * Stores the current year and month; the year is never range-checked.
 */
#include "logic/CFNKCalendarDisplay.h"

void CFNKCalendarDisplay::SetYearMonth(int year, int month)
{
    if (month < 1 || month > 12)
        return;
    m_year = year;
    m_month = month;
}
