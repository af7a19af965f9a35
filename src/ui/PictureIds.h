#pragma once
// Numeric ids of the pictures in the picture library (VantrelleRes.rcc,
// one BMP per id at ":/bitmaps/<id>.bmp"). Windows compute ids with these
// helpers instead of writing numbers; the picture generator draws exactly
// the ids listed by AllPictureIds() at the sizes given here.
//
// Where a window's numbering rule fixes an id (month added to a base, icon
// i at 537 + 3i, ...) the rule is kept as it is. Pictures the windows need
// but whose numbers no rule fixes (button shapes, hover looks, the calendar
// buttons per month) live at 600 and above. The diary's month tabs would
// share 495 to 497 with the month pages of the last diary year (474 + month
// number reaches 497), so the tabs start at 498 instead; the month page
// rule, which follows the stored month numbers, keeps its ids.
//
// Header only and free of Qt, so the picture generator can use it too.

#include <array>
#include <cstddef>
#include <vector>

namespace fnk::pictures {

// ---- about box and message dialog -------------------------------------
inline constexpr int kAboutPartner = 101;
inline constexpr int kAboutPrimary = 103;
inline constexpr int kAboutShape = 104;
inline constexpr int kMessageQuestionBack = 105;   ///< background of kinds 1 and 3
inline constexpr int kMessageOutline = 109;        ///< dialog shape, white outside
inline constexpr int kMessageBack = 113;           ///< background of kinds 0 and 2
inline constexpr int kMessageNotice = 117;         ///< kind 4
inline constexpr int kCancelNormal = 118;
inline constexpr int kCancelHover = 119;
inline constexpr int kCancelPressed = 120;
inline constexpr int kCancelShape = 121;
inline constexpr int kOkHoverKind1 = 122;
inline constexpr int kOkPressedKind1 = 123;
inline constexpr int kCancelHoverKind1 = 125;
inline constexpr int kCancelPressedKind1 = 126;
inline constexpr int kOkNormal = 127;
inline constexpr int kOkHover = 128;
inline constexpr int kOkPressed = 129;
inline constexpr int kOkShape = 130;
inline constexpr int kCancelHoverKind3 = 131;
inline constexpr int kCancelPressedKind3 = 132;
inline constexpr int kOkPressedKind3 = 133;
inline constexpr int kOkHoverKind3 = 134;
inline constexpr int kCongratulations = 136;

inline constexpr int kMessageWidth = 420, kMessageHeight = 150;
inline constexpr int kOkWidth = 80, kOkHeight = 26;
inline constexpr int kCancelWidth = 76, kCancelHeight = 26;
inline constexpr int kAboutWidth = 320, kAboutHeight = 200;
inline constexpr int kCongratulationsSize = 300;

// ---- calendar -----------------------------------------------------------
/// Header picture at the top right of the sheet (136,4), month 1 to 12.
constexpr int CalendarHeader(int month) { return 137 + month; }
inline constexpr int kCalendarHeaderWidth = 34, kCalendarHeaderHeight = 12;
/// Tiled background pattern of a month (also the closet's), month 1 to 12.
constexpr int MonthPattern(int month) { return 439 + month; }
inline constexpr int kMonthPatternSize = 32;
/// Month label sprite sheet: 24 fiscal months (April 2001 to March 2003)
/// across, days 1 to 31 and the Free label (row 31) down.
inline constexpr int kMonthLabels = 469;
inline constexpr int kMonthLabelWidth = 81, kMonthLabelHeight = 13;
inline constexpr int kMonthLabelColumns = 24, kMonthLabelRows = 32;

/// The calendar's four buttons. Each has four looks per month (entries 0
/// normal, 1 hover, 2 pressed, 3 disabled), a mask per month for the
/// pressed look that draws over the month colour, and one shape.
enum class CalendarButton { Message = 0, Diary = 1, Save = 2, Menu = 3 };
enum class ButtonLook { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3, Mask = 4 };
constexpr int CalendarButtonPicture(CalendarButton b, ButtonLook look, int month)
{
    return 600 + 80 * static_cast<int>(b) + 12 * static_cast<int>(look) + month;
}
constexpr int CalendarButtonShape(CalendarButton b) { return 600 + 80 * static_cast<int>(b) + 70; }
inline constexpr int kCalendarButtonWidth = 56, kCalendarButtonHeight = 15;   ///< MESSAGE, DIARY, SAVE
inline constexpr int kMenuButtonSize = 12;

// ---- closet ---------------------------------------------------------------
/// Header of a closet category 0 to 7 in a month, or the trash (8).
inline constexpr std::array<int, 9> kClosetHeaderBase{250, 274, 214, 298, 286, 238, 226, 262, 310};
constexpr int ClosetHeader(int category, int month)
{
    return category == 8 ? 310 : kClosetHeaderBase[static_cast<std::size_t>(category)] + month - 1;
}
inline constexpr int kClosetHeaderWidth = 582, kClosetHeaderHeight = 48;
/// Closet tabs: base + month - 1 is the selected look in a month; base + 12
/// the normal look; base + 13 the shape.
inline constexpr std::array<int, 9> kClosetTabBase{353, 382, 311, 410, 396, 339, 325, 368, 424};
constexpr int ClosetTabSelected(int tab, int month) { return kClosetTabBase[static_cast<std::size_t>(tab)] + month - 1; }
constexpr int ClosetTabNormal(int tab) { return kClosetTabBase[static_cast<std::size_t>(tab)] + 12; }
constexpr int ClosetTabShape(int tab) { return kClosetTabBase[static_cast<std::size_t>(tab)] + 13; }
constexpr int ClosetTabHover(int tab) { return 920 + tab; }
constexpr int ClosetTabDisabled(int tab) { return 930 + tab; }
/// Tab widths: eight categories of 64 and the trash of 70 fill 582.
constexpr int ClosetTabWidth(int tab) { return tab == 8 ? 70 : 64; }
inline constexpr int kClosetTabHeight = 18;
inline constexpr int kTrashBackground = 452;
/// The Trash button: normal and pressed per month; hover, mask and shape fixed.
constexpr int TrashButtonNormal(int month) { return 189 + 2 * (month - 1); }
constexpr int TrashButtonPressed(int month) { return 190 + 2 * (month - 1); }
inline constexpr int kTrashButtonHover = 952;
inline constexpr int kTrashButtonMask = 953;
inline constexpr int kTrashButtonShape = 954;
inline constexpr int kTrashButtonDisabled = 955;
/// The closet's Close button (pressed look drawn through its mask).
inline constexpr int kCloseButtonNormal = 956;
inline constexpr int kCloseButtonHover = 957;
inline constexpr int kCloseButtonPressed = 958;
inline constexpr int kCloseButtonMask = 959;
inline constexpr int kCloseButtonShape = 960;
inline constexpr int kCloseButtonDisabled = 961;
inline constexpr int kClosetButtonWidth = 88, kClosetButtonHeight = 22;

// ---- diary ------------------------------------------------------------------
/// Month page of month number n (month index + 12 x year index, 0 to 23).
constexpr int DiaryPage(int monthNumber) { return 474 + monthNumber; }
inline constexpr int kDiaryPageWidth = 500, kDiaryPageHeight = 536;
inline constexpr int kDiaryMonths = 24;
/// Diary tab i (month index 0 = April): selected, normal and hover looks.
constexpr int DiaryTabSelected(int tab) { return 498 + 3 * tab; }
constexpr int DiaryTabNormal(int tab) { return 499 + 3 * tab; }
constexpr int DiaryTabHover(int tab) { return 500 + 3 * tab; }
constexpr int DiaryTabDisabled(int tab) { return 940 + tab; }
/// Tabs 0 to 10 share one shape; the last tab has its own.
constexpr int DiaryTabShape(int tab) { return tab == 11 ? 535 : 534; }
constexpr int DiaryTabWidth(int tab) { return tab == 11 ? 38 : 42; }
inline constexpr int kDiaryTabHeight = 18;
inline constexpr int kPastDay = 471;
inline constexpr int kPastDayWidth = 30, kPastDayHeight = 80;
inline constexpr int kBalloonShape = 473;
inline constexpr int kBalloonWidth = 116, kBalloonHeight = 80;
inline constexpr int kArrowNormal = 438;
inline constexpr int kArrowPressed = 439;
inline constexpr int kArrowHover = 962;
inline constexpr int kArrowShape = 963;
inline constexpr int kArrowWidth = 54, kArrowHeight = 22;

// ---- desktop icon -------------------------------------------------------------
inline constexpr int kIconCount = 12;
constexpr int IconMask(int icon) { return 537 + 3 * icon; }
constexpr int IconPicture(int icon) { return 538 + 3 * icon; }
constexpr int IconHighlight(int icon) { return 539 + 3 * icon; }
inline constexpr int kIconWidth = 40, kIconHeight = 35;

// ---- save-date dialog -----------------------------------------------------------
/// Background of the save-date dialog; its non-white pixels are its shape.
inline constexpr int kSaveDateBack = 970;

/// The size a picture must have, for every id of AllPictureIds().
struct PictureSize {
    int width = 0;
    int height = 0;
};

/// Every id the windows ask for, ascending.
std::vector<int> AllPictureIds();
/// Ids that two numbering rules claimed (empty when the rules agree).
std::vector<int> CollidingIds();
/// Its size; {0, 0} for an id that is not in the library.
PictureSize SizeOf(int id);

} // namespace fnk::pictures
