#pragma once
// The diary's day grid: a CScrollTable of 7 columns by 6 rows of 71 x 81
// cells without a scroll bar. A kept day shows its Fennock's thumbnail and,
// in its top-left corner, the button of its pop-up animation; an empty day
// before today shows the past-day picture; every cell carries its day
// number from the month page picture. Clicks are reported with DayClicked;
// the animation runs on a 50 ms timer and ends in the speech balloon.
//
// How the diary window sets it up:
//   grid->Create(QRect(QPoint(5, 64), QPoint(500, 548)), 0);
//   grid->SetGrid(7, 6, QSize(71, 81), false);

#include "CScrollTable.h"
#include "DiaryAnimation.h"

#include <QImage>
#include <QTimer>

#include <array>
#include <vector>

class CFNKCharacter;
class CFNKDiaryMessageDlg;

class CFNKDiaryTable : public CScrollTable {
    Q_OBJECT

public:
    static constexpr int kColumns = 7, kRows = 6, kCells = kColumns * kRows;
    static constexpr int kCellWidth = 71, kCellHeight = 81;
    static constexpr int kButtonSize = 20;

    explicit CFNKDiaryTable(QWidget* parent = nullptr);
    ~CFNKDiaryTable() override;

    /// Drops every cell's pictures and kept day; the cells of days of the
    /// month before today get the past-day picture. In the primary edition
    /// the last row from its second cell on is part of the page: those
    /// cells show the page picture whole and hold no day.
    void ClearMonth(int year, int month, int today, bool primaryEdition);
    /// A kept day: its thumbnail (picture A) and animation frames
    /// (picture B) are read from the diary's day file. Damaged pictures
    /// leave the cell without them.
    void SetDay(int cellIndex, CFNKCharacter& character, int date);
    /// The month page picture the day numbers are copied from.
    void SetPage(const QImage& page) { m_page = page; update(); }

    struct Cell {
        QImage thumbnail;
        QImage firstFrame, secondFrame;
        int keptDay = 0;     ///< the kept Fennock's day of the month, 0 when empty
        int dayOfMonth = 0;  ///< the cell's day of the month, 0 outside it
        bool past = false;   ///< shows the past-day picture
        std::string message; ///< the kept Fennock's message (CP932)
    };
    const Cell& CellAt(int index) const { return m_cells[static_cast<size_t>(index)]; }
    /// Whether a cell shows the page picture whole (primary edition, last
    /// row, second column on) instead of a day.
    bool IsPageCell(int index) const;
    /// A cell's rectangle by index (column + 7 x row); the grid never scrolls.
    static QRect CellRect(int index);
    using CScrollTable::CellRect;

    /// The animation: one tick of its timer (the timer calls it too).
    void TickAnimation();
    const fnk::ui::DiaryAnimation& Animation() const { return m_animation; }
    CFNKDiaryMessageDlg* Balloon() const { return m_balloon; }
    /// Counters drawn for the animated cell since the animation started.
    const std::vector<int>& DrawnCounters() const { return m_drawn; }

signals:
    /// A click on a cell: a kept day (keptDay, 0) or an empty past day (0, day).
    void DayClicked(int keptDay, int dayOfMonth);
    void AnimationStarted();

protected:
    void DrawCell(QPainter& painter, int column, int row) override;
    int VerticalLineEnd(int i) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void StopAnimation();
    void OnBalloonClosed();
    /// The cell index under a point of the grid, -1 outside every cell.
    int CellIndexAt(QPoint pos, QPoint* inCell = nullptr) const;

    std::array<Cell, kCells> m_cells;
    QImage m_page;
    QImage m_pastPicture;
    bool m_primary = false;
    fnk::ui::DiaryAnimation m_animation;
    QTimer m_timer;
    CFNKDiaryMessageDlg* m_balloon = nullptr;
    std::vector<int> m_drawn;
};
