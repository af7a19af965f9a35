/*
 * Implements the closet item grid on top of the scroll table. SetItems stores ids and resets the
 * per-item picture slots and the selection; DrawCell loads and scales each picture on its first
 * draw; mouse handlers turn presses into selection changes and signals. Item i lies at column i %
 * columns, row i / columns, and item numbers count from 1. A timer, started while a held left
 * button drags above or below the client area, pages the view using the last pointer y recorded by
 * mouseMoveEvent, until release or the pointer moves beside the grid.
 */
#include "CFNKClosetTable.h"
#include "PixelFrame.h"

#include "MonthColours.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

CFNKClosetTable::CFNKClosetTable(QWidget* parent) : CScrollTable(parent)
{
    m_autoScroll.setInterval(kAutoScrollMs);
    // The step reads m_pointerY at each tick, so it follows the latest pointer position rather
    // than the one when the timer started.
    connect(&m_autoScroll, &QTimer::timeout, this, [this] { AutoScrollStep(m_pointerY); });
    // With tracking off, move events arrive only while a button is held, which is all auto-scroll
    // needs.
    setMouseTracking(false);
}

CFNKClosetTable::~CFNKClosetTable() = default;

void CFNKClosetTable::SetItems(const std::vector<int32_t>& itemIds)
{
    m_items = itemIds;
    // Picture slots are matched to items by index, so they are reset with the ids; the selection
    // is cleared because old cells may lie past the new items.
    m_pictures.clear();
    m_pictures.resize(m_items.size());
    m_selection.clear();
    const int columns = std::max(1, Columns());
    // Rows round up: 12 items in 5 columns give (12 + 4) / 5 = 3 rows, and no items give 0 rows;
    // columns is floored at 1 so the division never divides by zero.
    const int rows = static_cast<int>((m_items.size() + static_cast<size_t>(columns) - 1) / static_cast<size_t>(columns));
    SetGrid(columns, rows, CellSize(), true);
    update();
}

void CFNKClosetTable::SetPicture(int index, const CImageBitmap& picture)
{
    // Out-of-range indexes are ignored.
    if (index < 0 || index >= static_cast<int>(m_pictures.size()))
        return;
    ItemPicture& p = m_pictures[static_cast<size_t>(index)];
    p.bitmap = picture;
    // Clearing scaled makes DrawCell rescale the new picture, and sourced stops DrawCell from
    // replacing it with the file.
    p.scaled = QImage();
    p.sourced = true;
    update();
}

std::vector<int> CFNKClosetTable::SelectedItemNumbers() const
{
    std::vector<int> numbers;
    for (const CellRef& c : m_selection)
        numbers.push_back(IndexOf(c.column, c.row) + 1);
    std::sort(numbers.begin(), numbers.end());
    // Sorted and deduplicated so callers get each item number once, in order.
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

void CFNKClosetTable::ClearSelection()
{
    m_selection.clear();
    update();
}

void CFNKClosetTable::SelectItem(int n)
{
    const int columns = Columns();
    // Numbers below 1, past the item count, or a grid without columns leave the selection
    // unchanged.
    if (n < 1 || n > static_cast<int>(m_items.size()) || columns <= 0)
        return;
    m_selection.clear();
    CellRef cell;
    // With 5 columns, n = 10 gives row 1, column 4, and n = 7 gives row 1, column 1.
    if (n % columns == 0) {
        cell.row = n / columns - 1;
        cell.column = columns - 1;
    } else {
        cell.row = n / columns;
        cell.column = n % columns - 1;
    }
    m_selection.push_back(cell);
    m_anchor = cell;
    // Scroll so that the row shows when it lies outside the visible rows.
    const int top = cell.row * CellSize().height();
    const int bottom = top + CellSize().height();
    if (top < ScrollPosition())
        ScrollTo(top);
    else if (bottom > ScrollPosition() + ClientSize().height())
        ScrollTo(bottom - ClientSize().height());
    update();
}

void CFNKClosetTable::SetSelectionColour(QColor colour)
{
    m_selectionColour = colour;
    update();
}

void CFNKClosetTable::RefreshSelectionColour(int month)
{
    // Months outside 1 to 12 leave the colour unchanged.
    if (month >= 1 && month <= 12)
        SetSelectionColour(fnk::ui::MonthColour(month));
}

bool CFNKClosetTable::IsSelected(int column, int row) const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [&](const CellRef& c) { return c.column == column && c.row == row; });
}

void CFNKClosetTable::UpdateSelection(const CellRef& clicked, bool shift, bool ctrl)
{
    m_anchor = clicked;
    if (shift) {
        // The box around the current selection and the clicked cell.
        int c0 = clicked.column, c1 = clicked.column, r0 = clicked.row, r1 = clicked.row;
        for (const CellRef& c : m_selection) {
            c0 = std::min(c0, c.column);
            c1 = std::max(c1, c.column);
            r0 = std::min(r0, c.row);
            r1 = std::max(r1, c.row);
        }
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                if (!IsSelected(c, r))
                    m_selection.push_back(CellRef{c, r, 0, 0});
    } else if (ctrl) {
        // Ctrl only adds; clicking a selected cell with Ctrl does not remove it.
        if (!IsSelected(clicked.column, clicked.row))
            m_selection.push_back(clicked);
    } else {
        // A plain click replaces the selection with the clicked cell.
        m_selection.assign(1, clicked);
    }
    // Cells beyond the last item are never selected.
    const int count = static_cast<int>(m_items.size());
    // This also trims a Shift box that reaches past the last item on the final row.
    m_selection.erase(std::remove_if(m_selection.begin(), m_selection.end(),
                                     [&](const CellRef& c) {
                                         return c.column < 0 || c.column >= Columns() || IndexOf(c.column, c.row) >= count;
                                     }),
                      m_selection.end());
    update();
}

void CFNKClosetTable::DrawCell(QPainter& painter, int column, int row)
{
    const int index = IndexOf(column, row);
    const QSize cell = CellSize();
    if (index >= 0 && index < static_cast<int>(m_items.size())) {
        ItemPicture& p = m_pictures[static_cast<size_t>(index)];
        // The source is asked once per slot; sourced is set even without a source, so a missing
        // source is not retried on each paint.
        if (!p.sourced) {
            p.sourced = true;
            if (m_fileSource)
                p.bitmap.SetDeferredFile(m_fileSource(m_items[static_cast<size_t>(index)]));
        }
        // Scaling to the cell size happens once per picture; an empty bitmap leaves scaled null,
        // so the load is attempted again on later draws.
        if (p.scaled.isNull()) {
            p.bitmap.EnsureLoaded();
            if (!p.bitmap.IsEmpty())
                p.scaled = p.bitmap.Image().scaled(cell, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        if (!p.scaled.isNull())
            painter.drawImage(0, 0, p.scaled);
    }
    // The selection frame is two pixels wide, drawn as two nested one-pixel frames.
    if (IsSelected(column, row)) {
        fnk::ui::DrawPixelFrame(painter, QRect(QPoint(0, 0), cell), m_selectionColour);
        fnk::ui::DrawPixelFrame(painter, QRect(QPoint(1, 1), cell - QSize(2, 2)), m_selectionColour);
    }
}

void CFNKClosetTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return CScrollTable::mousePressEvent(event);
    m_shift = event->modifiers() & Qt::ShiftModifier;
    m_ctrl = event->modifiers() & Qt::ControlModifier;
    const QPoint at = event->position().toPoint();
    const auto cell = HitTest(at.x(), at.y());
    // A press that hits no cell leaves the selection unchanged.
    if (!cell)
        return;
    UpdateSelection(*cell, m_shift, m_ctrl);
    // Repainting before emitting shows the new selection before signal handlers run.
    repaint();
    emit ItemClicked(*cell);
}

void CFNKClosetTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return CScrollTable::mouseDoubleClickEvent(event);
    const QPoint at = event->position().toPoint();
    // Sends the selection as updated by the press that comes before a double-click, together with
    // the hit cell.
    if (const auto cell = HitTest(at.x(), at.y()))
        emit ItemDoubleClicked(m_selection, *cell);
}

void CFNKClosetTable::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Recorded even without a held button so the timer step always sees the latest y.
    m_pointerY = at.y();
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // Leaving above or below starts scrolling; moving out sideways within the grid's height stops
    // it.
    const bool outsideVertically = at.y() < 0 || at.y() >= ClientSize().height();
    if (outsideVertically && !AutoScrolling())
        StartAutoScroll();
    else if (!outsideVertically && AutoScrolling() && (at.x() < 0 || at.x() >= ClientSize().width()))
        StopAutoScroll();   // beside the cells but within the grid's height
}

void CFNKClosetTable::mouseReleaseEvent(QMouseEvent* event)
{
    StopAutoScroll();
    CScrollTable::mouseReleaseEvent(event);
}

void CFNKClosetTable::StartAutoScroll()
{
    m_autoScroll.start();
}

void CFNKClosetTable::StopAutoScroll()
{
    m_autoScroll.stop();
}

void CFNKClosetTable::AutoScrollStep(int pointerY)
{
    // Pages up while the pointer is above and the view is not at the top, down while below and not
    // at the bottom; it repaints either way.
    if (pointerY < 0 && ScrollPosition() > 0)
        Scroll(ScrollAction::PageUp);
    else if (pointerY >= ClientSize().height() && ScrollPosition() < MaxScroll())
        Scroll(ScrollAction::PageDown);
    repaint();
}
