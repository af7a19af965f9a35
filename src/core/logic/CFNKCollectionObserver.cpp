/*
 * Unpacks each message code into a typed call on the collection observer's virtual handlers, which
 * do nothing unless a window overrides them.
 */
#include "logic/CFNKCollectionObserver.h"

#include "logic/MessageCodes.h"

CFNKCollectionObserver::~CFNKCollectionObserver() = default;

void CFNKCollectionObserver::Dispatch(int code, void* data)
{
    using namespace fnk::msg;
    // The handled flag is cleared on every dispatch, including for codes that are ignored.
    SetHandled(false);
    switch (code) {
    case kMonthRefresh: OnMonthRefresh(); break;
    case kFillItems:
        // A code with data is dropped when the pointer is null; the cast must match what the
        // sender passed, e.g. 10003 carries a vector of item pointers.
        if (data) OnFillItems(*static_cast<const std::vector<CFNKItem*>*>(data));
        break;
    case kSelectCategory:
        if (data) OnSelectCategory(*static_cast<const int*>(data));
        break;
    case kSetDay:
        if (data) OnSetDay(*static_cast<const fnk::DiaryDay*>(data));
        break;
    case kClearMonth: OnClearMonth(); break;
    case kAvailableMonths:
        if (data) OnAvailableMonths(*static_cast<const std::vector<int>*>(data));
        break;
    case kSelectMonth:
        if (data) OnSelectMonth(*static_cast<const int*>(data));
        break;
    case kShowRefused: OnShowRefused(); break;
    case kMonthCompleted: OnMonthCompleted(); break;
    case kHideCollectionWindow: OnHideWindow(); break;
    case kShowCollectionWindow: OnShowWindow(); break;
    default: break;
    }
}
