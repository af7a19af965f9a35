#pragma once
// The user messages start-up, the hand-over and the icon window show.

namespace fnk::app {

enum : int {
    kMsgInitFailed = 61205,        ///< the installation is damaged
    kMsgNoMovieEngine = 61206,     ///< the calendar cannot play movies
    kMsgSetupSaveFailed = 61209,   ///< first-run registration failed
    kMsgReadFailed = 61212,        ///< the day's Fennock cannot be opened
    kMsgTradeOpenFailed = 61215,   ///< a received trade file cannot be opened
    kMsgQuestionnaireNeeded = 61231, ///< the first-run questionnaire was cancelled
    kMsgOtherAccount = 61232,      ///< no per-user data for this account
    kMsgCloseCalendarFirst = 61233,///< a trade file while a character is on show
    kMsgFreeShowFailed = 61235,    ///< the kept Free package cannot be shown
    kMsgPackageOpenFailed = 61241, ///< a Free or DIVOROVARU ZAR package cannot be opened
};

} // namespace fnk::app
