#pragma once
// Picture ids of the icon window and its dialogs in the picture library,
// and the label text.

#include "PictureIds.h"

#include <ctime>
#include <string>

namespace fnk::ui {


inline int IconMaskId(int icon) { return 537 + 3 * icon; }
inline int IconPictureId(int icon) { return 538 + 3 * icon; }
inline int IconHighlightId(int icon) { return 539 + 3 * icon; }
inline constexpr int kAboutOutlineId = 104;
inline constexpr int kAboutPrimaryId = 103;
inline constexpr int kAboutPartnerId = 101;

/// The icon's date label: day of the month and the English month
/// abbreviation ("6 DEC").
std::string IconDateLabel(const std::tm& date);

} // namespace fnk::ui
