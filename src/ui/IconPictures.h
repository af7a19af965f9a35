#pragma once
// The icon window's date label.

#include <ctime>
#include <string>

namespace fnk::ui {

/// The icon's date label: day of the month and the English month
/// abbreviation ("6 DEC").
std::string IconDateLabel(const std::tm& date);

} // namespace fnk::ui
