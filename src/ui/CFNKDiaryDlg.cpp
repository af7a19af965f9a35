#include "CFNKDiaryDlg.h"

#include <QRegion>

namespace fnk::ui {

CFNKDiaryDlg::CFNKDiaryDlg(QWidget* parent) : CShapedWindow(parent, QStringLiteral("Vantrelle 2002 ダイアリー"))
{
    setObjectName(QStringLiteral("diary"));
    SetShape(QRegion(0, 0, 400, 300, QRegion::Ellipse).united(QRegion(0, 0, 400, 24)));
}

CFNKDiaryDlg::~CFNKDiaryDlg() = default;

} // namespace fnk::ui
