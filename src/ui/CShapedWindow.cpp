#include "CShapedWindow.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

/// A move seen through moveEvent is saved once the window has rested this
/// long, so a drag by the window manager writes the settings once.
constexpr int kMoveSettleMs = 300;

} // namespace

CShapedWindow::CShapedWindow(QWidget* parent, const QString& title, Band band)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
    setWindowTitle(title);
    setAttribute(Qt::WA_NoSystemBackground);
    setMouseTracking(true);
    SetBand(band);
    m_moveSettle.setSingleShot(true);
    m_moveSettle.setInterval(kMoveSettleMs);
    connect(&m_moveSettle, &QTimer::timeout, this, &CShapedWindow::CheckMoved);
}

CShapedWindow::~CShapedWindow() = default;

void CShapedWindow::SetShape(const QRegion& region)
{
    m_shape = region;
    const QRect box = region.boundingRect();
    resize(std::max(1, box.right() + 1), std::max(1, box.bottom() + 1));
    setMask(region);
}

void CShapedWindow::SetBand(Band band)
{
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, band == Band::TopMost);
    if (visible)
        show();
}

void CShapedWindow::SaveWindowPosition()
{
    m_lastSeen = pos();
    m_hasLastSeen = true;
    if (m_saver)
        m_saver(m_lastSeen);
}

void CShapedWindow::CheckMoved()
{
    if (m_hasLastSeen && pos() == m_lastSeen)
        return;
    SaveWindowPosition();
}

void CShapedWindow::MoveToSavedPosition(QPoint topLeft)
{
    const QPoint place = ClampToScreens(topLeft, size());
    move(place);
    m_lastSeen = place;
    m_hasLastSeen = true;
}

void CShapedWindow::CentreOnWorkArea()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
}

QPoint CShapedWindow::ClampToScreens(QPoint topLeft, QSize size)
{
    const auto screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return topLeft;
    // The top part of the window (where it is grabbed) must be reachable.
    const QSize need(std::min(size.width(), kMinVisible), std::min(size.height(), kMinVisible));
    const QRect top(topLeft, QSize(size.width(), need.height()));
    for (QScreen* s : screens) {
        const QRect visible = s->availableGeometry().intersected(top);
        if (visible.width() >= need.width() && visible.height() >= need.height())
            return topLeft;
    }
    // On no screen (a monitor unplugged since): fully onto the primary
    // screen, where the user looks first, keeping as much of the stored
    // place as fits.
    QScreen* primary = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen() : screens.first();
    const QRect a = primary->availableGeometry();
    const int x = std::clamp(topLeft.x(), a.left(), std::max(a.left(), a.right() + 1 - size.width()));
    const int y = std::clamp(topLeft.y(), a.top(), std::max(a.top(), a.bottom() + 1 - size.height()));
    return {x, y};
}

void CShapedWindow::UpdateCursor(QPoint pos)
{
    if (m_dragging)
        return;
    if (m_dragStrip.isNull() || m_dragStrip.contains(pos))
        setCursor(Qt::OpenHandCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void CShapedWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_draggable) {
        QWidget::mousePressEvent(event);
        return;
    }
    setCursor(Qt::ClosedHandCursor);
    m_dragging = true;
    m_manualDrag = false;
    QWindow* handle = windowHandle();
    if (handle && handle->startSystemMove()) {
        // The window manager moves the window now and may keep the button
        // release to itself: the settled move saves the position.
        m_dragging = false;
    } else {
        // No window manager to move us (a bare X server): follow the pointer.
        m_manualDrag = true;
        m_dragOffset = event->globalPosition().toPoint() - pos();
    }
    event->accept();
}

void CShapedWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && m_manualDrag && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - m_dragOffset);
        event->accept();
        return;
    }
    UpdateCursor(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CShapedWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_draggable) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (m_dragging && m_manualDrag)
        move(event->globalPosition().toPoint() - m_dragOffset);
    m_dragging = false;
    setCursor(Qt::OpenHandCursor);
    UpdateCursor(event->position().toPoint());
    SaveWindowPosition();
    event->accept();
}

void CShapedWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (m_hasLastSeen && !m_dragging && pos() != m_lastSeen)
        m_moveSettle.start();
}
