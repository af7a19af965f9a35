#pragma once
// The application controller's side of the message bus (the icon window and
// the controller itself), handlers in the fixed slot order.
//
// Threads: 10601 and 60521 may be sent on the worker thread of the
// new-client exchange. A window must not touch widgets in those handlers:
// it hands the message over to its user-interface thread (a queued call)
// and returns.

#include "logic/CFNKObserver.h"

#include <string>

class CFNKControllerObserver : public CFNKObserver {
public:
    ~CFNKControllerObserver() override;

    /// Routes the controller codes to their handlers; others are ignored.
    void Dispatch(int code, void* data) override;

    virtual void OnExchangeStarted() {}                           ///< 20501 (not sent)
    virtual void OnExchangeEnded() {}                             ///< 20502 (not sent)
    virtual void OnUnreachedSlot() {}                             ///< no code reaches this slot
    virtual void OnCalendarRefresh() {}                           ///< 10611 (not sent)
    /// 10601: a new identity (stored form) was received; the controller has
    /// stored it. May come on a worker thread.
    virtual void OnNewClientId(const std::string& /*storedId*/) {}
    virtual void OnDailyDownloadFailed() {}                       ///< 60501: show 61219
    virtual void OnRegistrationFailed() {}                        ///< 60502: show 61218
    virtual void OnCompletionFailed() {}                          ///< 60511: show 61216
    /// 60521: the service's identity was refused; nothing was stored. May
    /// come on a worker thread.
    virtual void OnClientIdRefused() {}
};
