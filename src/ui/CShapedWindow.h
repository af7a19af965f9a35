#pragma once
// CShapedWindow: the base of every desktop window (icon, calendar, closet,
// diary, message dialog, save-date dialog, balloon). A frameless tool
// window without a taskbar entry whose outline is a QRegion, dragged by its
// body, that reports its new position to whoever keeps it.
//
// How a window uses it:
//   class CMyWindow : public CShapedWindow {
//       CMyWindow() : CShapedWindow(nullptr, QStringLiteral("My window")) {
//           CImageBitmap outline;
//           outline.LoadFromResource(fnk::pictures::kMessageOutline);
//           SetShape(outline.MakeRegionOrBounds(0xFFFFFF));   // mask + size
//           SetDragStrip(QRect(1, 1, 372, 18));  // optional: hand cursor there
//           SetPositionSaver([](QPoint p) { settings.WriteCalendarPosition(p.x(), p.y()); });
//           MoveToSavedPosition(QPoint(x, y));    // clamped to a screen that exists
//       }
//       void paintEvent(QPaintEvent* e) override {
//           CheckMoved();                          // saves a moved position
//           QPainter p(this); ...
//       }
//   };
// Pressing the left button on the body (not on a child control) drags the
// window: QWindow::startSystemMove() where a window manager offers it, else
// the window follows the pointer by hand. Releasing saves the position.
// Messages go through CFNKMessageDlg; pictures come from CImageBitmap.

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <functional>

class CShapedWindow : public QWidget {
    Q_OBJECT

public:
    /// Whether the window keeps in front of normal windows.
    enum class Band { Normal, TopMost };

    CShapedWindow(QWidget* parent, const QString& title, Band band = Band::Normal);
    ~CShapedWindow() override;

    /// Installs the outline as the window's mask and sizes the window to
    /// its bounding box (from 0,0), without moving it.
    void SetShape(const QRegion& region);
    const QRegion& Shape() const noexcept { return m_shape; }
    /// The strip over which the drag cursor shows (none: the whole body).
    void SetDragStrip(const QRect& strip) { m_dragStrip = strip; }
    /// Whether pressing the body drags the window (on by default).
    void SetDraggable(bool draggable) { m_draggable = draggable; }
    /// Puts the window in front of normal windows or back among them.
    void SetBand(Band band);

    /// Receives the window's top-left when it was moved.
    void SetPositionSaver(std::function<void(QPoint)> saver) { m_saver = std::move(saver); }
    /// Hands the current top-left to the position saver and remembers it.
    virtual void SaveWindowPosition();
    /// Saves the position when the window has moved since it was last seen.
    /// Windows call it at the start of their paint.
    void CheckMoved();
    /// Moves the window to a stored top-left, clamped so that it lies on a
    /// screen that exists now (a monitor unplugged since does not leave it
    /// out of reach); remembers the place without saving it.
    void MoveToSavedPosition(QPoint topLeft);
    /// Centres the window on the work area of its screen.
    void CentreOnWorkArea();

    /// Where a window of the given size at topLeft may stay: unchanged when
    /// at least kMinVisible x kMinVisible pixels of its top part lie on some
    /// screen's work area, otherwise moved fully onto the primary screen.
    static QPoint ClampToScreens(QPoint topLeft, QSize size);
    static constexpr int kMinVisible = 24;

    /// Whether the last drag used the manual fallback.
    bool DraggingByHand() const noexcept { return m_manualDrag; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void UpdateCursor(QPoint pos);

    QRegion m_shape;
    QRect m_dragStrip;
    bool m_draggable = true;
    bool m_dragging = false;
    bool m_manualDrag = false;
    QPoint m_dragOffset;
    QPoint m_lastSeen;
    bool m_hasLastSeen = false;
    std::function<void(QPoint)> m_saver;
    QTimer m_moveSettle;
};
