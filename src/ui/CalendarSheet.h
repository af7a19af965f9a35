#pragma once
// Arithmetic of the calendar sheet shared by the calendar, closet and diary
// windows (the month colours are MonthColours.h): the trash colour, the month label cell of the sprite sheet, the
// temporary movie names and the arguments of the movies' "fennock" command.

#include "MonthColours.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

namespace fnk::ui {

/// Width and height of one month label cell of the sprite sheet.
inline constexpr int kLabelWidth = 81;
inline constexpr int kLabelHeight = 13;
/// The day row of a Free Fennock's label.
inline constexpr int kFreeLabelDay = 32;

/// The trash's colour in the closet.
QColor TrashColour();

/// The source rectangle of a month label in the sprite sheet. Fiscal years
/// begin in April: column = fiscal month index + 12 x (fiscal year - 2001),
/// row = day - 1. Months outside April 2001 to March 2003 and days outside
/// 1 to 32 give an empty rectangle. The Free label is day 32 of a month
/// of 2002.
QRect MonthLabelSource(int year, int month, int day);

/// The file name of the n-th temporary movie of the calendar.
QString TemporaryMovieName(int counter);

/// The two numbers of the "fennock" command: characters 1 to 5 as b and
/// 7 to 12 as c, returned as (c, b). Nothing when either is missing or not
/// a decimal number.
std::optional<std::pair<int, int>> FennockCommandNumbers(const QString& arguments);

} // namespace fnk::ui
