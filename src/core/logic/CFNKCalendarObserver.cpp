/*
 * Turns a bus message code and its untyped data pointer into a call of the matching calendar
 * handler. Dispatch reads the one pointer as whichever type the code carries (character, string,
 * flag, int or save period), so a sender must pass the type its code expects; handlers that answer
 * a question write through that same pointer.
 */
#include "logic/CFNKCalendarObserver.h"

#include "logic/MessageCodes.h"

#include <string>

CFNKCalendarObserver::~CFNKCalendarObserver() = default;

void CFNKCalendarObserver::Dispatch(int code, void* data)
{
    using namespace fnk::msg;
    // Cleared first, so a value set while handling an earlier message never carries over.
    SetHandled(false);
    auto* character = static_cast<CFNKCharacter*>(data);
    auto* text = static_cast<std::string*>(data);
    auto* flag = static_cast<bool*>(data);
    switch (code) {
    case kShowCalendar: OnShowWindow(); break;
    case kHideCalendar: OnHideWindow(); break;
    // Passed on even when null, since a null character asks for the failure movie.
    case kShowCharacter: OnShowCharacter(character); break;
    case kSelectMonth:
        if (data) OnSelectMonth(*static_cast<const int*>(data));
        break;
    case kShowMessageText:
        if (text) OnShowMessageText(*text);
        break;
    case kTradeFileWriting: OnTradeFileWriting(); break;
    case kTradeFileWritten: OnTradeFileWritten(); break;
    case kCheckFilePath:
        if (text) OnCheckFilePath(*text);
        break;
    case kAskSaveDate:
        if (text) OnAskSaveDate(*text);
        break;
    case kSaveDateOutside:
        if (data) OnSaveDateOutside(*static_cast<const fnk::SavePeriod*>(data));
        break;
    case kAskOverwrite:
        if (flag) OnAskOverwrite(*flag);
        break;
    case kAskCloseUnsaved:
        if (flag) OnAskCloseUnsaved(*flag);
        break;
    case kAskShowFreePackage:
        if (flag) OnAskShowFreePackage(*flag);
        break;
    case kFreePackageWaiting: OnFreePackageWaiting(); break;
    case kSaveFailed: OnSaveFailed(); break;
    case kShowRefused: OnShowRefused(); break;
    case kFreeLoadFailed: OnFreeLoadFailed(); break;
    case kDiarySaveFailed: OnDiarySaveFailed(); break;
    case kFileTakenIn:
        if (text) OnFileTakenIn(*text);
        break;
    case kDressingChanged:
        if (character) OnDressingChanged(character);
        break;
    default: break;
    }
}
