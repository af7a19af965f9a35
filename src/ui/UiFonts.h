#pragma once
// The one font of the program's windows: IPA P Gothic at 12 pixels (the
// 9-point size at 96 dots per inch), named explicitly so that fontconfig
// does not substitute a Latin font for the Japanese texts.

#include <QFont>

namespace fnk::ui {

/// The dialog and label font (12 px).
QFont DialogFont();

} // namespace fnk::ui
