#pragma once
// The diary controller: the logic behind the diary window. The window
// passes the user's actions (select a month, show a kept day, open the
// DIVOROVARU ZAR, close) and this controller drives it through the
// collection observer messages 20101 (select month), 10011 (clear the
// month), 10007 (a kept day), 10102 (the months of the edition's period),
// 60533 (congratulate), 90121 and 90021 (show, hide).
//
// It observes the calendar message exchanger for 60533 and passes the
// congratulation on to its own observers. It attaches itself to the
// exchanger when made, before the windows are attached, and reports 60533
// handled there, so a window attached to both hears it once.

#include "logic/CFNKCollectionObserver.h"
#include "logic/CFNKSubject.h"

#include <vector>

class CFNKCalenderMessanger;

namespace fnk {
struct ReportMonth;
}

class CFNKDiaryController : public CFNKSubject, public CFNKCollectionObserver {
public:
    /// Attaches to the exchanger and becomes the diary it shows months with.
    /// The operations that need the exchanger raise null_exception once it
    /// has been destroyed.
    explicit CFNKDiaryController(CFNKCalenderMessanger& messanger);
    ~CFNKDiaryController() override;

    /// Makes the month (month number, see CalendarMath.h) the application's
    /// current month, then 20101, 10011 and 10007 for every kept day.
    virtual void SelectMonth(int monthNumber);
    /// 10102 with the month numbers of the edition's period.
    virtual void ListAvailableMonths();
    /// Lists the months, selects the month and shows the window (90121).
    virtual void ShowMonth(int year, int month);
    /// ShowMonth of the application's current month.
    virtual void Show();
    /// 90021.
    virtual void Close();
    /// Shows the kept day of the current month in the calendar.
    virtual void ShowKeptDay(int day);
    /// Reports the completed months and opens the DIVOROVARU ZAR page.
    virtual bool OpenDivorovaruZar();
    /// The same, remembering an empty past day as the date a Free
    /// character should be kept on.
    virtual bool OpenDivorovaruZarFor(int year, int month, int day);
    /// Forgets the remembered date (the user declined, or it was used).
    void ClearFreeTarget() { m_freeTarget = 0; }
    /// The remembered date (yyyymmdd) or 0.
    int FreeTarget() const { return m_freeTarget; }
    /// The currently selected month number.
    int SelectedMonth() const { return m_selectedMonth; }

    /// The months of the sheet information whose first state byte is 0 and
    /// whose kept days fill every day the calendar offers.
    static std::vector<fnk::ReportMonth> CompletedMonths();
    /// The month numbers from the edition's first to its last month.
    static std::vector<int> AvailableMonths();

    /// 60533 from the exchanger: passed on to the diary window.
    void OnMonthCompleted() override;

private:
    /// The exchanger while it exists and this controller observes it;
    /// null_exception once it is gone.
    CFNKCalenderMessanger& Exchanger() const;

    CFNKCalenderMessanger& m_messanger;
    int m_selectedMonth = 0;
    int m_freeTarget = 0;
};
