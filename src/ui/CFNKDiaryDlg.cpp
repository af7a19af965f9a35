#include "CFNKDiaryDlg.h"

#include <QRegion>

namespace fnk::ui {

CFNKDiaryDlg::CFNKDiaryDlg(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setWindowTitle(QStringLiteral("Vantrelle 2002 ダイアリー"));
    setObjectName(QStringLiteral("diary"));
    setFixedSize(400, 300);
    setMask(QRegion(0, 0, 400, 300, QRegion::Ellipse).united(QRegion(0, 0, 400, 24)));
}

CFNKDiaryDlg::~CFNKDiaryDlg() = default;

} // namespace fnk::ui
