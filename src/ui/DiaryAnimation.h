#pragma once
// The pop-up animation of a kept day in the diary grid, as a state machine
// the grid drives with its 50 ms timer. An opening steps the counter 1, 3,
// ..., 29; then the speech balloon opens; after it closes, the closing
// steps 8, 6, 4, 2 and the cell returns to its thumbnail. What the cell
// shows for a counter value is CellLook.

#include <QColor>
#include <QRect>

namespace fnk::ui {

class DiaryAnimation {
public:
    static constexpr int kTickMs = 50;
    static constexpr int kCellWidth = 71;
    static constexpr int kCellHeight = 81;

    enum class Step {
        Redraw,      ///< the counter moved: redraw the cell
        OpenBalloon, ///< the opening ended: stop the timer and show the balloon
        Finished,    ///< the closing ended: stop the timer, redraw the thumbnail
        Idle,        ///< no animation runs
    };

    /// Starts an opening at counter 1 (a running animation starts over).
    void Start(int cellIndex);
    /// One timer tick.
    Step Tick();
    /// After the balloon: a closing from counter 8.
    void BeginClosing();
    /// Ends the animation at once.
    void Stop();

    bool Active() const { return m_active; }
    bool Opening() const { return m_opening; }
    int Counter() const { return m_counter; }
    int Cell() const { return m_cell; }

    /// What the animated cell shows for a counter value (cell coordinates).
    struct Look {
        enum Picture { Thumbnail, FirstFrame, SecondFrame, None } picture = Thumbnail;
        QColor fill;   ///< the cell's background
        QRect target;  ///< where the picture is stretched (Thumbnail: the whole cell)
        QRect white;   ///< a white rectangle drawn over the fill, or empty
    };
    static Look CellLook(int counter);

private:
    bool m_active = false;
    bool m_opening = true;
    int m_counter = 0;
    int m_cell = -1;
};

} // namespace fnk::ui
