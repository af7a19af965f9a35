#include "CFNKClosetDlg.h"

#include <QRegion>

namespace fnk::ui {

CFNKClosetDlg::CFNKClosetDlg(QWidget* parent) : CShapedWindow(parent, QStringLiteral("Vantrelle 2002 クローゼット"))
{
    setObjectName(QStringLiteral("closet"));
    SetShape(QRegion(0, 0, 400, 300, QRegion::Ellipse).united(QRegion(0, 0, 400, 24)));
}

CFNKClosetDlg::~CFNKClosetDlg() = default;

} // namespace fnk::ui
