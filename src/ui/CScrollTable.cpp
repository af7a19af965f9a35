/*
 * Implements a scrollable grid of fixed-size cells. SetGrid fixes the grid and the scroll range,
 * and ScrollTo clamps and stores the pixel offset m_scroll; Scroll, the wheel and the scroll bar
 * all reach ScrollTo. paintEvent copies a back buffer that Render fills by calling DrawCell for
 * each visible cell and then overlaying dotted grid lines. UpdateScrollBar mirrors m_scroll into
 * the bar, and m_updatingBar keeps the bar's own signal from feeding back. SetGrid reads the
 * widget's size, so it gives the intended maximum only after Create has placed the widget.
 */
#include "CScrollTable.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <limits>

CScrollTable::CScrollTable(QWidget* parent) : QWidget(parent)
{
    // Render fills the whole client area, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->hide();
    m_scrollBar->setSingleStep(kLineStep);
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        // UpdateScrollBar raises this flag while it sets the range and value; setRange can clamp
        // the value and emit valueChanged, and that must not be taken as a user scroll.
        if (!m_updatingBar)
            ScrollTo(value);
    });
}

CScrollTable::~CScrollTable() = default;

void CScrollTable::Create(const QRect& rect, int scrollBarWidth)
{
    m_scrollBarWidth = std::max(0, scrollBarWidth);
    // rect is the cell area only; the widget is widened by the bar width, e.g. 479 + 16 = 495.
    setGeometry(rect.adjusted(0, 0, m_scrollBarWidth, 0));
    m_scrollBar->setGeometry(width() - m_scrollBarWidth, 0, m_scrollBarWidth, height());
    m_scrollBar->setVisible(m_scrollBarWidth > 0);
    show();
}

QSize CScrollTable::ClientSize() const
{
    return {std::max(0, width() - m_scrollBarWidth), height()};
}

void CScrollTable::SetGrid(int columns, int rows, QSize cell, bool showScrollBar)
{
    m_columns = std::max(0, columns);
    m_rows = std::max(0, rows);
    // Cell sizes are at least 1, so the divisions in HitTest and in the visible-row arithmetic
    // never divide by zero.
    m_cell = QSize(std::max(1, cell.width()), std::max(1, cell.height()));
    m_showScrollBar = showScrollBar;
    m_scrollBar->setVisible(showScrollBar && m_scrollBarWidth > 0);
    const int total = m_cell.height() * m_rows;
    m_lastRowBottom = total - 1;
    // Worked: 10 rows of 122 pixels in a 486-pixel client give 1220 - 486 - 2 = 732; one row gives
    // -366, which means no scrolling.
    if (showScrollBar)
        m_maxScroll = total - ClientSize().height() - 2;
    else
        m_maxScroll = 0;   // a grid without a scroll bar shows its top
    // Keeps the current position when the new grid still allows it.
    m_scroll = std::clamp(m_scroll, 0, std::max(0, m_maxScroll));
    UpdateScrollBar();
    update();
}

void CScrollTable::UpdateScrollBar()
{
    m_updatingBar = true;
    if (m_maxScroll > 0) {
        m_scrollBar->setEnabled(true);
        m_scrollBar->setRange(0, m_maxScroll);
        // One page is one cell height.
        m_scrollBar->setPageStep(m_cell.height());
    } else {
        // Content shorter than the client area: both arrows disabled.
        m_scrollBar->setRange(0, 0);
        m_scrollBar->setEnabled(false);
    }
    m_scrollBar->setValue(m_scroll);
    m_updatingBar = false;
}

std::optional<CellRef> CScrollTable::HitTest(int x, int y) const
{
    const QSize client = ClientSize();
    if (x < 0 || y < 0 || x >= client.width() || y >= client.height())
        return std::nullopt;
    // Example: y 100 at scroll 50 with 122-pixel rows is content y 150, so row 1, 28 pixels in; x
    // 200 with 96-pixel columns is column 2, 8 pixels in.
    const int absolute = y + m_scroll;
    return CellRef{x / m_cell.width(), absolute / m_cell.height(), x % m_cell.width(), absolute % m_cell.height()};
}

QRect CScrollTable::CellRect(int column, int row) const
{
    // QRect from two corners is inclusive, hence the - 1 on the bottom-right corner.
    return QRect(QPoint(column * m_cell.width(), row * m_cell.height() - m_scroll),
                 QPoint((column + 1) * m_cell.width() - 1, (row + 1) * m_cell.height() - m_scroll - 1));
}

void CScrollTable::ScrollTo(int position)
{
    const int clamped = std::clamp(position, 0, std::max(0, m_maxScroll));
    // An unchanged position returns early, so there is no repaint and no scroll-bar update.
    if (clamped == m_scroll)
        return;
    m_scroll = clamped;
    UpdateScrollBar();
    update();
}

void CScrollTable::Scroll(ScrollAction action, int thumbPosition)
{
    switch (action) {
    case ScrollAction::LineUp: ScrollTo(m_scroll - kLineStep); break;
    case ScrollAction::LineDown: ScrollTo(m_scroll + kLineStep); break;
    case ScrollAction::PageUp: ScrollTo(m_scroll - m_cell.height()); break;
    case ScrollAction::PageDown: ScrollTo(m_scroll + m_cell.height()); break;
    case ScrollAction::Top: ScrollTo(0); break;
    case ScrollAction::Bottom: ScrollTo(m_maxScroll); break;
    case ScrollAction::Thumb: ScrollTo(thumbPosition); break;
    }
}

int CScrollTable::FirstVisibleRow() const
{
    return m_scroll / m_cell.height();
}

int CScrollTable::LastVisibleRow() const
{
    // Example: scroll 150 and client 486 with 122-pixel rows give 636 / 122 + 1 = 6, capped at the
    // row count; the + 1 covers a partly shown last row.
    return std::min(m_rows, (m_scroll + ClientSize().height()) / m_cell.height() + 1);
}

void CScrollTable::DrawCell(QPainter&, int, int) {}

int CScrollTable::VerticalLineEnd(int) const
{
    return std::numeric_limits<int>::max();
}

void CScrollTable::DrawGridLines(QImage& buffer) const
{
    const int w = buffer.width(), h = buffer.height();
    constexpr QRgb kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;
    // Horizontal lines at each row's last pixel row, dots alternating
    // black and white along the line.
    for (int row = FirstVisibleRow(); row <= LastVisibleRow(); ++row) {
        // The row's bottom pixel row in client coordinates; lines falling on the buffer's first or
        // last pixel row are skipped.
        const int y = (row + 1) * m_cell.height() - 1 - m_scroll;
        if (y <= 0 || y >= h - 1)
            continue;
        auto* line = reinterpret_cast<QRgb*>(buffer.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = (x & 1) ? kWhite : kBlack;
    }
    // Vertical lines between the columns; the dots follow the absolute row
    // so they do not crawl while scrolling.
    for (int i = 1; i < m_columns; ++i) {
        const int x = i * m_cell.width() - 1;
        if (x < 0 || x >= w)
            continue;
        const int end = VerticalLineEnd(i);
        // end is a content y, and end - m_scroll makes it a client y limited to 0 through the
        // buffer height. The default INT_MAX minus a non-negative scroll cannot overflow and gives
        // the full height.
        const int bottom = end - m_scroll < h ? std::max(0, end - m_scroll) : h;
        for (int y = 0; y < bottom; ++y)
            reinterpret_cast<QRgb*>(buffer.scanLine(y))[x] = ((y + m_scroll) & 1) ? kWhite : kBlack;
    }
}

const QImage& CScrollTable::Render()
{
    const QSize client = ClientSize();
    // The buffer is reallocated only when the client size changes; an empty client still gets a 1
    // x 1 image.
    if (m_back.size() != client)
        m_back = QImage(client.isEmpty() ? QSize(1, 1) : client, QImage::Format_RGB32);
    m_back.fill(Qt::white);
    {
        QPainter p(&m_back);
        const int first = FirstVisibleRow(), last = LastVisibleRow();
        // The offset of the first visible row: for example, scroll 150 with 122-pixel rows starts
        // drawing row 1 at y -28.
        int y = -(m_scroll % m_cell.height());
        for (int row = first; row < last; ++row, y += m_cell.height()) {
            for (int column = 0; column < m_columns; ++column) {
                // save and restore keep one DrawCell's painter changes from leaking into the next
                // cell.
                p.save();
                p.translate(column * m_cell.width(), y);
                DrawCell(p, column, row);
                p.restore();
            }
        }
    }
    // The painter above has ended at its closing brace before the lines are written straight into
    // the pixels, on top of the cells.
    DrawGridLines(m_back);
    return m_back;
}

void CScrollTable::paintEvent(QPaintEvent*)
{
    const QImage& back = Render();
    QPainter(this).drawImage(0, 0, back);
}

void CScrollTable::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the bar at the right edge, over the full height, after a resize.
    m_scrollBar->setGeometry(width() - m_scrollBarWidth, 0, m_scrollBarWidth, height());
}

void CScrollTable::wheelEvent(QWheelEvent* event)
{
    // A standard notch of 120 gives 3 steps, so 30 pixels; a positive delta scrolls up. Deltas
    // under 40 give no steps.
    const int steps = event->angleDelta().y() / 40;   // three lines per notch
    if (steps != 0 && m_maxScroll > 0)
        ScrollTo(m_scroll - steps * kLineStep);
    // The event is accepted even when nothing scrolls, so the wheel does not reach the parent.
    event->accept();
}
