#pragma once
// What the icon window and its dialogs need from around them, handed in so
// that tests can replace each piece.

#include "SettingLock.h"

#include <QImage>

#include <functional>
#include <string>

namespace fnk::ui {

struct IconWindowServices {
    /// A picture of the picture library by id; a null image when it is missing.
    std::function<QImage(int id)> picture;
    /// Shows a user message (the program's message dialog, as a notice).
    std::function<void(int messageId)> showMessage;
    /// Takes the settings-dialog lock while a settings dialog is open.
    SettingLockFactory settingLock;
    /// Opens a web address in the browser.
    std::function<void(const std::string& address)> openWebPage;
    /// Asks the user for a trade file; empty when cancelled. Default: a
    /// file dialog.
    std::function<std::string()> chooseTradeFile;
    /// Shows the day's Fennock, or starts its download when it is not
    /// there yet (the controller of the current day).
    std::function<void()> showToday;
    /// Ends the program (the menu's exit).
    std::function<void()> quit;
    /// Runs the questionnaire modally; true when confirmed. Default: the
    /// questionnaire dialog.
    std::function<bool()> runQuestionnaire;
};

} // namespace fnk::ui
