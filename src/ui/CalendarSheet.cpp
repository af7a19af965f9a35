/*
 * Helpers for the calendar sheet that do no drawing: label-cell coordinates in the sprite sheet,
 * temporary movie names, and parsing of the fennock command's two numbers.
 */
#include "CalendarSheet.h"

#include <array>

namespace fnk::ui {

namespace {


std::optional<int> Decimal(const QString& text)
{
    // Only ASCII digits pass, so signs and spaces that toInt would accept are refused; ok catches
    // values too large for int.
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

QColor TrashColour()
{
    return QColor(144, 144, 144);
}

QRect MonthLabelSource(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > kFreeLabelDay)
        return {};
    // Example: January 2002 is fiscal month 9 of 2001, so column 9; April 2002 is column 12; March
    // 2003 is column 23.
    const int fiscalMonth = month <= 3 ? month + 8 : month - 4;
    const int fiscalYear = month <= 3 ? year - 1 : year;
    const int column = fiscalMonth + 12 * (fiscalYear - 2001);
    if (column < 0 || column >= 24)
        return {};
    return QRect(kLabelWidth * column, kLabelHeight * (day - 1), kLabelWidth, kLabelHeight);
}

QString TemporaryMovieName(int counter)
{
    // Counter 7 gives caltemp0007.swf.
    return QStringLiteral("caltemp%1.swf").arg(counter, 4, 10, QLatin1Char('0'));
}

std::optional<std::pair<int, int>> FennockCommandNumbers(const QString& arguments)
{
    const std::optional<int> b = Decimal(arguments.mid(1, 5));
    const std::optional<int> c = Decimal(arguments.mid(7, 6));
    if (!b || !c || arguments.size() < 13)
        return std::nullopt;
    return std::make_pair(*c, *b);
}

} // namespace fnk::ui
