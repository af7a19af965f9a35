/*
 * Builds and drives the diary window: twelve month tabs, a grid of day cells, a menu button, an
 * arrow button, a context menu and a modal congratulations popup. The window is a view of the
 * diary controller found among its subjects: tab clicks, day clicks and menu commands go to it.
 * The controller answers through OnSelectMonth, OnClearMonth, OnSetDay, OnAvailableMonths,
 * OnMonthCompleted and the show and hide messages. m_selectedMonth holds a month number from which
 * the tab (number mod 12) and the page picture follow, and the strip switches only when the
 * controller selects the month. Controller calls run under a wait cursor and report any
 * std::exception with a message.
 */
#include "CFNKDiaryDlg.h"
#include "ObserverSubjects.h"

#include "CFNKDiaryTable.h"
#include "CImageBitmap.h"
#include "CImageButton.h"
#include "CImageTab.h"
#include "CResourceLibrary.h"
#include "PictureIds.h"
#include "CFNKSoundPlayer.h"
#include "CalendarSheet.h"
#include "UserPrompter.h"
#include "WindowPictures.h"

#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalenderMessanger.h"
#include "LibraryErrors.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CalendarMath.h"
#include "logic/ProgramClock.h"
#include "logic/WebPageOpener.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace {

using fnk::ui::MessageForm;
using fnk::ui::UserPrompter;

constexpr int kCongratulationsPicture = 136;
constexpr int kCongratulationsSide = 300;
// Labels start at April, so a month number n shows as tab n mod 12: tab 0 is April and tab 11 is
// March.
const char* const kMonthTabNames[] = {"4月", "5月", "6月", "7月", "8月", "9月",
                                      "10月", "11月", "12月", "1月", "2月", "3月"};

using namespace fnk::pictures;

// A library picture, or a grey picture of the requested size when the library is absent or the
// load throws ResourceError.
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
    bitmap.SetSize(width, height);
    bitmap.Image().fill(QColor(220, 220, 220));
    return bitmap;
}

// Shows the wait cursor for the object's life; the destructor restores it even when a controller
// call throws.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

/// The congratulations window: picture 136 in a 300 x 300 shape with a
/// one-pixel shadow; a click anywhere closes it.
class CongratulationsWindow : public QWidget {
public:
    // Frameless, on top and application modal, so other windows get no input while it shows; it
    // deletes itself when closed.
    explicit CongratulationsWindow(QWidget* parent)
        : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setWindowTitle(QStringLiteral("おめでとう"));
        setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_TranslucentBackground);
        setWindowModality(Qt::ApplicationModal);
        // One pixel larger than the picture on each axis; the mask is the square united with
        // itself shifted by (1,1), and the black fill shows only in that shifted strip.
        setFixedSize(kCongratulationsSide + 1, kCongratulationsSide + 1);
        const QRegion base(0, 0, kCongratulationsSide, kCongratulationsSide);
        setMask(base.united(base.translated(1, 1)));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        const QImage& picture = fnk::ui::LibraryPicture(kCongratulationsPicture);
        const QRect inner(0, 0, kCongratulationsSide, kCongratulationsSide);
        if (!picture.isNull()) {
            p.drawImage(inner, picture);
        } else {
            p.fillRect(inner, QColor(255, 244, 214));
            p.setPen(Qt::black);
            p.drawText(inner, Qt::AlignCenter, QStringLiteral("おめでとう！\nこの月の Fennock が\nぜんぶそろいました"));
        }
    }
    // Any press closes it, and WA_DeleteOnClose then deletes it.
    void mousePressEvent(QMouseEvent*) override { close(); }
};

} // namespace

namespace fnk::ui {

CFNKDiaryDlg::CFNKDiaryDlg(QWidget* parent) : CShapedWindow(parent, QStringLiteral("Vantrelle 2002 ダイアリー"))
{
    using namespace fnk::pictures;
    setObjectName(QStringLiteral("diary"));
    m_tabs = new CImageTab(this);
    m_tabs->move(0, 0);
    for (int i = 0; i < 12; ++i) {
        const int width = DiaryTabWidth(i);
        m_tabs->AddTab(width, kTabHeight, Picture(DiaryTabSelected(i), width, kTabHeight),
                       Picture(DiaryTabNormal(i), width, kTabHeight), Picture(DiaryTabHover(i), width, kTabHeight),
                       Picture(DiaryTabHover(i), width, kTabHeight), Picture(DiaryTabDisabled(i), width, kTabHeight),
                       Picture(DiaryTabShape(i), width, kTabHeight), QString::fromUtf8(kMonthTabNames[i]));
        // Every tab starts enabled until OnAvailableMonths narrows them.
        m_enabled[static_cast<size_t>(i)] = true;
    }
    m_tabs->SetChangeHandler([this](int tab) {
        // Selections made through SelectTab pass; a user's click is forwarded to ClickTab.
        if (m_programmatic)
            return true;
        ClickTab(tab);
        return false; // the controller's month selection switches the strip
    });
    // Needs the tabs already added, because WindowRegion reads their outline.
    SetShape(WindowRegion());
    SetDragStrip(QRect(QPoint(1, 19), QPoint(kWidth - 2, 63)));
    SetPositionSaver([](QPoint p) {
        if (CFNKSettings* settings = CFNKSettings::Find())
            settings->WriteDiaryPosition(p.x(), p.y());
    });

    m_grid = new CFNKDiaryTable(this);
    // The cell area 5,64 to 501,549 (right and bottom edges excluded) with
    // no scroll bar: the last line of the last column and row stays hidden
    // like the line every other cell ends in.
    m_grid->Create(QRect(QPoint(5, 64), QPoint(500, 548)), 0);
    m_grid->SetGrid(CFNKDiaryTable::kColumns, CFNKDiaryTable::kRows,
                    QSize(CFNKDiaryTable::kCellWidth, CFNKDiaryTable::kCellHeight), false);
    connect(m_grid, &CFNKDiaryTable::DayClicked, this, &CFNKDiaryDlg::OnDayClicked);

    // The menu button's pictures follow today's month from the program clock, not the selected
    // page.
    const int month = ProgramClock::CurrentToday().month;
    m_menuButton = new CImageButton(this, QStringLiteral("menu"));
    m_menuButton->SetPictures(
        Picture(CalendarButtonPicture(CalendarButton::Menu, ButtonLook::Normal, month), kMenuButtonSize, kMenuButtonSize),
        Picture(CalendarButtonPicture(CalendarButton::Menu, ButtonLook::Hover, month), kMenuButtonSize, kMenuButtonSize),
        Picture(CalendarButtonPicture(CalendarButton::Menu, ButtonLook::Pressed, month), kMenuButtonSize, kMenuButtonSize),
        Picture(CalendarButtonPicture(CalendarButton::Menu, ButtonLook::Disabled, month), kMenuButtonSize, kMenuButtonSize),
        Picture(CalendarButtonShape(CalendarButton::Menu), kMenuButtonSize, kMenuButtonSize));
    m_menuButton->move(489, 21);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    // A new menu is built on each click and deleted when it closes.
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        QMenu* menu = BuildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(QCursor::pos());
    });
    m_arrowButton = new CImageButton(this, QStringLiteral("DIVOROVARU ZAR"));
    m_arrowButton->SetPictures(Picture(kArrowNormal, kArrowWidth, kArrowHeight),
                               Picture(kArrowHover, kArrowWidth, kArrowHeight),
                               Picture(kArrowPressed, kArrowWidth, kArrowHeight),
                               Picture(kArrowNormal, kArrowWidth, kArrowHeight),
                               Picture(kArrowShape, kArrowWidth, kArrowHeight));
    m_arrowButton->move(430, 21);
    m_arrowButton->setFocusPolicy(Qt::NoFocus);
    // Runs the same command as the menu's kMenuDivorovaruZar entry.
    connect(m_arrowButton, &QAbstractButton::clicked, this, [this] { RunMenuCommand(kMenuDivorovaruZar); });

    const ProgramDate today = ProgramClock::CurrentToday();
    const int number = fnk::MonthNumber(today.year, today.month);
    // The starting month number is clamped to 0 to 23; a number of 14 selects tab 2.
    m_selectedMonth = std::clamp(number, 0, 23);
    SelectTab(m_selectedMonth % 12);

    int px = 0, py = 0;
    if (const CFNKSettings* settings = CFNKSettings::Find(); settings && settings->ReadDiaryPosition(px, py))
        MoveToSavedPosition(QPoint(px, py));
}

CFNKDiaryDlg::~CFNKDiaryDlg() = default;

CFNKDiaryController& CFNKDiaryDlg::Controller() const
{
    // Throws null_exception rather than returning null when no diary controller is attached;
    // callers wrap it in try blocks.
    if (auto* controller = fnk::ui::FindSubject<CFNKDiaryController>(*this))
        return *controller;
    throw null_exception();
}

void CFNKDiaryDlg::DetachFromOtherControllers()
{
    // Drops any closet controller subject before each message, mirroring the closet window.
    fnk::ui::DetachFromSubjects<CFNKClosetController>(*this);
}

void CFNKDiaryDlg::Dispatch(int code, void* data)
{
    DetachFromOtherControllers();
    CFNKCollectionObserver::Dispatch(code, data);
}

QRegion CFNKDiaryDlg::WindowRegion() const
{
    // The page rectangle from y = kTabHeight plus the tab outlines moved to the strip's position;
    // the shadow is the one-pixel strip uncovered by a (1,1) shift, clipped to start at 3,3 and to
    // the window size.
    QRegion base(0, kTabHeight, kWidth, kPageHeight - 2);
    base += m_tabs->Outline().translated(m_tabs->pos());
    QRegion shadow = base.translated(1, 1);
    shadow = base.united(shadow).xored(base);
    shadow = shadow.intersected(QRect(QPoint(3, 3), QPoint(width(), height())));
    return base.united(shadow);
}

bool CFNKDiaryDlg::TabEnabled(int tab) const
{
    // Out-of-range tabs count as disabled.
    return tab >= 0 && tab < 12 && m_enabled[static_cast<size_t>(tab)];
}

void CFNKDiaryDlg::SelectTab(int tab)
{
    m_currentTab = tab;
    // Restoring the saved flag rather than clearing it keeps it set when OnSelectMonth has already
    // set it.
    const bool wasProgrammatic = m_programmatic;
    m_programmatic = true;
    m_tabs->Select(tab);
    m_programmatic = wasProgrammatic;
}

// ---- the controller's messages ------------------------------------------------

void CFNKDiaryDlg::OnSelectMonth(int monthNumber)
{
    m_selectedMonth = monthNumber;
    m_programmatic = true;
    // The double mod keeps negative numbers in range: -1 gives tab 11.
    SelectTab(((monthNumber % 12) + 12) % 12);
    m_programmatic = false;
    // Uses the same picture id as paintEvent, so the grid and the window draw the same month's
    // page.
    m_grid->SetPage(fnk::ui::LibraryPicture(474 + monthNumber));
    update();
}

void CFNKDiaryDlg::OnClearMonth()
{
    int year = 0, month = 0;
    fnk::MonthOfNumber(m_selectedMonth, year, month);
    // The primary flag is false when no edition exists.
    const bool primary = CFNKEdition::Find() && CFNKEdition::Find()->IsPrimary();
    m_grid->ClearMonth(year, month, ProgramClock::CurrentToday().Number(), primary);
}

void CFNKDiaryDlg::OnSetDay(const fnk::DiaryDay& day)
{
    // Days without a character are ignored.
    if (day.character)
        m_grid->SetDay(day.cellIndex, *day.character, day.date);
}

void CFNKDiaryDlg::OnAvailableMonths(const std::vector<int>& monthNumbers)
{
    // All tabs are disabled, then each listed month enables tab number mod 12, so two numbers
    // twelve apart enable the same tab; enabled tabs get state 0 and the rest state 4.
    m_enabled.fill(false);
    for (int number : monthNumbers)
        m_enabled[static_cast<size_t>(((number % 12) + 12) % 12)] = true;
    for (int i = 0; i < 12; ++i)
        m_tabs->SetTabState(i, m_enabled[static_cast<size_t>(i)] ? 0 : 4);
}

void CFNKDiaryDlg::OnShowWindow()
{
    show();
    raise();
}

void CFNKDiaryDlg::OnHideWindow()
{
    hide();
}

void CFNKDiaryDlg::OnMonthCompleted()
{
    CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kCongratulations));
    auto* window = new CongratulationsWindow(this);
    m_congratulations = window;
    // The destroyed connection resets m_congratulations when the popup closes and deletes itself.
    connect(window, &QObject::destroyed, this, [this] { m_congratulations = nullptr; });
    // The popup is centred on the diary only when the diary is visible; otherwise it keeps its
    // default position.
    if (const QWidget* top = isVisible() ? this : nullptr)
        window->move(top->geometry().center() - QPoint(kCongratulationsSide / 2, kCongratulationsSide / 2));
    window->show();
}

// ---- the user's actions ------------------------------------------------------------

bool CFNKDiaryDlg::ClickTab(int tab)
{
    // Out-of-range, current and disabled tabs return without asking the controller.
    if (tab < 0 || tab >= 12 || tab == m_currentTab || !TabEnabled(tab))
        return false;
    // Keeps the current 12-month span: with m_selectedMonth 14, a click on tab 3 asks for month
    // 15.
    const int wanted = tab + 12 * (m_selectedMonth / 12);
    WaitCursor wait;
    try {
        Controller().SelectMonth(wanted);
    } catch (const std::exception&) {
        UserPrompter::Current().ShowMessage(this, fnk::ui::kMsgReadFailed, MessageForm::Error);
        return false;
    }
    // Success means the controller's OnSelectMonth set m_selectedMonth to the wanted number during
    // the call; only then does the tab sound play.
    if (m_selectedMonth == wanted)
        CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kTab));
    return m_selectedMonth == wanted;
}

void CFNKDiaryDlg::OnDayClicked(int keptDay, int dayOfMonth)
{
    WaitCursor wait;
    try {
        // A nonzero keptDay goes to ShowKeptDay; otherwise a positive day of the month asks the
        // user, and answer 1 calls OpenDivorovaruZarFor with that date while any other answer
        // clears the free target.
        if (keptDay != 0) {
            Controller().ShowKeptDay(keptDay);
            return;
        }
        if (dayOfMonth <= 0)
            return;
        int year = 0, month = 0;
        fnk::MonthOfNumber(m_selectedMonth, year, month);
        if (UserPrompter::Current().ShowMessage(this, fnk::ui::kMsgAskDivorovaruZar, MessageForm::Question) == 1)
            Controller().OpenDivorovaruZarFor(year, month, dayOfMonth);
        else
            Controller().ClearFreeTarget();
    } catch (const std::exception&) {
        UserPrompter::Current().ShowMessage(this, fnk::ui::kMsgReadFailed, MessageForm::Error);
    }
}

QMenu* CFNKDiaryDlg::BuildMenu()
{
    auto* menu = new QMenu(this);
    auto add = [menu](int id, const QString& text, bool enabled) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        action->setEnabled(enabled);
    };
    // hasFree stays false when no messenger exists or the query throws, which disables the first
    // entry.
    bool hasFree = false;
    try {
        if (CFNKCalenderMessanger* messanger = CFNKCalenderMessanger::Find())
            hasFree = messanger->HasFreePackage();
    } catch (const std::exception&) {
        hasFree = false;
    }
    add(kMenuShowFree, QStringLiteral("Free Fennock を表示"), hasFree);
    add(kMenuTradeFile, QStringLiteral("メールで届いた Fennock を表示"), true);
    add(kMenuDivorovaruZar, QStringLiteral("DIVOROVARU ZAR"), true);
    menu->addSeparator();
    // The web entries are disabled when no page opener is set.
    add(kMenuHomePage, QStringLiteral("ホームページ"), m_opener != nullptr);
    add(kMenuHelp, QStringLiteral("ヘルプ"), m_opener != nullptr);
    add(kMenuInformation, QStringLiteral("INFORMATION"), m_opener != nullptr);
    menu->addSeparator();
    add(kMenuClose, QStringLiteral("ウィンドウを閉じる"), true);
    // Each action's data holds its command id, so one triggered connection routes every entry
    // through RunMenuCommand.
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { RunMenuCommand(action->data().toInt()); });
    return menu;
}

void CFNKDiaryDlg::RunMenuCommand(int id)
{
    WaitCursor wait;
    UserPrompter& prompter = UserPrompter::Current();
    try {
        switch (id) {
        case kMenuClose:
            Controller().Close();
            break;
        case kMenuDivorovaruZar:
            Controller().OpenDivorovaruZar();
            break;
        case kMenuShowFree:
            // The inner catches give specific messages; any other std::exception, including a
            // missing controller, reaches the outer catch and the read-failed message.
            try {
                CFNKCalenderMessanger::Get().OpenFreePackage();
            } catch (const std::exception&) {
                prompter.ShowMessage(this, fnk::ui::kMsgFreeLoadFailed, MessageForm::Error);
            }
            break;
        case kMenuTradeFile: {
            const QString path = prompter.ChooseTradeFile(this);
            // An empty path opens nothing.
            if (path.isEmpty())
                break;
            try {
                CFNKCalenderMessanger::Get().OpenCharacterFile(path.toStdString());
            } catch (const std::exception&) {
                prompter.ShowMessage(this, fnk::ui::kMsgTradeOpenFailed, MessageForm::Error);
            }
            break;
        }
        case kMenuHomePage:
            OpenPage(CFNKEdition::Get().PressPage());
            break;
        case kMenuHelp:
            OpenPage(CFNKEdition::Get().UsePage());
            break;
        case kMenuInformation:
            OpenPage(CFNKEdition::Get().InformationPage());
            break;
        default:
            break;
        }
    } catch (const std::exception&) {
        prompter.ShowMessage(this, fnk::ui::kMsgReadFailed, MessageForm::Error);
    }
}

void CFNKDiaryDlg::OpenPage(const std::string& address)
{
    // Without an opener the address is ignored.
    if (m_opener)
        m_opener->OpenWebPage(address);
}

// ---- look and mouse ------------------------------------------------------------------

void CFNKDiaryDlg::paintEvent(QPaintEvent*)
{
    CheckMoved();
    QPainter p(this);
    const QRegion base(0, kTabHeight, kWidth, kPageHeight - 2);
    // Only the shadow outside the page rectangle is painted black; the page picture or fallback
    // covers the rest.
    p.setClipRegion(WindowRegion().subtracted(base));
    p.fillRect(rect(), Qt::black);
    p.setClipping(false);
    const QImage& page = fnk::ui::LibraryPicture(474 + m_selectedMonth);
    int year = 0, month = 0;
    fnk::MonthOfNumber(m_selectedMonth, year, month);
    // Without the page picture: a month-coloured page, a white cell area at the grid's position,
    // and the year and month in bold 22-pixel white text.
    if (!page.isNull()) {
        p.drawImage(0, kTabHeight, page);
    } else {
        p.fillRect(base.boundingRect(), fnk::ui::MonthColour(month));
        p.fillRect(QRect(5, 64, 497, 486), Qt::white);
        p.setPen(Qt::white);
        QFont font = p.font();
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(12, 24, 300, 30), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1年 %2月").arg(year).arg(month));
    }
}

void CFNKDiaryDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The same menu as the menu button, opened at the click position.
    QMenu* menu = BuildMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

} // namespace fnk::ui
