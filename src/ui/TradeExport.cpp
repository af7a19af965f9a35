/*
 * Fills the trade folder in three steps and stops at the first one that fails: make the folder,
 * copy the guide page in atomically, then have the exchanger returned by
 * CFNKCalenderMessanger::Get write the trade file. Exceptions from that last step are turned into
 * a false return.
 */
#include "TradeExport.h"

#include "AtomicFile.h"
#include "logic/CFNKCalenderMessanger.h"

#include <QDir>

#include <exception>

namespace fnk::ui {

namespace {

// Lets each step report and return in one line; error is written only when the caller passed one.
bool Fail(QString* error, const QString& why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

bool ExportTradeFile(const TradeExportPaths& paths, QString* error)
{
    if (!QDir().mkpath(paths.tradeFolder))
        return Fail(error, QStringLiteral("cannot make %1").arg(paths.tradeFolder));
    // The guide is a small page; a larger file is not the program's.
    const auto page = fnk::ReadFileBounded(paths.guideSource.toStdString(), 16u * 1024u * 1024u);
    if (!page)
        return Fail(error, QStringLiteral("cannot read %1").arg(paths.guideSource));
    const std::string target = QDir(paths.tradeFolder).filePath(QStringLiteral("guide.html")).toStdString();
    std::string why;
    if (!fnk::WriteFileAtomically(target, std::span<const uint8_t>(*page), &why))
        return Fail(error, QString::fromStdString(why));
    try {
        CFNKCalenderMessanger::Get().WriteTradeFile();
    } catch (const std::exception& e) {
        return Fail(error, QString::fromLocal8Bit(e.what()));
    }
    return true;
}

} // namespace fnk::ui
