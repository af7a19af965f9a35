#pragma once
// The calendar window's side of the message bus: one handler per message
// code the calendar understands, in the fixed slot order. Handlers not
// overridden do nothing. A handler that answers a question writes into the
// out-parameter it is given; the sender reads it after Notify returns.

#include "logic/CFNKObserver.h"
#include "logic/MessageData.h"

#include <string>

class CFNKCharacter;

class CFNKCalendarObserver : public CFNKObserver {
public:
    ~CFNKCalendarObserver() override;

    /// Routes the calendar codes to their handlers; others are ignored.
    /// A code whose handler needs data but gets none is ignored too.
    void Dispatch(int code, void* data) override;

    virtual void OnShowWindow() {}                                     ///< 90111
    virtual void OnHideWindow() {}                                     ///< 90011
    virtual void OnShowCharacter(CFNKCharacter* /*characterOrNull*/) {} ///< 10001
    virtual void OnSelectMonth(int /*monthNumber*/) {}                 ///< 20101
    virtual void OnShowMessageText(const std::string& /*text*/) {}     ///< 10006
    virtual void OnTradeFileWriting() {}                               ///< 10301
    virtual void OnTradeFileWritten() {}                               ///< 10302
    virtual void OnCheckFilePath(std::string& /*path*/) {}             ///< 10311
    virtual void OnAskSaveDate(std::string& /*date*/) {}               ///< 11001
    virtual void OnSaveDateOutside(const fnk::SavePeriod& /*period*/) {} ///< 11002
    virtual void OnAskOverwrite(bool& /*overwrite*/) {}                ///< 11101
    virtual void OnAskCloseUnsaved(bool& /*close*/) {}                 ///< 11102
    virtual void OnAskShowFreePackage(bool& /*show*/) {}               ///< 10401
    virtual void OnFreePackageWaiting() {}                             ///< 10402
    virtual void OnSaveFailed() {}                                     ///< 60001
    virtual void OnShowRefused() {}                                    ///< 60101
    virtual void OnFreeLoadFailed() {}                                 ///< 60531
    virtual void OnDiarySaveFailed() {}                                ///< 60532
    virtual void OnFileTakenIn(const std::string& /*path*/) {}         ///< 12001
    virtual void OnDressingChanged(CFNKCharacter* /*character*/) {}    ///< 10008
};
