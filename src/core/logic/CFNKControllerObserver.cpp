/*
 * Turns each controller message code into a call of the matching virtual handler, so an observer
 * overrides only the handlers it needs.
 */
#include "logic/CFNKControllerObserver.h"

#include "logic/MessageCodes.h"

CFNKControllerObserver::~CFNKControllerObserver() = default;

void CFNKControllerObserver::Dispatch(int code, void* data)
{
    using namespace fnk::msg;
    // Cleared before every code, so a flag left set by an earlier message cannot end this round; a
    // handler sets it again to stop the round.
    SetHandled(false);
    switch (code) {
    case kExchangeStarted: OnExchangeStarted(); break;
    case kExchangeEnded: OnExchangeEnded(); break;
    case kCalendarRefresh: OnCalendarRefresh(); break;
    case kClientIdReceived:
        // A 10601 without data reaches no handler, because the identity is read through that
        // pointer.
        if (data) OnNewClientId(*static_cast<const std::string*>(data));
        break;
    case kDownloadFailed: OnDailyDownloadFailed(); break;
    case kRegistrationFailed: OnRegistrationFailed(); break;
    case kCompletionFailed: OnCompletionFailed(); break;
    case kClientIdRefused: OnClientIdRefused(); break;
    default: break;
    }
}
