#pragma once
// CFNKClosetTable: the closet's item grid. One picture per item, loaded
// from its file the first time its cell is drawn; a selection of cells
// (click, Shift box, Ctrl add; cells beyond the last item are never
// selected); a double-click reports the selection and the cell; while the
// button is held with the pointer above or below the grid it scrolls a
// page every 100 ms.
//
// How the closet uses it:
//   grid->SetPictureFileSource([](int32_t itemId) { return catalogue file of itemId; });
//   grid->SetItems(itemIds);
//   connect(grid, &CFNKClosetTable::ItemDoubleClicked, ...);   // "...::WM_CLOSET_TABLE_ITEM_DBLCLICK"

#include "CImageBitmap.h"
#include "CScrollTable.h"

#include <QColor>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <vector>

class CFNKClosetTable : public CScrollTable {
    Q_OBJECT

public:
    static constexpr const char* kItemClickMessage = "CFNKClosetTable::WM_CLOSET_TABLE_ITEM_CLICK";
    static constexpr const char* kItemDoubleClickMessage = "CFNKClosetTable::WM_CLOSET_TABLE_ITEM_DBLCLICK";
    static constexpr int kAutoScrollTimerId = 2;
    static constexpr int kAutoScrollMs = 100;

    explicit CFNKClosetTable(QWidget* parent = nullptr);
    ~CFNKClosetTable() override;

    /// Clears the pictures and the selection, sizes the grid to the items
    /// (rows = ceil(items / columns)) and repaints.
    void SetItems(const std::vector<int32_t>& itemIds);
    const std::vector<int32_t>& Items() const noexcept { return m_items; }
    /// Gives an item's picture file (asked on the cell's first draw).
    void SetPictureFileSource(std::function<QString(int32_t itemId)> source) { m_fileSource = std::move(source); }
    /// Gives an item's picture directly (already loaded).
    void SetPicture(int index, const CImageBitmap& picture);
    const CImageBitmap& Picture(int index) const { return m_pictures.at(static_cast<size_t>(index)).bitmap; }

    const std::vector<CellRef>& Selection() const noexcept { return m_selection; }
    /// Item numbers (column + columns x row + 1) of the selection, ascending, once each.
    std::vector<int> SelectedItemNumbers() const;
    void ClearSelection();
    /// Selects item n (from 1) alone and scrolls it into view; an n beyond
    /// the items does nothing.
    void SelectItem(int n);
    /// The selection frame colour (the month colour; grey in the trash).
    void SetSelectionColour(QColor colour);
    QColor SelectionColour() const noexcept { return m_selectionColour; }
    /// The frame colour of a month from the month colour table.
    void RefreshSelectionColour(int month);
    /// Applies a click at a cell with the given keys (what a left press does).
    void UpdateSelection(const CellRef& clicked, bool shift, bool ctrl);

    void StartAutoScroll();
    void StopAutoScroll();
    bool AutoScrolling() const noexcept { return m_autoScroll.isActive(); }
    /// One auto-scroll step for a pointer at y (client coordinates).
    void AutoScrollStep(int pointerY);

signals:
    /// A double-click on a cell: the selection and the cell.
    void ItemDoubleClicked(const std::vector<CellRef>& selection, const CellRef& cell);
    /// A single click on a cell (after the selection was updated).
    void ItemClicked(const CellRef& cell);

protected:
    void DrawCell(QPainter& painter, int column, int row) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct ItemPicture {
        CImageBitmap bitmap;
        QImage scaled;   ///< the picture at the cell size, made once
        bool sourced = false;
    };
    bool IsSelected(int column, int row) const;
    int IndexOf(int column, int row) const { return column + Columns() * row; }

    std::vector<int32_t> m_items;
    std::vector<ItemPicture> m_pictures;
    std::vector<CellRef> m_selection;
    CellRef m_anchor;
    bool m_shift = false;
    bool m_ctrl = false;
    QColor m_selectionColour{255, 204, 0};
    QTimer m_autoScroll;
    int m_pointerY = 0;
    std::function<QString(int32_t)> m_fileSource;
};
