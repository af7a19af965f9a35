#pragma once
// The diary and closet windows' side of the message bus. Both windows use
// this one interface: the closet overrides the item handlers, the diary the
// month and day handlers. Every message here is sent on the user-interface
// thread; data references are valid only during the call.
//
// Month numbers count months from April 2001 (month index within the
// April-to-March diary year + 12 x year index, see CalendarMath.h): the
// diary selects tab n mod 12 and shows page year index n div 12. Past days
// of the grid are the days before ProgramClock::CurrentToday().

#include "logic/CFNKObserver.h"
#include "logic/MessageData.h"

#include <vector>

class CFNKItem;

class CFNKCollectionObserver : public CFNKObserver {
public:
    ~CFNKCollectionObserver() override;

    /// Routes the collection codes to their handlers; others are ignored.
    void Dispatch(int code, void* data) override;

    /// 10002: the application's current month changed; reload the month's
    /// pictures (closet).
    virtual void OnMonthRefresh() {}
    /// 10003: refill the closet grid with the current category's items, in
    /// grid order (item number n is items[n - 1]).
    virtual void OnFillItems(const std::vector<CFNKItem*>& /*items*/) {}
    /// 10004: select this category tab (0 to 7, 8 the trash).
    virtual void OnSelectCategory(int /*category*/) {}
    /// 10007: set one kept day of the selected month into its grid cell.
    virtual void OnSetDay(const fnk::DiaryDay& /*day*/) {}
    /// 10011: clear the grid of the selected month (past days get their
    /// picture, every kept identifier goes).
    virtual void OnClearMonth() {}
    /// 10102: enable exactly these month tabs; all others are disabled.
    virtual void OnAvailableMonths(const std::vector<int>& /*monthNumbers*/) {}
    /// 20101: select this month (tab and page) without reporting it back.
    virtual void OnSelectMonth(int /*monthNumber*/) {}
    /// 60101: a kept day was not shown because the calendar must be closed
    /// first.
    virtual void OnShowRefused() {}
    /// 60533: every day of the month is kept; congratulate (diary).
    virtual void OnMonthCompleted() {}
    virtual void OnHideWindow() {}                                           ///< 90021
    virtual void OnShowWindow() {}                                           ///< 90121
};
