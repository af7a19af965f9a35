#pragma once
// What the network dialog needs from the application around it: the
// edition's addresses, the event log, and handlers of the exchanges'
// results.

#include "RequestKind.h"

#include <initializer_list>
#include <string>

namespace fnk::net {

class INetworkOwner {
public:
    virtual ~INetworkOwner() = default;
    /// Full address ("http://host[:port]/path") of the program for kind.
    /// Called on worker threads.
    virtual std::string EndpointUrl(RequestKind kind) = 0;
    /// One line of the event log. May be called on a worker thread.
    virtual void Log(const std::string& tag, std::initializer_list<std::string> values) = 0;

    /// The new-client answer (18 characters), on the event loop's thread
    /// once the worker has ended.
    virtual void OnClientIdReceived(const std::string& answerLine) = 0;
    /// The completion answer (the one-time code), on the event loop's
    /// thread once the worker has ended. Returns false when nothing can be
    /// done with it (no identity to open the page with), which fails the
    /// exchange.
    virtual bool OnOneTimeCode(const std::string& code) = 0;
    /// The daily download succeeded; on the event loop's thread.
    virtual void OnDailyDataDownloaded(const std::string& path) = 0;
    /// The daily download failed and was not cancelled; on the event loop's thread.
    virtual void OnDownloadFailed() = 0;
    /// The daily download ended after the user cancelled it (dl.fnk is gone).
    virtual void OnDownloadCancelled() {}
};

} // namespace fnk::net
