/*
 * Builds, once and on first use, a map from every picture id the windows use to the size it must
 * have. It does this by walking the numbering helpers of PictureIds.h, screen by screen.
 * AllPictureIds, SizeOf and CollidingIds all read this one map. When a later rule adds an id that
 * already exists, the id goes to a separate list and the first size is kept. The map lives in a
 * function-local static, so it is built once even with concurrent first calls.
 */
#include "PictureIds.h"

#include <map>

namespace fnk::pictures {

namespace {

// A function-local static, so the list already exists when Table's builder pushes into it.
std::vector<int>& Collisions()
{
    static std::vector<int> ids;
    return ids;
}

const std::map<int, PictureSize>& Table()
{
    // The lambda runs only on the first call. Because std::map keeps its keys sorted,
    // AllPictureIds returns ids in ascending order.
    static const std::map<int, PictureSize> table = [] {
        std::map<int, PictureSize> t;
        // Two rules giving one id would make one window draw another's
        // picture; such ids are recorded so the tests can name them.
        auto add = [&t](int id, int w, int h) {
            // emplace does not overwrite, so on a duplicate the first rule's size stays and the id
            // is recorded.
            if (!t.emplace(id, PictureSize{w, h}).second)
                Collisions().push_back(id);
        };

        add(kAboutPartner, kAboutWidth, kAboutHeight);
        add(kAboutPrimary, kAboutWidth, kAboutHeight);
        add(kAboutShape, kAboutWidth, kAboutHeight);
        for (int id : {kMessageQuestionBack, kMessageOutline, kMessageBack, kMessageNotice, kSaveDateBack})
            add(id, kMessageWidth, kMessageHeight);
        for (int id : {kOkNormal, kOkHover, kOkPressed, kOkShape, kOkHoverKind1, kOkPressedKind1, kOkHoverKind3,
                       kOkPressedKind3})
            add(id, kOkWidth, kOkHeight);
        for (int id : {kCancelNormal, kCancelHover, kCancelPressed, kCancelShape, kCancelHoverKind1,
                       kCancelPressedKind1, kCancelHoverKind3, kCancelPressedKind3})
            add(id, kCancelWidth, kCancelHeight);
        add(kCongratulations, kCongratulationsSize, kCongratulationsSize);

        for (int m = 1; m <= 12; ++m) {
            add(CalendarHeader(m), kCalendarHeaderWidth, kCalendarHeaderHeight);
            add(MonthPattern(m), kMonthPatternSize, kMonthPatternSize);
            for (int b = 0; b < 4; ++b) {
                const auto button = static_cast<CalendarButton>(b);
                // The Menu button is square; the other three buttons share 56×15.
                const int w = button == CalendarButton::Menu ? kMenuButtonSize : kCalendarButtonWidth;
                const int h = button == CalendarButton::Menu ? kMenuButtonSize : kCalendarButtonHeight;
                // Looks 0 to 4 include the Mask. For example, Diary hover in month 3 is 600 + 80 +
                // 12 + 3 = 695. The highest look id per button is 600 + 80b + 60, below the shape
                // at +70.
                for (int look = 0; look <= 4; ++look)
                    add(CalendarButtonPicture(button, static_cast<ButtonLook>(look), m), w, h);
                if (m == 1)
                    add(CalendarButtonShape(button), w, h);   // one shape for every month
            }
            for (int c = 0; c < 8; ++c)
                add(ClosetHeader(c, m), kClosetHeaderWidth, kClosetHeaderHeight);
            for (int tab = 0; tab < 9; ++tab)
                add(ClosetTabSelected(tab, m), ClosetTabWidth(tab), kClosetTabHeight);
            add(TrashButtonNormal(m), kClosetButtonWidth, kClosetButtonHeight);
            add(TrashButtonPressed(m), kClosetButtonWidth, kClosetButtonHeight);
        }
        add(kMonthLabels, kMonthLabelWidth * kMonthLabelColumns, kMonthLabelHeight * kMonthLabelRows);
        // ClosetHeader(8, m) is 310 for any month, so the trash header is added once here rather
        // than inside the month loop, which covers categories 0 to 7.
        add(ClosetHeader(8, 1), kClosetHeaderWidth, kClosetHeaderHeight);
        for (int tab = 0; tab < 9; ++tab) {
            add(ClosetTabNormal(tab), ClosetTabWidth(tab), kClosetTabHeight);
            add(ClosetTabShape(tab), ClosetTabWidth(tab), kClosetTabHeight);
            add(ClosetTabHover(tab), ClosetTabWidth(tab), kClosetTabHeight);
            add(ClosetTabDisabled(tab), ClosetTabWidth(tab), kClosetTabHeight);
        }
        add(kTrashBackground, kMonthPatternSize, kMonthPatternSize);
        for (int id : {kTrashButtonHover, kTrashButtonMask, kTrashButtonShape, kTrashButtonDisabled,
                       kCloseButtonNormal, kCloseButtonHover, kCloseButtonPressed, kCloseButtonMask,
                       kCloseButtonShape, kCloseButtonDisabled})
            add(id, kClosetButtonWidth, kClosetButtonHeight);

        // Pages for month numbers 0 to 23 take ids 474 to 497.
        for (int n = 0; n < kDiaryMonths; ++n)
            add(DiaryPage(n), kDiaryPageWidth, kDiaryPageHeight);
        for (int tab = 0; tab < 12; ++tab) {
            for (int id : {DiaryTabSelected(tab), DiaryTabNormal(tab), DiaryTabHover(tab), DiaryTabDisabled(tab)})
                add(id, DiaryTabWidth(tab), kDiaryTabHeight);
            if (tab == 0 || tab == 11)   // tabs 0 to 10 share the first shape
                add(DiaryTabShape(tab), DiaryTabWidth(tab), kDiaryTabHeight);
        }
        add(kPastDay, kPastDayWidth, kPastDayHeight);
        add(kBalloonShape, kBalloonWidth, kBalloonHeight);
        for (int id : {kArrowNormal, kArrowPressed, kArrowHover, kArrowShape})
            add(id, kArrowWidth, kArrowHeight);

        // Each icon takes three consecutive ids (mask, picture, highlight), so the twelve icons
        // span 537 to 572.
        for (int i = 0; i < kIconCount; ++i) {
            add(IconMask(i), kIconWidth, kIconHeight);
            add(IconPicture(i), kIconWidth, kIconHeight);
            add(IconHighlight(i), kIconWidth, kIconHeight);
        }
        return t;
    }();
    return table;
}

} // namespace

std::vector<int> AllPictureIds()
{
    std::vector<int> ids;
    // Reserving the table's size lets the vector fill without regrowing.
    ids.reserve(Table().size());
    for (const auto& [id, size] : Table())
        ids.push_back(id);
    return ids;
}

std::vector<int> CollidingIds()
{
    // Calling Table() forces the build, so every collision is already recorded even when no other
    // function has been called yet.
    Table();
    return Collisions();
}

PictureSize SizeOf(int id)
{
    const auto it = Table().find(id);
    // An id that is not in the table yields the default {0, 0}.
    return it == Table().end() ? PictureSize{} : it->second;
}

} // namespace fnk::pictures
