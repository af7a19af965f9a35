#include "CFNKClosetDlg.h"

#include <QRegion>

namespace fnk::ui {

CFNKClosetDlg::CFNKClosetDlg(QWidget* parent) : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setWindowTitle(QStringLiteral("Vantrelle 2002 クローゼット"));
    setObjectName(QStringLiteral("closet"));
    setFixedSize(400, 300);
    setMask(QRegion(0, 0, 400, 300, QRegion::Ellipse).united(QRegion(0, 0, 400, 24)));
}

CFNKClosetDlg::~CFNKClosetDlg() = default;

} // namespace fnk::ui
