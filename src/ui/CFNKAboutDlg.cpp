/*
 * Shows the edition's about picture in a frameless modal dialog, cut to the outline of a shape
 * picture and centred on the primary screen. The pictures come from a lookup by id that the caller
 * supplies, and any of them may be missing; the dialog then shows a plain sheet with the program's
 * name.
 */
#include "CFNKAboutDlg.h"

#include "UiFonts.h"
#include "IconPictures.h"
#include "PictureIds.h"
#include "CImageBitmap.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace fnk::ui {

CFNKAboutDlg::CFNKAboutDlg(const std::function<QImage(int)>& pictures, bool primaryEdition, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_pictureId(primaryEdition ? fnk::pictures::kAboutPrimary : fnk::pictures::kAboutPartner)
{
    setWindowTitle(QStringLiteral("バージョン情報"));
    setObjectName(QStringLiteral("about"));
    setModal(true);
    // An empty lookup leaves the picture null, which makes paintEvent draw the text fallback.
    m_picture = pictures ? pictures(m_pictureId) : QImage();
    CImageBitmap outline;
    if (pictures)
        outline.SetImage(pictures(fnk::pictures::kAboutShape));
    const QSize size = !m_picture.isNull() ? m_picture.size() : QSize(320, 200);
    setFixedSize(size);
    // The mask is applied only when MakeRegion yields a region; otherwise the whole rectangle
    // stays visible.
    if (auto region = outline.MakeRegion(0xFFFFFF))
        setMask(*region);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centres in the available geometry rather than the full screen, so the box stays clear of
        // areas the desktop reserves.
        move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
    }
}

void CFNKAboutDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull()) {
        painter.drawImage(0, 0, m_picture);
        return;
    }
    painter.fillRect(rect(), palette().window());
    painter.setFont(DialogFont());
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Vantrelle 2002"));
}

void CFNKAboutDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event); // Escape rejects
}

// A release of any mouse button closes the dialog as accepted.
void CFNKAboutDlg::mouseReleaseEvent(QMouseEvent*) { accept(); }

} // namespace fnk::ui
