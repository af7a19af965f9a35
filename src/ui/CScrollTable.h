#pragma once
// CScrollTable: a grid of fixed cells with a vertical scroll bar, drawn
// through a back buffer so scrolling never flickers. Subclasses draw one
// cell at a time (DrawCell); the grid draws the dotted lines between them.
//
// How windows use it (the closet's item grid is CFNKClosetTable):
//   auto* grid = new CFNKClosetTable(this);
//   grid->Create(QRect(5, 66, 479, 486), 16);       // cells area + scroll bar width
//   grid->SetGrid(5, 1, QSize(96, 122), true);
// Scroll arithmetic: the maximum position is rows x cell height - client
// height - 2; a line step is 10 pixels, a page step one cell height.

#include <QImage>
#include <QRect>
#include <QWidget>

#include <optional>

class QScrollBar;

/// A cell and the point within it.
struct CellRef {
    int column = 0;
    int row = 0;
    int x = 0;
    int y = 0;
    bool operator==(const CellRef& o) const { return column == o.column && row == o.row; }
};

class CScrollTable : public QWidget {
    Q_OBJECT

public:
    static constexpr int kLineStep = 10;

    explicit CScrollTable(QWidget* parent = nullptr);
    ~CScrollTable() override;

    /// Places the grid: rect is the cell area; the scroll bar is added at
    /// its right, over the full height.
    virtual void Create(const QRect& rect, int scrollBarWidth);
    /// Columns, rows, cell size, and whether the scroll bar shows.
    void SetGrid(int columns, int rows, QSize cell, bool showScrollBar);

    /// The cell under a point of the client area; none outside it.
    std::optional<CellRef> HitTest(int x, int y) const;
    /// A cell's rectangle in client coordinates (moves with the scroll).
    QRect CellRect(int column, int row) const;

    int Columns() const noexcept { return m_columns; }
    int Rows() const noexcept { return m_rows; }
    QSize CellSize() const noexcept { return m_cell; }
    int ScrollPosition() const noexcept { return m_scroll; }
    int MaxScroll() const noexcept { return m_maxScroll; }
    int LastRowBottom() const noexcept { return m_lastRowBottom; }
    /// The client area without the scroll bar.
    QSize ClientSize() const;
    QScrollBar* ScrollBar() const noexcept { return m_scrollBar; }

    enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, Thumb };
    /// One scroll request; the position is clamped to 0 ... maximum.
    void Scroll(ScrollAction action, int thumbPosition = 0);
    /// Sets the position directly (clamped).
    void ScrollTo(int position);
    /// Index range of the rows drawn at the current position.
    int FirstVisibleRow() const;
    int LastVisibleRow() const;   ///< one past the last

    /// Paints the grid into the back buffer (what paintEvent copies).
    const QImage& Render();

protected:
    /// Draws one cell with the painter's origin at the cell's top-left.
    virtual void DrawCell(QPainter& painter, int column, int row);
    /// Where the vertical line after column `i` (1 ... columns - 1) ends,
    /// as a content y (scroll position included), exclusive; the default
    /// runs every line to the bottom of the grid.
    virtual int VerticalLineEnd(int i) const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UpdateScrollBar();
    void DrawGridLines(QImage& buffer) const;

    int m_columns = 0;
    int m_rows = 0;
    QSize m_cell{1, 1};
    int m_scroll = 0;
    int m_maxScroll = 0;
    int m_lastRowBottom = -1;
    int m_scrollBarWidth = 0;
    bool m_showScrollBar = false;
    QScrollBar* m_scrollBar = nullptr;
    QImage m_back;
    bool m_updatingBar = false;
};
