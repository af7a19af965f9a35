#pragma once
// The calendar menu's "send by mail": the trade folder on the desktop gets
// a fresh copy of the guide page, and the exchanger writes the shown
// Fennock into it as the trade file.

#include <QString>

namespace fnk::ui {

struct TradeExportPaths {
    QString tradeFolder; ///< "<desktop>/Fennock Trade"
    QString guideSource; ///< "<data root>/guide.html"
};

/// Makes the folder when missing, replaces its guide page and asks the
/// exchanger for the trade file (written where its paths say). False, with
/// the reason in error, when any step fails; a failed guide copy leaves an
/// older copy in place.
bool ExportTradeFile(const TradeExportPaths& paths, QString* error = nullptr);

} // namespace fnk::ui
