#pragma once
// The month colour table shared by the calendar, closet and diary windows:
// the sheet colour, the selection frames and the pressed buttons' ground.

#include <QColor>

namespace fnk::ui {

/// The colour of month 1 to 12 (other values are clamped).
QColor MonthColour(int month);

} // namespace fnk::ui
