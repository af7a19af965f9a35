/*
 * Drives the diary window from the collection and the edition. The window's actions come in as
 * calls, and what it should show goes out as messages on this controller's own subject. The
 * constructor attaches to the calendar exchanger and registers itself as the exchanger's diary;
 * the destructor undoes both only while that link still exists. Months are converted between
 * (year, month), month numbers and yyyymmdd with CalendarMath. Completion reports are passed to
 * the process-wide CFNKController.
 */
#include "logic/CFNKDiaryController.h"

#include "LibraryErrors.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "data/CFNKEdition.h"
#include "data/RequestBodies.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKController.h"
#include "logic/CalendarMath.h"
#include "logic/MessageCodes.h"
#include "logic/MessageData.h"

#include <algorithm>
#include <map>

CFNKDiaryController::CFNKDiaryController(CFNKCalenderMessanger& messanger) : m_messanger(messanger)
{
    m_messanger.AddObserver(this);
    m_messanger.SetDiaryController(this);
    // Starts on the month the calendar shows: March 2002 gives index 11 in diary year 2001, so the
    // month number is 11.
    m_selectedMonth = fnk::MonthNumber(m_messanger.Display().Year(), m_messanger.Display().Month());
}

CFNKDiaryController::~CFNKDiaryController()
{
    // The exchanger may be gone already; it is alive exactly while it is
    // still among this observer's subjects.
    const std::vector<CFNKSubject*> subjects = Subjects();
    if (std::find(subjects.begin(), subjects.end(), &m_messanger) != subjects.end()) {
        m_messanger.SetDiaryController(nullptr);
        m_messanger.RemoveObserver(this);
    }
}

CFNKCalenderMessanger& CFNKDiaryController::Exchanger() const
{
    const std::vector<CFNKSubject*> subjects = Subjects();
    // A destroyed exchanger has taken itself out of this observer's subjects in its own
    // destructor, so the reference is only used while it is still listed.
    if (std::find(subjects.begin(), subjects.end(), &m_messanger) == subjects.end())
        throw null_exception();
    return m_messanger;
}

void CFNKDiaryController::SelectMonth(int monthNumber)
{
    int year = 0, month = 0;
    fnk::MonthOfNumber(monthNumber, year, month);
    // The number is stored and the display moved before any message goes out, so handlers of 20101
    // already see the new month.
    m_selectedMonth = monthNumber;
    Exchanger().Display().SetYearMonth(year, month);
    int selected = monthNumber;
    Notify(fnk::msg::kSelectMonth, &selected);
    // The grid is cleared before the kept days are sent one by one, so no day of the previously
    // shown month remains.
    Notify(fnk::msg::kClearMonth);
    std::map<int32_t, CFNKCharacter*> days;
    CFNKCollection::Instance().GetMonth(year, month, days);
    for (const auto& [date, character] : days) {
        // Keys are yyyymmdd, so the day is the last two digits; null entries and days past the
        // real month length (29 February 2003) are skipped.
        const int day = date % 100;
        if (character == nullptr || day < 1 || day > fnk::DaysInMonth(year, month))
            continue;
        // The cell follows the weekday of the 1st: if the 1st is a Wednesday (3), day 10 lands in
        // cell 3 + 10 - 1 = 12.
        fnk::DiaryDay entry{character, date, fnk::DiaryCellIndex(year, month, day)};
        Notify(fnk::msg::kSetDay, &entry);
    }
}

void CFNKDiaryController::ListAvailableMonths()
{
    std::vector<int> months = AvailableMonths();
    Notify(fnk::msg::kAvailableMonths, &months);
}

void CFNKDiaryController::ShowMonth(int year, int month)
{
    // The months are listed before one is selected, and the window is shown last, after its
    // contents are set.
    ListAvailableMonths();
    SelectMonth(fnk::MonthNumber(year, month));
    Notify(fnk::msg::kShowCollectionWindow);
}

void CFNKDiaryController::Show()
{
    CFNKCalenderMessanger& messanger = Exchanger();
    ShowMonth(messanger.Display().Year(), messanger.Display().Month());
}

void CFNKDiaryController::Close()
{
    Notify(fnk::msg::kHideCollectionWindow);
}

void CFNKDiaryController::ShowKeptDay(int day)
{
    CFNKCalenderMessanger& messanger = Exchanger();
    messanger.ShowDay(messanger.Display().Year(), messanger.Display().Month(), day);
}

bool CFNKDiaryController::OpenDivorovaruZar()
{
    return CFNKController::Get().ReportCompletion(CompletedMonths());
}

bool CFNKDiaryController::OpenDivorovaruZarFor(int year, int month, int day)
{
    // Stored as yyyymmdd, e.g. (2002, 5, 7) gives 20020507. It stays set after the report until
    // ClearFreeTarget.
    m_freeTarget = fnk::MakeDate(year, month, day);
    return OpenDivorovaruZar();
}

std::vector<fnk::ReportMonth> CFNKDiaryController::CompletedMonths()
{
    CFNKCollection& collection = CFNKCollection::Instance();
    std::vector<fnk::ReportMonth> months;
    // Only records whose first state is 0 are candidates; the key is read like a yyyymmdd date, so
    // 20020500 gives year 2002 and month 5.
    for (const auto& [key, states] : collection.SheetInfo().Records()) {
        if (states.first != 0)
            continue;
        const int year = key / 10000;
        const int month = key / 100 % 100;
        const int offered = fnk::DaysOffered(month);
        // A month outside 1 to 12 offers no days and is skipped, as is a year outside 0 to 9999.
        if (offered == 0 || year < 0 || year > 9999)
            continue;
        int kept = 0;
        for (int day = 1; day <= offered; ++day)
            if (collection.HasDayYMD(year, month, day))
                ++kept;
        // February needs 28 kept days even in a leap year, because DaysOffered ignores the year.
        if (kept == offered)
            months.push_back({year, month});
    }
    return months;
}

std::vector<int> CFNKDiaryController::AvailableMonths()
{
    const CFNKEdition& edition = CFNKEdition::Get();
    // Both are yyyymmdd: 20020401 to 20030331 gives month numbers 12 to 23, twelve entries. A
    // start after the end gives an empty list.
    const int start = edition.StartDate();
    const int end = edition.EndDate();
    const int first = fnk::MonthNumber(start / 10000, start / 100 % 100);
    const int last = fnk::MonthNumber(end / 10000, end / 100 % 100);
    std::vector<int> months;
    // Bounded: a period is at most a few years long.
    for (int n = first; n <= last && months.size() < 1200; ++n)
        months.push_back(n);
    return months;
}

void CFNKDiaryController::OnMonthCompleted()
{
    // The exchanger's round reads this flag after this returns, so the 60533 goes no further
    // there.
    SetHandled(true);
    Notify(fnk::msg::kMonthCompleted);
}
