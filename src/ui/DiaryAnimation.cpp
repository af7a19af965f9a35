/*
 * Drives the diary cell's pop-up: Start, Tick, BeginClosing and Stop move a counter, and CellLook
 * maps each counter value to what the cell draws.
 */
#include "DiaryAnimation.h"

namespace fnk::ui {

namespace {

// Rectangles as left, top, right, bottom (exclusive), as the cell draws them.
QRect Edges(int left, int top, int right, int bottom)
{
    // QRect's two-point form is inclusive, so one is taken off the exclusive right and bottom.
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace

void DiaryAnimation::Start(int cellIndex)
{
    m_active = true;
    m_opening = true;
    m_counter = 1;
    m_cell = cellIndex;
}

DiaryAnimation::Step DiaryAnimation::Tick()
{
    if (!m_active)
        return Step::Idle;
    // An opening steps through odd values 1 to 27 up to 29, which leaves the range and then
    // reports OpenBalloon on every tick until BeginClosing. A closing steps 8, 6, 4, 2 down to 0
    // and stops.
    if (m_counter >= 1 && m_counter <= 28) {
        m_counter += m_opening ? 2 : -2;
        return Step::Redraw;
    }
    if (m_opening)
        return Step::OpenBalloon;
    Stop();
    return Step::Finished;
}

void DiaryAnimation::BeginClosing()
{
    if (!m_active)
        return;
    m_opening = false;
    m_counter = 8;
}

void DiaryAnimation::Stop()
{
    m_active = false;
    m_opening = true;
    m_counter = 0;
}

DiaryAnimation::Look DiaryAnimation::CellLook(int h)
{
    Look look;
    // The background is white only while the second frame rises, at counters 15 to 19.
    look.fill = (h >= 15 && h <= 19) ? QColor(Qt::white) : QColor(0xAA, 0xAA, 0xAA);
    const QRect cell(0, 0, kCellWidth, kCellHeight);
    static const QRect narrowing[] = {Edges(8, 0, 62, 80), Edges(16, 0, 54, 80), Edges(24, 0, 46, 80),
                                      Edges(32, 0, 38, 80)};
    static const QRect rising[] = {Edges(0, 55, 70, 134), Edges(0, 44, 70, 124), Edges(0, 33, 70, 113),
                                   Edges(0, 22, 70, 102), Edges(0, 11, 70, 91)};
    if (h < 1) {
        look.picture = Look::Thumbnail;
        look.target = cell;
    } else if (h <= 4) {
        look.picture = Look::FirstFrame;
        look.target = narrowing[h - 1];
    } else if (h <= 8) {
        look.picture = Look::None;
        // Counters 5 to 8 use the narrowing rectangles in reverse: 5 takes the narrowest, 8 the
        // widest.
        look.white = narrowing[8 - h];
    } else if (h <= 14) {
        look.picture = Look::None;
        look.white = cell;
    } else if (h <= 19) {
        look.picture = Look::SecondFrame;
        look.target = rising[h - 15];
    } else {
        look.picture = Look::SecondFrame;
        look.target = cell;
    }
    return look;
}

} // namespace fnk::ui
