#pragma once
// The program's user messages (ids 61204 to 61241), as UTF-8 text. Every
// window shows them through the message dialog by id; the network dialog
// chooses among 61216 to 61219, 61229 and 61240.

#include <string>

namespace fnk {

/// Message ids used by the service protocol.
enum UserMessageId : int {
    kMsgCompletionFailed = 61216,   ///< the completion report failed
    kMsgDownloadCancelled = 61217,  ///< the user cancelled the daily download
    kMsgRegistrationFailed = 61218, ///< a new-client or modify-client exchange failed
    kMsgDownloadFailed = 61219,     ///< the daily download failed (not cancelled)
    kMsgDownloading = 61229,        ///< status text of the download window
    kMsgCancelling = 61240,         ///< status text while a cancel is in progress
};

/// The text of a user message, or an empty string for an id that has no
/// text in this program.
std::string UserMessageText(int id);

/// True when the id has a text.
bool HasUserMessage(int id);

} // namespace fnk
