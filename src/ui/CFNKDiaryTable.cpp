/*
 * Holds the 42 day cells of the diary grid and draws them. ClearMonth resets every cell and places
 * the month's days with DiaryCellIndex. SetDay fills one cell from a character's pictures and
 * message. DrawCell, called per cell by CScrollTable, draws an animation look, a thumbnail or the
 * past-day picture, then the day-number corner. A press on a kept day's corner button starts
 * m_animation, driven by m_timer through TickAnimation. At OpenBalloon the timer pauses and the
 * balloon opens; the balloon's Closed signal resumes the animation through OnBalloonClosed.
 * StopAnimation cancels it on a new press and on ClearMonth.
 */
#include "CFNKDiaryTable.h"
#include "PixelFrame.h"

#include "CFNKDiaryMessageDlg.h"
#include "CFNKSoundPlayer.h"
#include "CImageBitmap.h"
#include "WindowPictures.h"

#include "ByteReader.h"
#include "collection/CFNKCharacter.h"
#include "logic/CalendarMath.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringDecoder>

#include <sstream>

namespace {

constexpr int kPastDayPicture = 471;
// Pictures larger than 8 MiB are rejected before they are parsed.
constexpr uint64_t kMaxPicture = 8u * 1024u * 1024u;

// Day pictures come from day files, and a day kept from a stranger's trade
// file carries the stranger's pictures: they are read with the checking BMP
// reader. A damaged one gives an empty picture.
QImage BmpImage(std::string_view bytes)
{
    if (bytes.size() > kMaxPicture)
        return {};
    CImageBitmap bitmap;
    if (!bitmap.LoadFromMemory({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}))
        return {};
    return bitmap.Image();
}

// Picture B holds two 32-bit byte counts and then the two frames.
bool SplitFrames(const std::string& bytes, QImage& first, QImage& second)
{
    if (bytes.size() < 8)
        return false;
    // The reader is limited to the first 8 bytes, the two counts.
    fnk::ByteReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), 8);
    // Going through uint32_t and widening to 64 bits keeps each count non-negative and the sum a +
    // b from wrapping, so the bounds check below holds for any header.
    const uint64_t a = static_cast<uint32_t>(reader.I32LE());
    const uint64_t b = static_cast<uint32_t>(reader.I32LE());
    // With 100 bytes in all, a = 40 and b = 52 pass (92 ≤ 92) while b = 53 fails; trailing bytes
    // beyond a + b are allowed.
    if (a + b > bytes.size() - 8)
        return false;
    first = BmpImage(std::string_view(bytes).substr(8, a));
    second = BmpImage(std::string_view(bytes).substr(8 + a, b));
    return !first.isNull() && !second.isNull();
}

// A picture at the size it is drawn, scaled here rather than by the
// painter: on a screen of device pixel ratio 2 the painter would scale it to
// twice the size in one step and pick other source pixels than at ratio 1,
// where a picture scaled once and then doubled stays pixel-exact.
QImage AtSize(const QImage& picture, QSize size)
{
    if (picture.isNull() || picture.size() == size)
        return picture;
    // FastTransformation picks the nearest source pixel, so no colours are blended.
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

QString FromCp932(const std::string& bytes)
{
    QStringDecoder decoder("CP932");
    // Without a CP932 decoder the bytes are shown as Latin-1, so some text still appears.
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

} // namespace

CFNKDiaryTable::CFNKDiaryTable(QWidget* parent) : CScrollTable(parent)
{
    SetGrid(kColumns, kRows, QSize(kCellWidth, kCellHeight), false);
    setMouseTracking(true);
    m_timer.setInterval(fnk::ui::DiaryAnimation::kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CFNKDiaryTable::TickAnimation);
    m_pastPicture = fnk::ui::LibraryPicture(kPastDayPicture);
    // The balloon is a child of the table; its Closed signal drives the closing half of the
    // animation.
    m_balloon = new CFNKDiaryMessageDlg(this);
    connect(m_balloon, &CFNKDiaryMessageDlg::Closed, this, &CFNKDiaryTable::OnBalloonClosed);
}

CFNKDiaryTable::~CFNKDiaryTable() = default;

QRect CFNKDiaryTable::CellRect(int index)
{
    // Index 9 gives column 2 and row 1, so the rectangle starts at (142, 81).
    return QRect(index % kColumns * kCellWidth, index / kColumns * kCellHeight, kCellWidth, kCellHeight);
}

bool CFNKDiaryTable::IsPageCell(int index) const
{
    // The last row is row 5, indices 35 to 41; in the primary edition 36 to 41 are page cells and
    // 35 stays a day.
    return m_primary && index / kColumns == kRows - 1 && index % kColumns >= 1;
}

void CFNKDiaryTable::ClearMonth(int year, int month, int today, bool primaryEdition)
{
    // The animation is stopped first so that no tick or balloon refers to a cell being reset.
    StopAnimation();
    m_primary = primaryEdition;
    for (Cell& cell : m_cells)
        cell = Cell{};
    const int days = fnk::DaysInMonth(year, month);
    for (int day = 1; day <= days; ++day) {
        const int index = fnk::DiaryCellIndex(year, month, day);
        // Days that fall off the grid or onto page cells get no cell.
        if (index < 0 || index >= kCells || IsPageCell(index))
            continue;
        Cell& cell = m_cells[static_cast<size_t>(index)];
        cell.dayOfMonth = day;
        // Today itself is not past; only earlier dates are.
        cell.past = fnk::MakeDate(year, month, day) < today;
    }
    update();
}

void CFNKDiaryTable::SetDay(int cellIndex, CFNKCharacter& character, int date)
{
    if (cellIndex < 0 || cellIndex >= kCells || IsPageCell(cellIndex))
        return;
    Cell& cell = m_cells[static_cast<size_t>(cellIndex)];
    // The date's last two decimal digits are taken as the day of the month for both fields.
    cell.keptDay = date % 100;
    cell.dayOfMonth = date % 100;
    cell.message = character.GetMessage();
    std::ostringstream a(std::ios::binary), b(std::ios::binary);
    if (character.CopyPictureA(a))
        cell.thumbnail = BmpImage(a.str());
    // If either copy or the split fails, both frames are emptied, and mousePressEvent then refuses
    // to animate the cell.
    if (!character.CopyPictureB(b) || !SplitFrames(b.str(), cell.firstFrame, cell.secondFrame)) {
        cell.firstFrame = QImage();
        cell.secondFrame = QImage();
    }
    update(CellRect(cellIndex));
}

int CFNKDiaryTable::VerticalLineEnd(int i) const
{
    // In the primary edition the last row belongs to the page from the
    // second column on: the lines inside that stretch stop above it, while
    // the line closing the first column's cell runs to the bottom.
    if (m_primary && i >= 2)
        return (kRows - 1) * kCellHeight;
    return CScrollTable::VerticalLineEnd(i);
}

void CFNKDiaryTable::DrawCell(QPainter& p, int column, int row)
{
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows)
        return;
    const int index = column + kColumns * row;
    // Drawing below uses cell-local coordinates from (0, 0).
    p.setClipRect(0, 0, kCellWidth, kCellHeight);
    // The source of a cell's day number in the page picture; the page's
    // own cells of the primary edition are copied whole from there.
    const QPoint source(column * kCellWidth + 5, row * kCellHeight + 48);
    if (IsPageCell(index)) {
        p.fillRect(0, 0, kCellWidth, kCellHeight, Qt::white);
        if (!m_page.isNull())
            p.drawImage(QPoint(0, 0), m_page, QRect(source, QSize(kCellWidth, kCellHeight)));
        return;
    }
    const Cell& cell = m_cells[static_cast<size_t>(index)];
    p.fillRect(0, 0, kCellWidth, kCellHeight, Qt::white);
    // The animated cell's counter is recorded in m_drawn. CellLook maps it to a fill colour, an
    // optional white area, which picture to show and the target rectangle.
    if (m_animation.Active() && m_animation.Cell() == index) {
        const int h = m_animation.Counter();
        m_drawn.push_back(h);
        const auto look = fnk::ui::DiaryAnimation::CellLook(h);
        p.fillRect(0, 0, kCellWidth, kCellHeight, look.fill);
        if (!look.white.isEmpty())
            p.fillRect(look.white, Qt::white);
        const QImage* picture = look.picture == look.Thumbnail     ? &cell.thumbnail
                                : look.picture == look.FirstFrame  ? &cell.firstFrame
                                : look.picture == look.SecondFrame ? &cell.secondFrame
                                                                   : nullptr;
        if (picture && !picture->isNull())
            p.drawImage(look.target.topLeft(), AtSize(*picture, look.target.size()));
    } else if (cell.keptDay != 0 && !cell.thumbnail.isNull()) {
        p.drawImage(QPoint(0, 0), AtSize(cell.thumbnail, QSize(kCellWidth, kCellHeight)));
    } else if (cell.keptDay == 0 && cell.past) {
        // The past-day picture goes at x 20, scaled to 30 x 80; without it a grey rectangle fills
        // the same 30 x 80 area.
        if (!m_pastPicture.isNull())
            p.drawImage(QPoint(20, 0), AtSize(m_pastPicture, QSize(30, 80)));
        else
            p.fillRect(QRect(QPoint(20, 0), QPoint(49, 79)), QColor(0xDD, 0xDD, 0xDD));
    }
    // The 20 x 20 corner is copied from the page picture; without a page, the day number is drawn
    // as text instead.
    if (!m_page.isNull()) {
        p.drawImage(QPoint(0, 0), m_page, QRect(source, QSize(kButtonSize, kButtonSize)));
    } else if (cell.dayOfMonth > 0) {
        p.setPen(Qt::black);
        p.drawText(QRect(0, 0, kButtonSize, kButtonSize), Qt::AlignCenter, QString::number(cell.dayOfMonth));
    }
}

int CFNKDiaryTable::CellIndexAt(QPoint pos, QPoint* inCell) const
{
    const std::optional<CellRef> hit = HitTest(pos.x(), pos.y());
    if (!hit || hit->column >= kColumns || hit->row >= kRows)
        return -1;
    if (inCell)
        *inCell = QPoint(hit->x, hit->y);
    return hit->column + kColumns * hit->row;
}

void CFNKDiaryTable::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QPoint inCell;
    const int index = CellIndexAt(event->position().toPoint(), &inCell);
    if (index < 0)
        return;
    // Any press on a cell cancels a running animation first.
    if (m_animation.Active())
        StopAnimation();
    const Cell& cell = m_cells[static_cast<size_t>(index)];
    const bool onButton = inCell.x() < kButtonSize && inCell.y() < kButtonSize;
    if (onButton && cell.keptDay != 0) {
        // A kept day without its animation pictures stays still.
        if (cell.firstFrame.isNull() || cell.secondFrame.isNull())
            return;
        m_drawn.clear();
        m_animation.Start(index);
        m_timer.start();
        CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kAnimationStart));
        update(CellRect(index));
        emit AnimationStarted();
        return;
    }
    // A press on the button of a day with no Fennock falls through to here. Future and empty cells
    // emit nothing.
    if (cell.keptDay != 0)
        emit DayClicked(cell.keptDay, 0);
    else if (cell.past)
        emit DayClicked(0, cell.dayOfMonth);
}

void CFNKDiaryTable::mouseMoveEvent(QMouseEvent* event)
{
    QPoint inCell;
    const int index = CellIndexAt(event->position().toPoint(), &inCell);
    // The pointing cursor appears exactly where a press would start an animation test: the corner
    // of a kept day.
    const bool onButton = index >= 0 && m_cells[static_cast<size_t>(index)].keptDay != 0 &&
                          inCell.x() < kButtonSize && inCell.y() < kButtonSize;
    setCursor(onButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CFNKDiaryTable::TickAnimation()
{
    // The cell is read before the tick, and that value is the one redrawn in every case below.
    const int cell = m_animation.Cell();
    switch (m_animation.Tick()) {
    case fnk::ui::DiaryAnimation::Step::Redraw:
        update(CellRect(cell));
        break;
    case fnk::ui::DiaryAnimation::Step::OpenBalloon: {
        // The timer pauses while the balloon is shown; OnBalloonClosed restarts it.
        m_timer.stop();
        const QRect r = CellRect(cell);
        // The tail tip at (22, 80) of the balloon lands on the cell's left edge, 21 pixels down,
        // just below the 20-pixel button.
        const QPoint at = mapToGlobal(r.topLeft()) - QPoint(22, 59);
        m_balloon->ShowMessage(FromCp932(m_cells[static_cast<size_t>(cell)].message), at);
        break;
    }
    case fnk::ui::DiaryAnimation::Step::Finished:
        m_timer.stop();
        update(CellRect(cell));
        break;
    case fnk::ui::DiaryAnimation::Step::Idle:
        m_timer.stop();
        break;
    }
}

void CFNKDiaryTable::OnBalloonClosed()
{
    // StopAnimation stops the animation before hiding the balloon. So the Closed signal from that
    // hide arrives while the animation is inactive and is ignored here; only a close during the
    // opening phase starts the closing phase.
    if (!m_animation.Active() || !m_animation.Opening())
        return;
    CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kAnimationEnd));
    m_animation.BeginClosing();
    update(CellRect(m_animation.Cell()));
    m_timer.start();
}

void CFNKDiaryTable::StopAnimation()
{
    // The cell is read before Stop so that it can still be redrawn afterwards.
    const int cell = m_animation.Cell();
    m_timer.stop();
    const bool wasActive = m_animation.Active();
    m_animation.Stop();
    if (m_balloon->isVisible())
        m_balloon->hide();
    // The cell is redrawn only if an animation was running, so it drops its animation look.
    if (wasActive && cell >= 0)
        update(CellRect(cell));
}
