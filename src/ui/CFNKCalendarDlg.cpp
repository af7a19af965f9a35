#include "CFNKCalendarDlg.h"

#include <QRegion>

namespace fnk::ui {

CFNKCalendarDlg::CFNKCalendarDlg(QWidget* parent) : CShapedWindow(parent, QStringLiteral("Vantrelle 2002 カレンダー"))
{
    setObjectName(QStringLiteral("calendar"));
    SetShape(QRegion(0, 0, 240, 550, QRegion::Ellipse).united(QRegion(0, 0, 240, 24)));
}

CFNKCalendarDlg::~CFNKCalendarDlg() = default;

} // namespace fnk::ui
