#pragma once
// The calendar window's side of the message bus: one handler per message
// code the calendar understands, in the fixed slot order. Handlers not
// overridden do nothing. A handler that answers a question writes into the
// out-parameter it is given; the sender reads it after Notify returns.
// Data references are valid only during the call. Every message here is
// sent on the user-interface thread.
//
// The calendar window attaches to every logic object (the exchanger, the
// application controller, the controller of the current day and the diary
// and closet controllers): 10001 also comes from the controllers.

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
    virtual void OnHideWindow() {}                                     ///< 90011: also after Close
    /// 10001: show the character's movie and re-skin for its month; null:
    /// the failure movie. The window records what it managed to show in
    /// CFNKCalenderMessanger::Display() (see CFNKCalendarDisplay.h).
    virtual void OnShowCharacter(CFNKCharacter* /*characterOrNull*/) {}
    virtual void OnSelectMonth(int /*monthNumber*/) {}                 ///< 20101
    /// 10006: show the character's message in the message window.
    virtual void OnShowMessageText(const std::string& /*text*/) {}
    virtual void OnTradeFileWriting() {}                               ///< 10301 (not sent)
    virtual void OnTradeFileWritten() {}                               ///< 10302 (the calendar ignores it)
    /// 10311: empty path when no file exists there.
    virtual void OnCheckFilePath(std::string& /*path*/) {}
    /// 11001: ask for the saving date (save-date dialog, 61223); answer
    /// "%04d%02d%02d", or leave it empty to cancel saving.
    virtual void OnAskSaveDate(std::string& /*date*/) {}
    /// 11002: the chosen date lies outside the period (61227 with the bounds
    /// as yyyymmdd numbers); the date is asked again afterwards.
    virtual void OnSaveDateOutside(const fnk::SavePeriod& /*period*/) {}
    /// 11101: overwrite the kept day? (61220) The flag starts true.
    virtual void OnAskOverwrite(bool& /*overwrite*/) {}
    /// 11102: close without keeping? (61224) The flag starts true.
    virtual void OnAskCloseUnsaved(bool& /*close*/) {}
    /// 10401: show the Free Fennock now? (61221) The flag starts false.
    virtual void OnAskShowFreePackage(bool& /*show*/) {}
    /// 10402: a Free Fennock came in while one is on show; close first (61222).
    virtual void OnFreePackageWaiting() {}
    virtual void OnSaveFailed() {}                                     ///< 60001: 61211
    virtual void OnShowRefused() {}                                    ///< 60101 (the calendar ignores it)
    virtual void OnFreeLoadFailed() {}                                 ///< 60531: 61235
    virtual void OnDiarySaveFailed() {}                                ///< 60532: 61211
    /// 12001: the file at the path has been taken in; delete it.
    virtual void OnFileTakenIn(const std::string& /*path*/) {}
    /// 10008: the current character's dressing changed; redraw it.
    virtual void OnDressingChanged(CFNKCharacter* /*character*/) {}
};
