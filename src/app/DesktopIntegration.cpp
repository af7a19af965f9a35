/*
 * Copies a share folder's desktop entry, file type definitions and icons into the user's data
 * folder, with the entry's Exec and TryExec lines pointing at the running program. RegisterForUser
 * writes nothing when the share folder is one the desktop already reads. It also writes nothing
 * when either source file cannot be read. Every target goes through WriteIfChanged, which adds
 * each written path to Result and sets its error on the first failure; RegisterForUser stops at
 * that failure. How much the written list grew decides which database tools are started.
 */
#include "DesktopIntegration.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

namespace fnk::app {

namespace {

QByteArray ReadAll(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// Writes `content` to `path` unless it already holds exactly that.
bool WriteIfChanged(const QString& path, const QByteArray& content, DesktopIntegration::Result& result)
{
    bool ok = false;
    // The ok test matters when content is empty: a missing file also reads as empty, and it must
    // still be written.
    if (ReadAll(path, &ok) == content && ok)
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        result.error = QStringLiteral("cannot make the folder ") + QFileInfo(path).absolutePath();
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size() || !f.commit()) {
        result.error = path + QStringLiteral(": ") + f.errorString();
        return false;
    }
    result.written << path;
    return true;
}

} // namespace

QString DesktopIntegration::QuoteExec(const QString& program)
{
    // A plain path stays as it is: simple launchers (xdg-open without a
    // desktop session among them) take the first word of Exec literally
    // and do not understand quotes.
    static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`=%");
    // An empty program does not count as plain, so it comes out as a quoted empty string rather
    // than an empty Exec word.
    bool plain = !program.isEmpty();
    for (QChar c : program)
        plain = plain && !kReserved.contains(c);
    if (plain)
        return program;
    // Inside a quoted argument ", `, $ and \ take a backslash; the key's
    // value is a string in which a backslash is itself escaped.
    QString escaped = program;
    // Backslashes are doubled first, so the backslashes added for the other characters are not
    // doubled again. For example, /a\b c becomes "/a\\\\b c". The key's unescape turns that into
    // /a\\b c, and Exec parsing turns it back into the path.
    escaped.replace(QStringLiteral("\\"), QStringLiteral("\\\\\\\\"));
    escaped.replace(QStringLiteral("\""), QStringLiteral("\\\\\""));
    escaped.replace(QStringLiteral("`"), QStringLiteral("\\\\`"));
    escaped.replace(QStringLiteral("$"), QStringLiteral("\\\\$"));
    return QStringLiteral("\"") + escaped + QStringLiteral("\"");
}

QByteArray DesktopIntegration::EntryFor(const QByteArray& installedEntry, const QString& program)
{
    QByteArray out;
    // Every line is copied unchanged except those starting with Exec= or TryExec=; Exec gets the
    // quoted program followed by the %f field code for one file.
    for (const QByteArray& line : installedEntry.split('\n')) {
        if (line.startsWith("Exec="))
            out += "Exec=" + QuoteExec(program).toUtf8() + " %f";
        else if (line.startsWith("TryExec="))
            out += "TryExec=" + program.toUtf8();
        else
            out += line;
        out += '\n';
    }
    out.chop(1);  // split() gave one more piece than there were line ends
    return out;
}

bool DesktopIntegration::IsSystemPrefix(const QString& shareRoot)
{
    // canonicalPath is empty for a folder that does not exist, and such a folder never counts as a
    // system prefix.
    const QString ours = QDir(shareRoot).canonicalPath();
    if (ours.isEmpty())
        return false;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (QDir(dir).canonicalPath() == ours)
            return true;
    }
    return false;
}

DesktopIntegration::Result DesktopIntegration::RegisterForUser(const QString& shareRoot, const QString& program,
                                                               const QString& dataHome, bool updateDatabases)
{
    Result result;
    if (IsSystemPrefix(shareRoot)) {
        result.installedTree = true;
        return result;
    }
    bool ok = false;
    const QByteArray entry = ReadAll(shareRoot + QStringLiteral("/applications/vantrelle.desktop"), &ok);
    if (!ok) {
        result.error = QStringLiteral("no desktop entry in ") + shareRoot;
        return result;
    }
    const QByteArray types = ReadAll(shareRoot + QStringLiteral("/mime/packages/vantrelle.xml"), &ok);
    if (!ok) {
        result.error = QStringLiteral("no file type definitions in ") + shareRoot;
        return result;
    }
    bool mimeChanged = false;
    bool entryChanged = false;
    const qsizetype before = result.written.size();
    if (!WriteIfChanged(dataHome + QStringLiteral("/mime/packages/vantrelle.xml"), types, result))
        return result;
    // WriteIfChanged adds to written only when it writes, so growth of the list marks a file as
    // changed. The entry's check allows for a types file already counted.
    mimeChanged = result.written.size() != before;
    if (!WriteIfChanged(dataHome + QStringLiteral("/applications/vantrelle.desktop"), EntryFor(entry, program),
                        result))
        return result;
    entryChanged = result.written.size() != before + (mimeChanged ? 1 : 0);

    const QString iconRoot = shareRoot + QStringLiteral("/icons/hicolor");
    QDirIterator icons(iconRoot, {QStringLiteral("vantrelle.png")}, QDir::Files, QDirIterator::Subdirectories);
    while (icons.hasNext()) {
        const QString source = icons.next();
        const QByteArray picture = ReadAll(source, &ok);
        if (!ok)
            continue;
        const QString target = dataHome + QStringLiteral("/icons/hicolor/") + QDir(iconRoot).relativeFilePath(source);
        if (!WriteIfChanged(target, picture, result))
            return result;
    }

    // Icons alone start neither tool, and startDetached does not wait, so RegisterForUser can
    // return before the databases are rebuilt.
    if (updateDatabases) {
        // Both tools are optional parts of a desktop; without them the
        // desktop reads the files the next time it looks.
        if (mimeChanged && !QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
            QProcess::startDetached(QStringLiteral("update-mime-database"), {dataHome + QStringLiteral("/mime")});
        if (entryChanged && !QStandardPaths::findExecutable(QStringLiteral("update-desktop-database")).isEmpty())
            QProcess::startDetached(QStringLiteral("update-desktop-database"),
                                    {QStringLiteral("-q"), dataHome + QStringLiteral("/applications")});
    }
    return result;
}

} // namespace fnk::app
