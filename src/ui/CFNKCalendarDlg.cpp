#include "CFNKCalendarDlg.h"

#include <QRegion>

namespace fnk::ui {

CFNKCalendarDlg::CFNKCalendarDlg(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setWindowTitle(QStringLiteral("Vantrelle 2002 カレンダー"));
    setObjectName(QStringLiteral("calendar"));
    setFixedSize(240, 550);
    setMask(QRegion(0, 0, 240, 550, QRegion::Ellipse).united(QRegion(0, 0, 240, 24)));
}

CFNKCalendarDlg::~CFNKCalendarDlg() = default;

} // namespace fnk::ui
