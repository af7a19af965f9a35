/*
 * Builds and drives the closet window: a strip of nine category tabs, a scrolling grid of item
 * thumbnails, and Close and Trash buttons, with pictures taken from the library or plain grey
 * pictures when the library is absent or a load throws. User actions (tab clicks, double-clicks,
 * Trash, Close and the context menu) go to the closet controller found among the attached
 * subjects. The controller answers through OnSelectCategory, OnFillItems, OnMonthRefresh and the
 * show and hide messages, which update the tabs, the grid and the look. m_programmatic marks tab
 * selections the window makes itself, and m_askedFrom remembers the category current during a
 * user's tab click. LoadLook and paintEvent turn m_category and the month into the header, colours
 * and background.
 */
#include "CFNKClosetDlg.h"
#include "ObserverSubjects.h"
#include "PixelFrame.h"

#include "CFNKClosetTable.h"
#include "CFNKSoundPlayer.h"
#include "CImageBitmap.h"
#include "CImageButton.h"
#include "CImageTab.h"
#include "CResourceLibrary.h"
#include "CalendarSheet.h"
#include "PictureIds.h"
#include "UserPrompter.h"
#include "WindowPictures.h"

#include "LibraryErrors.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemStore.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKDiaryController.h"
#include "logic/ProgramClock.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <set>

namespace fnk::ui {

namespace {

using namespace fnk::pictures;

// Names indexed by tab number 0 to 8; they label the tabs and are drawn in the header when its
// picture is missing, so the array must keep nine entries in tab order with the trash at index
// kTrash (8).
const char* const kCategoryNames[] = {"トップス", "ボトムス", "アウター", "和服", "くつ", "小物", "バッグ", "その他",
                                      "ゴミ箱"};

// Shows the wait cursor for the life of the object; restoring in the destructor keeps the override
// cursor balanced even when a controller call throws, and deleting copies stops one override being
// restored twice.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// A picture of the library, or a plain one of the size when the library
/// lacks it (the window still works; start-up reports a damaged library).
CImageBitmap Picture(int id, int width, int height)
{
    CImageBitmap bitmap;
    try {
        if (CResourceLibrary::Exists()) {
            bitmap.LoadFromResource(id);
            return bitmap;
        }
    } catch (const ResourceError&) {
    }
    // Reached when the library is absent or the load threw ResourceError; the plain picture gets
    // the requested size so tabs and buttons built from it keep their dimensions.
    bitmap.SetSize(width, height);
    bitmap.Image().fill(QColor(220, 220, 220));
    return bitmap;
}

/// Item numbers (column + 5 x row + 1) of cells, ascending, each once.
std::vector<int> ItemNumbers(const std::vector<CellRef>& cells, int columns)
{
    // The set drops duplicate cells and sorts; with 5 columns the cells (1,0), (0,2), (1,0) give
    // the numbers 2 and 11.
    std::set<int> numbers;
    for (const CellRef& cell : cells)
        numbers.insert(cell.column + columns * cell.row + 1);
    return {numbers.begin(), numbers.end()};
}

} // namespace

CFNKClosetDlg::CFNKClosetDlg(QWidget* parent) : CShapedWindow(parent, QStringLiteral("Vantrelle 2002 クローゼット"))
{
    setObjectName(QStringLiteral("closet"));
    // The month is read first so the initial selection colour and the selected tab pictures match
    // it.
    const int month = Month();
    m_colour = MonthColour(month);

    // The grid covers 5,66 to 483,551 with five 96 x 122 cells per row; SetItems later sets the
    // row count from the number of items.
    m_grid = new CFNKClosetTable(this);
    m_grid->Create(QRect(QPoint(5, 66), QPoint(483, 551)), 16);
    m_grid->SetGrid(5, 1, QSize(96, 122), true);
    // Each thumbnail path is asked of the item store only when its cell is first drawn, so cells
    // never shown read no file.
    m_grid->SetPictureFileSource(
        [](int32_t itemId) { return QString::fromStdString(CFNKItemStore().ThumbnailPath(itemId)); });
    m_grid->SetSelectionColour(m_colour);
    m_grid->show();
    connect(m_grid, &CFNKClosetTable::ItemDoubleClicked, this, &CFNKClosetDlg::OnItemDoubleClicked);

    m_tabs = new CImageTab(this);
    m_tabs->move(0, 0);
    // Per the picture ids, each tab gets its month-dependent selected picture, normal, hover
    // twice, disabled and shape pictures; only the selected one depends on the month, which is why
    // OnMonthRefresh replaces just that one.
    for (int i = 0; i < 9; ++i) {
        const int width = ClosetTabWidth(i);
        m_tabs->AddTab(width, kClosetTabHeight, Picture(ClosetTabSelected(i, month), width, kClosetTabHeight),
                       Picture(ClosetTabNormal(i), width, kClosetTabHeight),
                       Picture(ClosetTabHover(i), width, kClosetTabHeight),
                       Picture(ClosetTabHover(i), width, kClosetTabHeight),
                       Picture(ClosetTabDisabled(i), width, kClosetTabHeight),
                       Picture(ClosetTabShape(i), width, kClosetTabHeight), QString::fromUtf8(kCategoryNames[i]));
    }
    m_tabs->SetChangeHandler([this](int tab) { return OnTabChange(tab); });

    m_closeButton = new CImageButton(this, QStringLiteral("Close"));
    m_closeButton->SetPictures(Picture(kCloseButtonNormal, kClosetButtonWidth, kClosetButtonHeight),
                               Picture(kCloseButtonHover, kClosetButtonWidth, kClosetButtonHeight),
                               Picture(kCloseButtonPressed, kClosetButtonWidth, kClosetButtonHeight),
                               Picture(kCloseButtonDisabled, kClosetButtonWidth, kClosetButtonHeight),
                               Picture(kCloseButtonShape, kClosetButtonWidth, kClosetButtonHeight));
    m_closeButton->move(489, 21);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    connect(m_closeButton, &QAbstractButton::clicked, this, &CFNKClosetDlg::PressClose);

    // The trash button gets its pictures in OnMonthRefresh at the end of the constructor, since
    // two of them depend on the month.
    m_trashButton = new CImageButton(this, QStringLiteral("Trash"));
    m_trashButton->move(396, 21);
    m_trashButton->setFocusPolicy(Qt::NoFocus);
    connect(m_trashButton, &QAbstractButton::clicked, this, &CFNKClosetDlg::PressTrash);

    // The tabs must exist before this because BaseRegion reads their outline. The base shifted by
    // (1,1), united with the base and xored with it, leaves only the one-pixel strip the shift
    // uncovers on the right and bottom; clipping it to start at 3,3 drops the part along the
    // top-left edges.
    SetShape(BaseRegion().united([this] {
        const QRegion base = BaseRegion();
        QRegion shadow = base.translated(1, 1);
        shadow = base.united(shadow).xored(base);
        return shadow.intersected(QRect(QPoint(3, 3), QPoint(kWidth, kBottom)));
    }()));
    SetDragStrip(QRect(QPoint(1, 19), QPoint(kClosetHeaderWidth - 2, kClosetHeaderHeight + 17)));
    // Saves the position on moves when settings exist; without settings the position is simply not
    // kept.
    SetPositionSaver([](QPoint p) {
        if (CFNKSettings* settings = CFNKSettings::Find())
            settings->WriteClosetPosition(p.x(), p.y());
    });
    // Must run after both buttons and the grid exist: it sets the trash pictures and, through
    // LoadLook, the header and colours.
    OnMonthRefresh();
    int x = 0, y = 0;
    if (const CFNKSettings* settings = CFNKSettings::Find(); settings && settings->ReadClosetPosition(x, y))
        MoveToSavedPosition(QPoint(x, y));
}

CFNKClosetDlg::~CFNKClosetDlg() = default;

QRegion CFNKClosetDlg::BaseRegion() const
{
    // The tab outlines plus the page rectangle from (0, 18) to (581, 555); it gives the shape, the
    // background clip and the source of the shadow.
    return m_tabs->Outline().united(QRect(QPoint(0, kTabHeight), QPoint(kWidth - 1, kBottom - 1)));
}

int CFNKClosetDlg::Month() const
{
    // The calendar's displayed month when its messenger exists, otherwise today's month from the
    // program clock.
    if (CFNKCalenderMessanger* messanger = CFNKCalenderMessanger::Find())
        return messanger->Display().Month();
    return ProgramClock::CurrentToday().month;
}

CFNKClosetController& CFNKClosetDlg::Controller() const
{
    // Throws null_exception rather than returning null when no closet controller is attached;
    // callers wrap it in try blocks.
    if (auto* controller = FindSubject<CFNKClosetController>(*this))
        return *controller;
    throw null_exception();
}

void CFNKClosetDlg::DetachFromOtherControllers()
{
    // Drops any diary controller subject; the diary window does the reverse for closet
    // controllers.
    DetachFromSubjects<CFNKDiaryController>(*this);
}

void CFNKClosetDlg::Dispatch(int code, void* data)
{
    // Each message first detaches diary controllers, then goes to the base dispatch.
    DetachFromOtherControllers();
    CFNKCollectionObserver::Dispatch(code, data);
}

// ---- the controller's messages -----------------------------------------------

void CFNKClosetDlg::OnMonthRefresh()
{
    const int month = Month();
    // Only the selected look of each tab depends on the month, so only that picture is replaced.
    for (int i = 0; i < 9; ++i)
        m_tabs->SetSelectedLook(i, Picture(ClosetTabSelected(i, month), ClosetTabWidth(i), kClosetTabHeight));
    m_trashButton->SetPictures(Picture(TrashButtonNormal(month), kClosetButtonWidth, kClosetButtonHeight),
                               Picture(kTrashButtonHover, kClosetButtonWidth, kClosetButtonHeight),
                               Picture(TrashButtonPressed(month), kClosetButtonWidth, kClosetButtonHeight),
                               Picture(kTrashButtonDisabled, kClosetButtonWidth, kClosetButtonHeight),
                               Picture(kTrashButtonShape, kClosetButtonWidth, kClosetButtonHeight));
    LoadLook();
}

void CFNKClosetDlg::OnSelectCategory(int category)
{
    // The flag makes OnTabChange accept this selection instead of forwarding it to the controller
    // again; clearing it right after lets later user clicks be forwarded.
    m_programmatic = true;
    m_tabs->Select(category);
    m_programmatic = false;
    // m_askedFrom is at least 0 only during OnTabChange's SelectCategory call, so the tab sound
    // plays only when the controller answers a user's click with a different category; selections
    // it makes on its own are silent.
    if (m_askedFrom >= 0 && category != m_askedFrom)
        CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kTab));
    // Set before LoadLook, which reads m_category to choose the header and colour.
    m_category = category;
    LoadLook();
    repaint();
}

void CFNKClosetDlg::OnFillItems(const std::vector<CFNKItem*>& items)
{
    std::vector<int32_t> ids;
    ids.reserve(items.size());
    // A null item becomes id 0 so grid positions keep matching item positions.
    for (CFNKItem* item : items)
        ids.push_back(item ? item->GetItemID() : 0);
    m_grid->SetItems(ids);
    // The trash category hides its own Trash button.
    m_trashButton->setVisible(m_category != kTrash);
}

void CFNKClosetDlg::OnShowWindow()
{
    show();
    raise();
}

void CFNKClosetDlg::OnHideWindow()
{
    hide();
}

void CFNKClosetDlg::LoadLook()
{
    const int month = Month();
    // In the trash the buttons take the trash colour, while the grid keeps the selection colour it
    // last had.
    if (m_category == kTrash) {
        m_header = LibraryPicture(ClosetHeader(kTrash, month));
        m_colour = TrashColour();
    } else {
        m_header = LibraryPicture(ClosetHeader(m_category, month));
        m_colour = MonthColour(month);
        m_grid->SetSelectionColour(m_colour);
    }
    m_closeButton->SetEntryBackground(2, m_colour);
    m_trashButton->SetEntryBackground(2, m_colour);
    update();
}

// ---- the user's actions --------------------------------------------------------

bool CFNKClosetDlg::OnTabChange(int tab)
{
    // Returns true for selections made by OnSelectCategory so the strip switches; a user's click
    // returns false, leaving the switch to the controller's answer.
    if (m_programmatic)
        return true;
    // Recorded before the call so OnSelectCategory, if it runs during it, can compare categories
    // for the sound; reset to -1 afterwards whether or not the call threw.
    m_askedFrom = m_category;
    // The selection is cleared before the grid is refilled with another category's items.
    m_grid->ClearSelection();
    WaitCursor wait;
    try {
        Controller().SelectCategory(tab);
    } catch (const std::exception&) {
        UserPrompter::Current().ShowMessage(this, kMsgReadFailed, MessageForm::Error);
    }
    m_askedFrom = -1;
    return false;
}

void CFNKClosetDlg::OnItemDoubleClicked(const std::vector<CellRef>& selection, const CellRef& cell)
{
    WaitCursor wait;
    try {
        // In the trash a double-click restores every selected item, with the sound only when some
        // are selected; in other categories it puts on only the clicked item.
        if (m_category == kTrash) {
            const std::vector<int> numbers = ItemNumbers(selection, m_grid->Columns());
            if (!numbers.empty())
                CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kTrashOut));
            Controller().RestoreFromTrash(numbers);
        } else {
            // Column 2 of row 3 in a 5-column grid gives item number 2 + 15 + 1 = 18.
            Controller().PutOn(cell.column + m_grid->Columns() * cell.row + 1);
        }
    } catch (const std::exception&) {
        UserPrompter::Current().ShowMessage(this, kMsgReadFailed, MessageForm::Error);
    }
}

void CFNKClosetDlg::PressTrash()
{
    // The sound needs a non-empty selection, but MoveToTrash is called even with an empty list.
    const std::vector<int> numbers = ItemNumbers(m_grid->Selection(), m_grid->Columns());
    if (!numbers.empty())
        CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kTrashIn));
    WaitCursor wait;
    try {
        Controller().MoveToTrash(numbers);
    } catch (const std::exception&) {
        UserPrompter::Current().ShowMessage(this, kMsgReadFailed, MessageForm::Error);
    }
    // Cleared whether or not the move succeeded.
    m_grid->ClearSelection();
}

void CFNKClosetDlg::PressClose()
{
    try {
        // If no controller is attached or Close throws, the window just hides so the Close button
        // still works.
        Controller().Close();
    } catch (const std::exception&) {
        hide();
    }
}

// ---- look ------------------------------------------------------------------------

void CFNKClosetDlg::paintEvent(QPaintEvent*)
{
    CheckMoved();
    // Reapplied on each paint as well as in OnFillItems, so the button follows m_category after
    // LoadLook's update.
    m_trashButton->setVisible(m_category != kTrash);
    QPainter p(this);
    const QRegion base = BaseRegion();
    // The pattern is tiled only inside the base region; without the picture a flat colour fills
    // it, grey in the trash and the month colour lightened elsewhere.
    p.setClipRegion(base);
    const QImage& pattern = LibraryPicture(m_category == kTrash ? kTrashBackground : MonthPattern(Month()));
    if (pattern.isNull())
        p.fillRect(rect(), m_category == kTrash ? QColor(200, 200, 200) : m_colour.lighter(150));
    else
        p.drawTiledPixmap(rect(), QPixmap::fromImage(pattern));
    // The shape minus the base is the shadow strip, painted black.
    p.setClipRegion(Shape().subtracted(base));
    p.fillRect(rect(), Qt::black);
    p.setClipping(false);
    DrawPixelFrame(p, QRect(QPoint(0, kTabHeight), QPoint(kWidth - 1, kBottom - 1)), Qt::black);
    // The header picture sits at y 16; without it a bar in the sheet colour shows the category
    // name in white.
    if (!m_header.isNull()) {
        p.drawImage(0, 16, m_header);
    } else {
        p.fillRect(QRect(1, 19, kWidth - 2, kClosetHeaderHeight - 2), m_colour);
        p.setPen(Qt::white);
        p.drawText(QRect(12, 19, 300, kClosetHeaderHeight - 2), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::fromUtf8(kCategoryNames[m_category]));
    }
}

void CFNKClosetDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu deletes itself on close; its one action closes the window through PressClose.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* close = menu->addAction(QStringLiteral("ウィンドウを閉じる"));
    close->setData(kMenuClose);
    connect(close, &QAction::triggered, this, &CFNKClosetDlg::PressClose);
    menu->popup(event->globalPos());
}

} // namespace fnk::ui
