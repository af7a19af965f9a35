#pragma once
// The message codes the logic objects send to their observers with
// CFNKSubject::Notify, and what travels as the data pointer with each.
// Data pointers are valid only during the Notify call; out-parameters
// (flags, texts) are read by the sender after Notify returns.

namespace fnk::msg {

// Calendar observer (the calendar window).
constexpr int kShowCalendar = 90111;        ///< show the calendar window; no data
constexpr int kHideCalendar = 90011;        ///< hide the calendar window; no data
constexpr int kShowCharacter = 10001;       ///< CFNKCharacter* or null: show it and re-skin (null: the failure movie)
constexpr int kDressCounter = 10005;        ///< const int*: worn items the last put-on pushed off, when not 0 (no window reacts)
constexpr int kShowMessageText = 10006;     ///< const std::string*: show the character's message
constexpr int kDressingChanged = 10008;     ///< CFNKCharacter*: the dressing of the current character changed
constexpr int kCharacterStored = 10201;     ///< CFNKCharacter*: the character was kept in the diary (no window reacts)
constexpr int kTradeFileWriting = 10301;    ///< no data; reserved slot, not sent by the logic
constexpr int kTradeFileWritten = 10302;    ///< no data: the trade file was written
constexpr int kCheckFilePath = 10311;       ///< std::string* in and out: empty it when no file exists there
constexpr int kAskShowFreePackage = 10401;  ///< bool* out: show the Free package now? (61221)
constexpr int kFreePackageWaiting = 10402;  ///< no data: a Free package came in while a character is on show (61222)
constexpr int kAskSaveDate = 11001;         ///< std::string* out: the saving date "%04d%02d%02d", empty when cancelled
constexpr int kSaveDateOutside = 11002;     ///< const SavePeriod*: the chosen date lies outside the saving period
constexpr int kAskOverwrite = 11101;        ///< bool* out, starts true: overwrite the kept day? (61220)
constexpr int kAskCloseUnsaved = 11102;     ///< bool* out, starts true: close without keeping? (61224)
constexpr int kFileTakenIn = 12001;         ///< const std::string*: the file at this path was taken in; delete it
constexpr int kSaveFailed = 60001;          ///< no data: keeping the character failed (61211)
constexpr int kShowRefused = 60101;         ///< no data: another day was not shown, a character is on show
constexpr int kFreeLoadFailed = 60531;      ///< no data: loading the Free package failed (61235); reserved, the logic raises instead
constexpr int kDiarySaveFailed = 60532;     ///< no data: saving failed (61211); reserved, the logic sends 60001

// Controller observer (sent by CFNKController).
constexpr int kExchangeStarted = 20501;     ///< no data; reserved slot, not sent by the logic
constexpr int kExchangeEnded = 20502;       ///< no data; reserved slot, not sent by the logic
constexpr int kCalendarRefresh = 10611;     ///< no data; reserved slot, not sent by the logic
constexpr int kClientIdReceived = 10601;    ///< const std::string*: new identity, stored form (may come on a worker thread)
constexpr int kDownloadFailed = 60501;      ///< no data: the daily download failed (windows show 61219)
constexpr int kRegistrationFailed = 60502;  ///< no data: registering or modifying the client failed (windows show 61218)
constexpr int kCompletionFailed = 60511;    ///< no data: the completion report failed (windows show 61216)
constexpr int kClientIdRefused = 60521;     ///< no data: the identity from the service was refused (may come on a worker thread)

// Collection observer (the diary and closet windows).
constexpr int kMonthRefresh = 10002;        ///< no data: the application's current month changed; reload month pictures
constexpr int kFillItems = 10003;           ///< const std::vector<CFNKItem*>*: the items of the current category
constexpr int kSelectCategory = 10004;      ///< const int*: select this category tab (0 to 8)
constexpr int kSetDay = 10007;              ///< const DiaryDay*: a kept day and its cell
constexpr int kClearMonth = 10011;          ///< no data: clear the day grid of the current month
constexpr int kAvailableMonths = 10102;     ///< const std::vector<int>*: month numbers (month index + 12 x year index)
constexpr int kSelectMonth = 20101;         ///< const int*: month number (month index + 12 x year index)
constexpr int kMonthCompleted = 60533;      ///< no data: every day of the month is kept (congratulate)
constexpr int kHideCollectionWindow = 90021;///< no data: hide the diary or closet window
constexpr int kShowCollectionWindow = 90121;///< no data: show the diary or closet window

} // namespace fnk::msg
