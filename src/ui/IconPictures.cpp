/*
 * Formats a std::tm as the day of the month and an English month abbreviation; a tm_mon outside 0
 * to 11 falls back to JAN. Day 6 with month 11 gives "6 DEC".
 */
#include "IconPictures.h"

namespace fnk::ui {

std::string IconDateLabel(const std::tm& date)
{
    static const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                          "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    const int month = date.tm_mon >= 0 && date.tm_mon < 12 ? date.tm_mon : 0;
    return std::to_string(date.tm_mday) + " " + kMonths[month];
}

} // namespace fnk::ui
