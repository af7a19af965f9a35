/*
 * Converts between the save-date dialog's two list indices and a yyyymmdd integer date. ListStart
 * gives each edition's first month and list length. MonthEntries, InitialSelection and DateOf all
 * count from that start, so they agree on what each index means. IsAcceptable checks a date
 * against the 24 month numbers and CalendarMath's validity test.
 */
#include "SaveDateChoice.h"

#include "logic/CalendarMath.h"

namespace fnk::ui {

namespace {

constexpr const char* kMonthNames[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The month list's first entry, and its length.
void ListStart(bool primaryEdition, int& year, int& month, int& count)
{
    // Both lists begin in 2002. The primary list is February and March; the other runs twelve
    // months from April into 2003.
    year = 2002;
    month = primaryEdition ? 2 : 4;
    count = primaryEdition ? 2 : 12;
}

} // namespace

QStringList SaveDateChoice::MonthEntries(bool primaryEdition)
{
    int year = 0, month = 0, count = 0;
    ListStart(primaryEdition, year, month, count);
    QStringList entries;
    for (int i = 0; i < count; ++i) {
        entries << QStringLiteral("%1 %2").arg(year).arg(QLatin1String(kMonthNames[month - 1]));
        // This rolls over after December, so the April list ends with "2003 MAR".
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return entries;
}

QStringList SaveDateChoice::DayEntries()
{
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    return days;
}

SaveDateChoice::Selection SaveDateChoice::InitialSelection(bool primaryEdition, int targetDate)
{
    // For example, 20030115 gives year 2003, month 1, day 15.
    const int year = targetDate / 10000, month = targetDate / 100 % 100, day = targetDate % 100;
    // The day check accepts any value from 1 to 31; no month-length check happens here.
    if (targetDate <= 0 || day < 1 || day > 31)
        return {};
    int index = -1;
    if (primaryEdition) {
        if (year == 2002 && (month == 2 || month == 3))
            index = month - 2;
    } else if (year == 2002 && month >= 4 && month <= 12) {
        index = month - 4;
    } else if (year == 2003 && month >= 1 && month <= 3) {
        // January to March 2003 follow the nine 2002 entries, so January gets index 9.
        index = month + 8;
    }
    // A month outside the edition's list gives the default {0, 0}, which is the first entries.
    if (index < 0)
        return {};
    return {index, day - 1};
}

int SaveDateChoice::DateOf(bool primaryEdition, const Selection& selection)
{
    int year = 0, month = 0, count = 0;
    ListStart(primaryEdition, year, month, count);
    if (selection.month < 0 || selection.month >= count || selection.day < 0 || selection.day >= 31)
        return 0;
    // For example, partner index 10 gives 4 + 10 = 14, which becomes February 2003.
    month += selection.month;
    if (month > 12) {
        month -= 12;
        ++year;
    }
    return fnk::MakeDate(year, month, selection.day + 1);
}

bool SaveDateChoice::IsAcceptable(int date)
{
    const int year = date / 10000, month = date / 100 % 100;
    const int number = fnk::MonthNumber(year, month);
    // The date passes only if its month number lies from 0 to 23 and IsValidDate accepts it.
    return number >= 0 && number < 24 && fnk::IsValidDate(date);
}

} // namespace fnk::ui
