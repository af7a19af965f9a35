#include "CalendarSheet.h"

#include <array>

namespace fnk::ui {

namespace {

constexpr std::array<std::array<int, 3>, 12> kMonthColours = {{
    {255, 204, 0},   {58, 60, 147},   {231, 134, 166}, {185, 210, 14}, {94, 52, 159},  {204, 204, 163},
    {255, 140, 0},   {127, 166, 206}, {80, 172, 33},   {175, 130, 84}, {143, 143, 143}, {237, 21, 21},
}};

std::optional<int> Decimal(const QString& text)
{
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

QColor MonthColour(int month)
{
    const auto& c = kMonthColours[static_cast<size_t>(month >= 1 && month <= 12 ? month - 1 : 3)];
    return QColor(c[0], c[1], c[2]);
}

QColor TrashColour()
{
    return QColor(144, 144, 144);
}

QRect MonthLabelSource(int year, int month, int day)
{
    if (month < 1 || month > 12 || day < 1 || day > kFreeLabelDay)
        return {};
    const int fiscalMonth = month <= 3 ? month + 8 : month - 4;
    const int fiscalYear = month <= 3 ? year - 1 : year;
    const int column = fiscalMonth + 12 * (fiscalYear - 2001);
    if (column < 0 || column >= 24)
        return {};
    return QRect(kLabelWidth * column, kLabelHeight * (day - 1), kLabelWidth, kLabelHeight);
}

QString TemporaryMovieName(int counter)
{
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
