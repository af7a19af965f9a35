#pragma once
// Making a build tree's program known to the user's desktop. An installed
// program is registered by its package (the desktop entry, the file types
// of packages and trade files, the icons). A program run from a build tree
// has no package, so at its start it puts the same files into the user's
// own data folder ($XDG_DATA_HOME), with the desktop entry pointing at the
// program it runs from, so that a double-click on a mailed trade file
// starts it or hands the file to it.

#include <QString>
#include <QStringList>

namespace fnk::app {

class DesktopIntegration {
public:
    struct Result {
        QStringList written;   ///< files written (new or changed)
        QString error;         ///< the first failure, empty when none
        bool installedTree = false;  ///< the system's own files serve this program
    };

    /// `shareRoot` is the folder that holds applications/, mime/packages/
    /// and icons/ beside the program (<prefix>/share or <build>/share);
    /// `program` the absolute path of the running program; `dataHome` the
    /// user's data folder ($XDG_DATA_HOME). Files whose content is already
    /// right are left alone. When something was written, the desktop's
    /// databases are brought up to date in the background.
    static Result RegisterForUser(const QString& shareRoot, const QString& program, const QString& dataHome,
                                  bool updateDatabases = true);

    /// True when `shareRoot` is an installed prefix that the desktop
    /// already reads (its applications folder is one of $XDG_DATA_DIRS).
    static bool IsSystemPrefix(const QString& shareRoot);

    /// `program` as one quoted argument of a desktop entry's Exec key.
    static QString QuoteExec(const QString& program);

    /// The desktop entry for a program at `program`: Exec and TryExec
    /// point there, everything else as installed.
    static QByteArray EntryFor(const QByteArray& installedEntry, const QString& program);
};

} // namespace fnk::app
