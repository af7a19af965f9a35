#pragma once
// The diary and closet windows' side of the message bus. Both windows use
// this one interface: the closet overrides the item handlers, the diary the
// month and day handlers.

#include "logic/CFNKObserver.h"
#include "logic/MessageData.h"

#include <vector>

class CFNKItem;

class CFNKCollectionObserver : public CFNKObserver {
public:
    ~CFNKCollectionObserver() override;

    /// Routes the collection codes to their handlers; others are ignored.
    void Dispatch(int code, void* data) override;

    virtual void OnMonthRefresh() {}                                         ///< 10002
    virtual void OnFillItems(const std::vector<CFNKItem*>& /*items*/) {}     ///< 10003
    virtual void OnSelectCategory(int /*category*/) {}                       ///< 10004
    virtual void OnSetDay(const fnk::DiaryDay& /*day*/) {}                   ///< 10007
    virtual void OnClearMonth() {}                                           ///< 10011
    virtual void OnAvailableMonths(const std::vector<int>& /*monthNumbers*/) {} ///< 10102
    virtual void OnSelectMonth(int /*monthNumber*/) {}                       ///< 20101
    virtual void OnShowRefused() {}                                          ///< 60101
    virtual void OnMonthCompleted() {}                                       ///< 60533: congratulate
    virtual void OnHideWindow() {}                                           ///< 90021
    virtual void OnShowWindow() {}                                           ///< 90121
};
