#pragma once
// Everything the calendar, closet and diary windows ask or tell the user in
// a dialog of its own: the program's message box in its four forms, the
// message window with a Fennock's text, the save-date dialog and the trade
// file chooser. The windows go through the current prompter; the program
// uses the dialogs, tests and the gallery put a scripted one in its place.

#include "SaveDateChoice.h"

#include <QString>

#include <optional>

class QWidget;

namespace fnk::ui {

/// User message ids the calendar, closet and diary windows show.
enum : int {
    kMsgSaveFailed = 61211,
    kMsgReadFailed = 61212,
    kMsgTradeOpenFailed = 61215,
    kMsgConnectionFailed = 61216,
    kMsgAskOverwrite = 61220,
    kMsgAskShowFree = 61221,
    kMsgFreeWaiting = 61222,
    kMsgSaveDateQuestion = 61223,
    kMsgAskCloseUnsaved = 61224,
    kMsgSavePeriod = 61227,
    kMsgTradeWritten = 61228,
    kMsgAskDivorovaruZar = 61230,
    kMsgFreeLoadFailed = 61235,
};

/// The four forms of the program's message box.
enum class MessageForm {
    Question,       ///< OK answers 1
    SecondQuestion, ///< its CANCEL button answers 2
    Information,
    Error,
};

class UserPrompter {
public:
    virtual ~UserPrompter();

    /// Shows a user message (with text appended to it when given) and
    /// returns the button's answer: 1 for OK, 2 for CANCEL, 0 otherwise.
    virtual int ShowMessage(QWidget* parent, int messageId, MessageForm form, const QString& appended = {}) = 0;
    /// Shows a Fennock's message text in the message window.
    virtual void ShowText(QWidget* parent, const QString& text) = 0;
    /// The save-date dialog once: the chosen selection, or nothing when cancelled.
    virtual std::optional<SaveDateChoice::Selection> AskSaveDate(QWidget* parent, bool primaryEdition,
                                                                 SaveDateChoice::Selection initial) = 0;
    /// The trade file chooser: a path, or empty when cancelled.
    virtual QString ChooseTradeFile(QWidget* parent) = 0;

    /// The prompter the windows use now (the dialogs unless replaced).
    static UserPrompter& Current();
    /// Replaces the prompter (not owned); null goes back to the dialogs.
    static void Set(UserPrompter* prompter);
};

/// Asks for a save date until the user cancels or picks a date the lists
/// allow (SaveDateChoice::IsAcceptable): "%04d%02d%02d", or empty when
/// cancelled. The lists start on the remembered target date.
QString AskSaveDateRepeatedly(UserPrompter& prompter, QWidget* parent, bool primaryEdition, int targetDate);

/// The period text of 61227: "%d年%d月%d日から%d年%d月%d日までです。".
QString SavePeriodText(int firstDate, int lastDate);

} // namespace fnk::ui
