#pragma once
// Starting the program at login: the desktop's autostart folder
// ($XDG_CONFIG_HOME/autostart) holds a desktop entry for each program that
// starts with the session. The icon menu's check mark reads that file, so a
// change made in the desktop's own session settings (which remove the file,
// or keep it with "Hidden=true" or "X-GNOME-Autostart-enabled=false") is
// what the menu shows.

#include <QString>

namespace fnk::app {

class AutostartEntry {
public:
    /// The entry's path: $XDG_CONFIG_HOME/autostart/vantrelle.desktop
    /// (~/.config when the variable is not set).
    static QString Path();

    /// True when the entry exists and the desktop would start it.
    static bool IsEnabled();

    /// Writes the entry (atomically, starting `program`) or removes it.
    /// Returns false with the system's reason in `error` when the file
    /// cannot be written or removed.
    static bool SetEnabled(bool enabled, const QString& program, QString* error = nullptr);

    /// The entry's text for `program` (an absolute path or a command name).
    static QByteArray EntryText(const QString& program);
};

} // namespace fnk::app
