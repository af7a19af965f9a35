/*
 * Shows the diary's speech balloon as a frameless popup. The constructor builds the balloon
 * outline once and uses it as the window mask. ShowMessage fits the text to the balloon, places
 * the window and shows it. paintEvent fills the outline white, draws a one-pixel black edge and
 * the fitted text. A left press closes the window, and hideEvent emits Closed on every hide,
 * whether it comes from that click or from the owner calling hide().
 */
#include "CFNKDiaryMessageDlg.h"

#include "BalloonText.h"
#include "WindowPictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kBalloonShape = 473;

// The balloon outline: the shape picture's non-white pixels, or a rounded
// balloon with a tail at its lower left when the library lacks the picture.
QRegion BalloonOutline()
{
    const QImage& shape = fnk::ui::LibraryPicture(kBalloonShape);
    if (!shape.isNull()) {
        QRegion region;
        // RGB32 makes pixel() give 0xAARRGGBB whatever the source format; masking with 0xFFFFFF
        // ignores alpha, so only pure white counts as outside.
        const QImage argb = shape.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < argb.height(); ++y) {
            int start = -1;
            // x runs up to width so that a run touching the right edge is closed by a virtual
            // outside pixel; with width 5 and pixels 3 and 4 inside, x = 5 adds QRect(3, y, 2, 1).
            for (int x = 0; x <= argb.width(); ++x) {
                const bool inside = x < argb.width() && (argb.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
                if (inside && start < 0)
                    start = x;
                if (!inside && start >= 0) {
                    region += QRect(start, y, x - start, 1);
                    start = -1;
                }
            }
        }
        return region;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, CFNKDiaryMessageDlg::kWidth, 66), 14, 14);
    QPolygonF tail;
    // The tail starts at y 60, inside the 66-high rounded rectangle, so it joins the body, and it
    // reaches kHeight (80) at x 22.
    tail << QPointF(18, 60) << QPointF(22, CFNKDiaryMessageDlg::kHeight) << QPointF(40, 60);
    path.addPolygon(tail);
    // simplified() merges the rectangle and the tail into one outline before it becomes a polygon.
    return QRegion(path.simplified().toFillPolygon().toPolygon());
}

} // namespace

CFNKDiaryMessageDlg::CFNKDiaryMessageDlg(QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setWindowTitle(QStringLiteral("Fennock のメッセージ"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kWidth, kHeight);
    m_outline = BalloonOutline();
    setMask(m_outline);
}

CFNKDiaryMessageDlg::~CFNKDiaryMessageDlg() = default;

void CFNKDiaryMessageDlg::ShowMessage(const QString& text, const QPoint& topLeft)
{
    // The fitted text is kept so that painting and ShownText use the same text.
    m_shown = fnk::ui::FitBalloonText(text, fnk::ui::BalloonFont(), fnk::ui::BalloonTextRect());
    move(topLeft);
    show();
    raise();
    update();
}

void CFNKDiaryMessageDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setClipRegion(m_outline);
    p.fillRect(rect(), Qt::white);
    p.setClipping(false);
    p.setPen(Qt::black);
    // The frame one pixel inside the outline's edge.
    const QRegion inner = m_outline.subtracted(m_outline.translated(1, 0).intersected(m_outline.translated(-1, 0))
                                                   .intersected(m_outline.translated(0, 1))
                                                   .intersected(m_outline.translated(0, -1)));
    // inner holds each outline pixel that has at least one of its four neighbours outside.
    // Intersecting the four shifted copies keeps only fully surrounded pixels, and subtracting
    // those leaves the edge.
    for (const QRect& r : inner)
        p.fillRect(r, Qt::black);
    p.setFont(fnk::ui::BalloonFont());
    p.drawText(fnk::ui::BalloonTextRect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_shown);
}

void CFNKDiaryMessageDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        close();
}

void CFNKDiaryMessageDlg::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    emit Closed();
}
