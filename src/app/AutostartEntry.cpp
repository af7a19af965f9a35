/*
 * Reads, writes and removes the session's autostart desktop entry. IsEnabled scans the file line
 * by line and reports on unless, inside the [Desktop Entry] group, Hidden is true or
 * X-GNOME-Autostart-enabled is false; a file that cannot be opened counts as off. SetEnabled
 * removes the file to turn autostart off, and writes EntryText through QSaveFile to turn it on.
 */
#include "AutostartEntry.h"

#include "DesktopIntegration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace fnk::app {

namespace {

// Both helpers trim and compare case-insensitively, so " TRUE " counts as true. Any other value
// leaves the entry enabled.
bool IsFalse(const QString& value)
{
    return value.trimmed().compare(QStringLiteral("false"), Qt::CaseInsensitive) == 0;
}

bool IsTrue(const QString& value)
{
    return value.trimmed().compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString AutostartEntry::Path()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/vantrelle.desktop");
}

bool AutostartEntry::IsEnabled()
{
    QFile file(Path());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    bool inEntry = false;
    bool enabled = true;
    while (!file.atEnd()) {
        // A line longer than the read limit comes back in pieces, and each piece is parsed as its
        // own line.
        const QString line = QString::fromUtf8(file.readLine(4096)).trimmed();
        if (line.startsWith('[')) {
            // Keys count only inside [Desktop Entry]. Any other group header switches them off
            // until that header appears again.
            inEntry = line == QStringLiteral("[Desktop Entry]");
            continue;
        }
        if (!inEntry)
            continue;
        const qsizetype eq = line.indexOf('=');
        // eq <= 0 skips lines without '=' and lines that start with it, since those have no key.
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1);
        if (key == QStringLiteral("Hidden") && IsTrue(value))
            enabled = false;
        if (key == QStringLiteral("X-GNOME-Autostart-enabled") && IsFalse(value))
            enabled = false;
    }
    return enabled;
}

QByteArray AutostartEntry::EntryText(const QString& program)
{
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=Vantrelle 2002\n");
    text += QStringLiteral("Comment=Greets you with the day's Fennock after login\n");
    text += QStringLiteral("Icon=vantrelle\n");
    text += QStringLiteral("Exec=") + DesktopIntegration::QuoteExec(program) + '\n';
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool AutostartEntry::SetEnabled(bool enabled, const QString& program, QString* error)
{
    const QString path = Path();
    if (!enabled) {
        QFile file(path);
        // Turning autostart off succeeds when there is no file to remove.
        if (!file.exists() || file.remove())
            return true;
        if (error)
            *error = file.errorString();
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot make the folder ") + QFileInfo(path).absolutePath();
        return false;
    }
    QSaveFile file(path);
    // If any step fails, the QSaveFile is not committed, so an existing entry stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(EntryText(program)) < 0 || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace fnk::app
