/*
 * Runs the calendar sheet window. It turns the exchanger's observer messages into what the sheet
 * shows and the questions it asks, and turns button, menu and mouse actions back into calls on the
 * exchanger, the diary and the closet. ShowPackage is the central path: it writes the character's
 * picture to a numbered temporary movie file and hands that file to the movie control. It then
 * sets the label, month and button states from the character's date, and falls back to
 * ShowFailureMovie when any step fails. m_fennockShown gates MESSAGE, SAVE, the closet, and the
 * overwrite and close questions.
 */
#include "CFNKCalendarDlg.h"
#include "ObserverSubjects.h"
#include "PixelFrame.h"

#include "AtomicFile.h"
#include "CFNKMovieControl.h"
#include "CImageBitmap.h"
#include "CImageButton.h"
#include "PictureIds.h"
#include "CResourceLibrary.h"
#include "CFNKSoundPlayer.h"
#include "CalendarSheet.h"
#include "TradeExport.h"
#include "UserPrompter.h"
#include "WindowPictures.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCatalogue.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKDiaryController.h"
#include "logic/ProgramClock.h"
#include "logic/WebPageOpener.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStringDecoder>
#include <QWindow>

#include <algorithm>
#include <exception>
#include <sstream>

namespace {

using fnk::ui::MessageForm;
using fnk::ui::UserPrompter;

// The movie control's rectangle in window coordinates; OnFigure tests clicks against the same
// rectangle.
constexpr QRect kMovieRect(1, 19, 186, 327);
// Built from two corner points, so both corners are inside: 186 wide and 352 high, reaching down
// past the movie to the button row.
constexpr QRect kWhiteArea(QPoint(1, 19), QPoint(186, 370));
// A left press inside this strip drags the window; presses anywhere else are kept for the figure.
constexpr QRect kDragStrip(QPoint(1, 1), QPoint(186, 17));
// Largest Manhattan distance between press and release that still counts as a click: press
// (50,100) and release (52,101) give 3 and open the closet, but release (55,100) gives 5 and does
// not.
constexpr int kPressedSlop = 4;

/// Shows the wait cursor for the life of the object.
class WaitCursor {
public:
    // The push and pop are paired in constructor and destructor, so every way out of the enclosing
    // scope, including a caught exception, pops the cursor. Copying is deleted so that one push is
    // never popped twice.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Text from the exchanger arrives as CP932 bytes; if this Qt build lacks that codec, the bytes are
// shown one character each as Latin-1 rather than dropped.
QString FromCp932(const std::string& bytes)
{
    QStringDecoder decoder("CP932");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

// Returns the prompter's answer code; callers compare it with 1 or 2 depending on the form they
// asked for.
int ShowMessage(QWidget* parent, int id, MessageForm form, const QString& appended = {})
{
    return UserPrompter::Current().ShowMessage(parent, id, form, appended);
}

// Searches categories in order from 0 up to, but not including, kTrash, and returns the first
// match. An id present in two categories resolves to the lower one, and an item kept only from
// kTrash onward is not found.
CFNKItem* ClosetItem(int32_t id)
{
    CFNKCollection& collection = CFNKCollection::Instance();
    for (int category = 0; category < CFNKItemCatalogue::kTrash; ++category)
        if (CFNKCategory* list = collection.GetCategory(category))
            if (CFNKItem* item = list->FindItem(id))
                return item;
    return nullptr;
}

} // namespace

namespace fnk::ui {

// An empty argument list lets FindDataRoots go by the environment; the paths built from it are
// passed to the other constructor.
CFNKCalendarDlg::CFNKCalendarDlg(QWidget* parent)
    : CFNKCalendarDlg(fnk::MakeDataPaths(fnk::FindDataRoots({})), parent)
{
}

CFNKCalendarDlg::CFNKCalendarDlg(const fnk::DataPaths& paths, QWidget* parent)
    : CShapedWindow(parent, QStringLiteral("Vantrelle 2002 カレンダー")), m_paths(paths)
{
    setObjectName(QStringLiteral("calendar"));
    SetShape(WindowRegion());
    SetDragStrip(kDragStrip);
    // The position is saved only while a settings object can be found; otherwise moves are not
    // remembered.
    SetPositionSaver([](QPoint p) {
        if (CFNKSettings* settings = CFNKSettings::Find())
            settings->WriteCalendarPosition(p.x(), p.y());
    });

    m_movieControl = new CFNKMovieControl(this);
    m_movieControl->setGeometry(kMovieRect);
    // The movie has no menu of its own because the calendar's menu covers it, and it loops so the
    // figure keeps moving.
    m_movieControl->SetMenu(false);
    m_movieControl->SetLoop(true);
    connect(m_movieControl, &CFNKMovieControl::FennockCommand, this, &CFNKCalendarDlg::OnFennockCommand);
    // The movie's own buttons keep their clicks; a click on the figure that
    // none of them took opens the closet.
    connect(m_movieControl, &CFNKMovieControl::Clicked, this, [this](const QPoint& pos) {
        // Clicked reports movie-local coordinates, but OnFigure works in window coordinates, so
        // the point is mapped first.
        const QPoint at = m_movieControl->mapTo(this, pos);
        if (m_fennockShown && OnFigure(at))
            OpenCloset();
    });

    // Every lettered button has the same size and takes no focus, so a click leaves keyboard focus
    // where it was. Each button's click calls the member passed in.
    auto makeButton = [this](const QString& name, QPoint at, void (CFNKCalendarDlg::*action)()) {
        auto* button = new CImageButton(this, name);
        button->setObjectName(name);
        button->move(at);
        button->resize(fnk::pictures::kCalendarButtonWidth, fnk::pictures::kCalendarButtonHeight);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, action);
        return button;
    };
    m_messageButton = makeButton(QStringLiteral("MESSAGE"), QPoint(6, 354), &CFNKCalendarDlg::PressMessage);
    m_diaryButton = makeButton(QStringLiteral("DIARY"), QPoint(66, 354), &CFNKCalendarDlg::PressDiary);
    m_saveButton = makeButton(QStringLiteral("SAVE"), QPoint(126, 354), &CFNKCalendarDlg::PressSave);
    // Built separately because its size differs and its click pops the menu up at the cursor
    // rather than calling a member.
    m_menuButton = new CImageButton(this, QStringLiteral("menu"));
    m_menuButton->setObjectName(QStringLiteral("menu"));
    m_menuButton->move(173, 4);
    m_menuButton->resize(fnk::pictures::kMenuButtonSize, fnk::pictures::kMenuButtonSize);
    m_menuButton->setFocusPolicy(Qt::NoFocus);
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] { PopUpMenu(QCursor::pos()); });
    // Nothing is shown yet, so these two start disabled; ShowPackage sets them again each time it
    // runs.
    m_messageButton->SetState(CImageButton::Disabled);
    m_saveButton->SetState(CImageButton::Disabled);

    // The month must be set before the first paint so that the colour and the month's pictures
    // exist.
    const ProgramDate today = ProgramClock::CurrentToday();
    SetMonth(today.month);
    SetLabel(today.year, today.month, today.day);
    RestorePosition();
}

CFNKCalendarDlg::~CFNKCalendarDlg()
{
    // Deletes the last package's movie file so it does not outlive the window.
    RemoveTemporaryMovie();
}

QRegion CFNKCalendarDlg::WindowRegion()
{
    // Worked example: base covers 0..187 by 0..372, and translating it by (1,1) gives 1..188 by
    // 1..373. Union XOR base leaves the column x=188 and the row y=373. The intersection trims
    // both to start at 3, so the shadow begins three pixels from the corners.
    const QRegion base(0, 0, kSheetWidth, kSheetHeight);
    QRegion shadow = base.translated(1, 1);
    shadow = base.united(shadow).xored(base);
    shadow = shadow.intersected(QRect(QPoint(3, 3), QPoint(188, 373)));
    return base.united(shadow);
}

QString CFNKCalendarDlg::MoviePath() const
{
    return m_movieControl->Movie();
}

// ---- the exchanger's messages -----------------------------------------------

void CFNKCalendarDlg::OnShowWindow()
{
    show();
    raise();
}

void CFNKCalendarDlg::OnHideWindow()
{
    hide();
}

void CFNKCalendarDlg::OnShowCharacter(CFNKCharacter* character)
{
    ShowPackage(character);
}

void CFNKCalendarDlg::OnDressingChanged(CFNKCharacter* character)
{
    // The sheet shows the dressing that SAVE and the trade file keep.
    ShowPackage(character);
}

void CFNKCalendarDlg::ShowPackage(CFNKCharacter* character)
{
    const ProgramDate today = ProgramClock::CurrentToday();
    CFNKCalenderMessanger* messanger = CFNKCalenderMessanger::Find();
    if (character == nullptr) {
        ShowFailureMovie();
    } else {
        // The picture is built in memory first, so a throw from WritePicture happens before any
        // file is touched, and the catch turns any throw into a failed write.
        std::ostringstream bytes(std::ios::binary);
        bool written = false;
        const QString path =
            QDir(QString::fromStdString(m_paths.tempFolder)).filePath(fnk::ui::TemporaryMovieName(m_counter));
        try {
            character->WritePicture(bytes);
            QDir().mkpath(QString::fromStdString(m_paths.tempFolder));
            written = fnk::WriteFileAtomically(path.toStdString(), bytes.str());
        } catch (const std::exception&) {
            written = false;
        }
        // The counter moves only after a successful write, so the next package gets a new file
        // name and never overwrites the file that is still loaded.
        if (written)
            ++m_counter;
        // The new movie is loaded before the old file is removed, and the old one goes only once
        // the new one is accepted. A written file that the movie cannot load is deleted at once.
        if (!written || !m_movieControl->SetMovie(path)) {
            // A package whose movie cannot be drawn shows the failure movie.
            if (written)
                QFile::remove(path);
            ShowFailureMovie();
        } else {
            m_movieControl->SetLoop(true);
            m_movieControl->Play();
            RemoveTemporaryMovie();
            m_temporaryMovie = path;
            m_fennockShown = true;
            // A free package shows no date: the label uses a fixed year and kFreeLabelDay, while
            // the sheet and the exchanger's display take today's month.
            if (CFNKCalenderMessanger::IsFree(*character)) {
                m_dateShown = false;
                SetLabel(2002, today.month, fnk::ui::kFreeLabelDay);
                SetMonth(today.month);
                if (messanger)
                    messanger->Display().SetYearMonth(today.year, today.month);
            } else {
                // The date is packed as yyyymmdd: 20020415 gives year 20020415/10000 = 2002, month
                // 200204%100 = 4 and day 15.
                const int date = CFNKCalenderMessanger::DateOf(*character);
                m_dateShown = true;
                SetLabel(date / 10000, date / 100 % 100, date % 100);
                SetMonth(date / 100 % 100);
                if (messanger)
                    messanger->Display().SetYearMonth(date / 10000, date / 100 % 100);
            }
            if (messanger)
                messanger->Display().SetShown(m_fennockShown, m_dateShown);
        }
    }
    // MESSAGE and SAVE take clicks only while a Fennock is shown, and look it.
    for (CImageButton* button : {m_messageButton, m_saveButton})
        button->SetState(m_fennockShown ? CImageButton::Normal : CImageButton::Disabled);
    // The sound plays for every package, including one that ends in the failure movie.
    CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kPackageShown));
    update();
}

void CFNKCalendarDlg::ShowFailureMovie()
{
    // Removes the temporary movie first, because the movie control is switched away from it here
    // and nothing else would delete it.
    RemoveTemporaryMovie();
    m_movieControl->SetMovie(QString::fromStdString(m_paths.failureMovie));
    m_movieControl->SetLoop(true);
    const ProgramDate today = ProgramClock::CurrentToday();
    SetLabel(today.year, today.month, today.day);
    SetMonth(today.month);
    m_fennockShown = false;
    if (CFNKCalenderMessanger* messanger = CFNKCalenderMessanger::Find())
        messanger->Display().SetFennockShown(false);
}

void CFNKCalendarDlg::OnShowMessageText(const std::string& text)
{
    UserPrompter::Current().ShowText(this, FromCp932(text));
}

void CFNKCalendarDlg::OnCheckFilePath(std::string& path)
{
    // A missing path or a directory is reported back by emptying the string.
    if (!QFileInfo(QString::fromStdString(path)).isFile())
        path.clear();
}

void CFNKCalendarDlg::OnAskSaveDate(std::string& date)
{
    // The primary flag is false when no edition is found, and the target is 0 when no diary
    // controller is reachable.
    const bool primary = CFNKEdition::Find() && CFNKEdition::Find()->IsPrimary();
    const int target = Diary() ? Diary()->FreeTarget() : 0;
    const QString answer = fnk::ui::AskSaveDateRepeatedly(UserPrompter::Current(), this, primary, target);
    // The free target is cleared only when a date was given; an empty answer keeps it and passes
    // an empty date back.
    if (!answer.isEmpty() && Diary())
        Diary()->ClearFreeTarget();
    date = answer.toStdString();
}

void CFNKCalendarDlg::OnSaveDateOutside(const fnk::SavePeriod& period)
{
    ShowMessage(this, fnk::ui::kMsgSavePeriod, MessageForm::Information,
                fnk::ui::SavePeriodText(period.first, period.last));
}

void CFNKCalendarDlg::OnAskOverwrite(bool& overwrite)
{
    // With no Fennock shown the flag keeps the caller's value; otherwise only answer 1 sets it
    // true and any other answer sets it false.
    if (m_fennockShown)
        overwrite = ShowMessage(this, fnk::ui::kMsgAskOverwrite, MessageForm::Question) == 1;
}

void CFNKCalendarDlg::OnAskCloseUnsaved(bool& close)
{
    // With nothing shown the window closes without asking; otherwise only answer 2 of the second
    // question form allows closing.
    close = !m_fennockShown ||
            ShowMessage(this, fnk::ui::kMsgAskCloseUnsaved, MessageForm::SecondQuestion) == 2;
}

void CFNKCalendarDlg::OnAskShowFreePackage(bool& show)
{
    // With nothing shown, the free package is shown without asking; otherwise only answer 1 allows
    // it.
    show = !m_fennockShown || ShowMessage(this, fnk::ui::kMsgAskShowFree, MessageForm::Question) == 1;
}

void CFNKCalendarDlg::OnFreePackageWaiting()
{
    ShowMessage(this, fnk::ui::kMsgFreeWaiting, MessageForm::Information);
}

void CFNKCalendarDlg::OnSaveFailed()
{
    ShowMessage(this, fnk::ui::kMsgSaveFailed, MessageForm::Error);
}

void CFNKCalendarDlg::OnFreeLoadFailed()
{
    ShowMessage(this, fnk::ui::kMsgFreeLoadFailed, MessageForm::Error);
}

void CFNKCalendarDlg::OnDiarySaveFailed()
{
    ShowMessage(this, fnk::ui::kMsgSaveFailed, MessageForm::Error);
}

void CFNKCalendarDlg::OnFileTakenIn(const std::string& path)
{
    const QString file = QString::fromStdString(path);
    // Only a regular file is deleted; a missing path or a directory is left alone.
    if (QFileInfo(file).isFile())
        QFile::remove(file);
}

// ---- the user's actions -------------------------------------------------------

void CFNKCalendarDlg::PressMessage()
{
    // The disabled look alone does not stop a direct call, since this member is public, so the
    // flag is checked here too.
    if (!m_fennockShown)
        return;
    CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kCalendarMessage));
    WaitCursor wait;
    try {
        CFNKCalenderMessanger::Get().ShowMessage();
    } catch (const std::exception&) {
        ShowMessage(this, fnk::ui::kMsgReadFailed, MessageForm::Error);
    }
}

// DIARY has no Fennock check and works while the failure movie is shown.
void CFNKCalendarDlg::PressDiary()
{
    CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kCalendarDiary));
    WaitCursor wait;
    try {
        CFNKCalenderMessanger::Get().OpenDiary();
    } catch (const std::exception&) {
        ShowMessage(this, fnk::ui::kMsgReadFailed, MessageForm::Error);
    }
}

void CFNKCalendarDlg::PressSave()
{
    if (!m_fennockShown)
        return;
    CFNKSoundPlayer::Instance().Play(QString::fromLatin1(CFNKSoundPlayer::kCalendarSave));
    WaitCursor wait;
    try {
        CFNKCalenderMessanger::Get().SaveToDiary();
    } catch (const std::exception&) {
        ShowMessage(this, fnk::ui::kMsgSaveFailed, MessageForm::Error);
    }
}

// Each popup builds a fresh menu, so the enabled states reflect the moment it opens, and each
// action carries its id as data for RunMenuCommand.
QMenu* CFNKCalendarDlg::BuildMenu()
{
    auto* menu = new QMenu(this);
    auto add = [menu](int id, const QString& text, bool enabled) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        action->setEnabled(enabled);
        return action;
    };
    CFNKCalenderMessanger* messanger = CFNKCalenderMessanger::Find();
    const CFNKCharacter* current = messanger ? messanger->Current() : nullptr;
    bool mailable = false;
    // Mail is offered only for a dated package whose month lies in the edition's period.
    // date/100*100 zeroes the day, so 20020415 is checked as 20020400.
    if (m_fennockShown && current && !CFNKCalenderMessanger::IsFree(*current)) {
        const CFNKEdition* edition = CFNKEdition::Find();
        const int date = CFNKCalenderMessanger::DateOf(*current);
        mailable = edition && edition->IsMonthInPeriod(date / 100 * 100);
    }
    const bool canUndo = messanger && messanger->CanUndoDressing();
    add(kMenuCloset, QStringLiteral("着せ替え"), m_fennockShown && Closet() != nullptr);
    add(kMenuUndo, canUndo ? QStringLiteral("着せ替えを取り消す") : QStringLiteral("着せ替えを取り消せません"), canUndo);
    add(kMenuSendByMail, QStringLiteral("この Fennock をメールで送る"), mailable);
    menu->addSeparator();
    add(kMenuDivorovaruZar, QStringLiteral("DIVOROVARU ZAR"), Diary() != nullptr);
    add(kMenuInformation, QStringLiteral("INFORMATION"), m_opener != nullptr);
    add(kMenuHomePage, QStringLiteral("ホームページ"), m_opener != nullptr);
    add(kMenuHelp, QStringLiteral("ヘルプ"), m_opener != nullptr);
    menu->addSeparator();
    add(kMenuClose, QStringLiteral("ウィンドウを閉じる"), true);
    connect(menu, &QMenu::triggered, this, [this](QAction* action) { RunMenuCommand(action->data().toInt()); });
    return menu;
}

void CFNKCalendarDlg::PopUpMenu(const QPoint& globalPos)
{
    QMenu* menu = BuildMenu();
    // Deleting the menu on close frees the fresh menu that BuildMenu made for this popup.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void CFNKCalendarDlg::RunMenuCommand(int id)
{
    // One wait cursor and one catch cover every entry; any std::exception thrown here is reported
    // as a read failure.
    WaitCursor wait;
    try {
        switch (id) {
        case kMenuSendByMail: {
            QString why;
            const fnk::ui::TradeExportPaths paths{QString::fromStdString(m_paths.tradeFolder),
                                                  QString::fromStdString(m_paths.guideSource)};
            // A false return from the export is reported as a save failure; the reason it writes
            // is not shown.
            if (fnk::ui::ExportTradeFile(paths, &why))
                ShowMessage(this, fnk::ui::kMsgTradeWritten, MessageForm::Information);
            else
                ShowMessage(this, fnk::ui::kMsgSaveFailed, MessageForm::Error);
            break;
        }
        case kMenuUndo:
            CFNKCalenderMessanger::Get().UndoDressing();
            break;
        case kMenuDivorovaruZar:
            if (CFNKDiaryController* diary = Diary())
                diary->OpenDivorovaruZar();
            break;
        case kMenuInformation:
            OpenPage(CFNKEdition::Get().InformationPage());
            break;
        case kMenuHomePage:
            OpenPage(CFNKEdition::Get().PressPage());
            break;
        case kMenuHelp:
            OpenPage(CFNKEdition::Get().UsePage());
            break;
        case kMenuClose:
            CFNKCalenderMessanger::Get().Close();
            break;
        case kMenuCloset:
            OpenCloset();
            break;
        // Unknown ids do nothing.
        default:
            break;
        }
    } catch (const std::exception&) {
        ShowMessage(this, fnk::ui::kMsgReadFailed, MessageForm::Error);
    }
}

void CFNKCalendarDlg::OpenPage(const std::string& address)
{
    // Without an opener nothing happens; BuildMenu also greys these entries then.
    if (m_opener)
        m_opener->OpenWebPage(address);
}

void CFNKCalendarDlg::OpenCloset()
{
    CFNKClosetController* closet = Closet();
    // Both the menu entry and a click on the figure come through here, so the Fennock check covers
    // both.
    if (!m_fennockShown || !closet)
        return;
    closet->Show();
}

void CFNKCalendarDlg::ChooseTradeFile()
{
    const QString path = UserPrompter::Current().ChooseTradeFile(this);
    // An empty path means the chooser was cancelled.
    if (path.isEmpty())
        return;
    WaitCursor wait;
    try {
        CFNKCalenderMessanger::Get().OpenCharacterFile(path.toStdString());
    } catch (const std::exception&) {
        ShowMessage(this, fnk::ui::kMsgTradeOpenFailed, MessageForm::Error);
    }
}

void CFNKCalendarDlg::OnFennockCommand(const QString& arguments)
{
    // The movie's own buttons dress the Fennock: the six-digit number is a
    // closet item, the five-digit one says put on (not 0) or take off (0).
    const auto numbers = fnk::ui::FennockCommandNumbers(arguments);
    // Commands that FennockCommandNumbers cannot parse, and commands that arrive while no Fennock
    // is shown, are ignored.
    if (!numbers || !m_fennockShown)
        return;
    const auto [itemId, putOn] = *numbers;
    WaitCursor wait;
    try {
        CFNKCalenderMessanger& messanger = CFNKCalenderMessanger::Get();
        // A zero second number takes the item off by id. Any other value looks the item up in the
        // closet categories and selects it, and does nothing when the id is not found.
        if (putOn == 0) {
            messanger.SetItem(itemId);
        } else if (CFNKItem* item = ClosetItem(itemId)) {
            messanger.SelectItem(item);
        }
    } catch (const std::exception&) {
        ShowMessage(this, fnk::ui::kMsgReadFailed, MessageForm::Error);
    }
}

// ---- look -----------------------------------------------------------------------

void CFNKCalendarDlg::SetMonth(int month)
{
    // Out-of-range months fall back to 4, so 0 or 13 both give 4.
    const int wanted = month >= 1 && month <= 12 ? month : 4;
    // An invalid colour also counts as a change, so the constructor's first call loads the
    // pictures even though m_month already starts at 4.
    const bool changed = wanted != m_month || !m_colour.isValid();
    m_month = wanted;
    m_colour = fnk::ui::MonthColour(m_month);
    if (changed)
        LoadMonthPictures();
}

void CFNKCalendarDlg::LoadMonthPictures()
{
    using namespace fnk::pictures;
    // Without a resource library the buttons keep the pictures they have.
    if (!CResourceLibrary::Exists())
        return;
    try {
        const std::pair<CImageButton*, CalendarButton> buttons[] = {{m_messageButton, CalendarButton::Message},
                                                                    {m_diaryButton, CalendarButton::Diary},
                                                                    {m_saveButton, CalendarButton::Save},
                                                                    {m_menuButton, CalendarButton::Menu}};
        for (const auto& [button, which] : buttons) {
            // Each button gets four looks for the month plus a shape that does not depend on the
            // month.
            button->SetPictureIds(CalendarButtonPicture(which, ButtonLook::Normal, m_month),
                                  CalendarButtonPicture(which, ButtonLook::Hover, m_month),
                                  CalendarButtonPicture(which, ButtonLook::Pressed, m_month),
                                  CalendarButtonPicture(which, ButtonLook::Disabled, m_month), CalendarButtonShape(which));
        }
        // The menu button's pressed look is drawn through its mask over the month colour.
        CImageBitmap pressed, mask;
        pressed.LoadFromResource(CalendarButtonPicture(CalendarButton::Menu, ButtonLook::Pressed, m_month));
        mask.LoadFromResource(CalendarButtonPicture(CalendarButton::Menu, ButtonLook::Mask, m_month));
        m_menuButton->SetPictureWithMask(2, pressed, mask, m_colour);
    } catch (const ResourceError&) {
        // A library without these pictures leaves the buttons plain; the
        // program's start-up check reports a damaged library.
    }
}

void CFNKCalendarDlg::SetLabel(int year, int month, int day)
{
    // An empty rectangle means paintEvent draws no label.
    m_labelSource = fnk::ui::MonthLabelSource(year, month, day);
}

void CFNKCalendarDlg::paintEvent(QPaintEvent*)
{
    CheckMoved();
    QPainter p(this);
    const QRegion base(0, 0, kSheetWidth, kSheetHeight);
    // A missing month pattern falls back to a flat fill in the month colour.
    const QImage& pattern = fnk::ui::LibraryPicture(439 + m_month);
    if (pattern.isNull())
        p.fillRect(base.boundingRect(), m_colour);
    else
        p.drawTiledPixmap(base.boundingRect(), QPixmap::fromImage(pattern));
    // Clipping to the window region minus the sheet makes the black fill reach only the one-pixel
    // shadow.
    p.setClipRegion(WindowRegion().subtracted(base));
    p.fillRect(rect(), Qt::black);
    p.setClipping(false);
    fnk::ui::DrawPixelFrame(p, QRect(0, 0, kSheetWidth, kSheetHeight), Qt::black);
    p.fillRect(kWhiteArea, Qt::white);
    const QImage& header = fnk::ui::LibraryPicture(137 + m_month);
    if (!header.isNull())
        p.drawImage(136, 4, header);
    const QImage& labels = fnk::ui::LibraryPicture(469);
    // The label is drawn only when the label picture exists and a source cell is set.
    if (!labels.isNull() && !m_labelSource.isEmpty())
        p.drawImage(QPoint(3, 3), labels, m_labelSource);
}

// ---- mouse: dragging, the figure, the menu ------------------------------------

bool CFNKCalendarDlg::OnFigure(const QPoint& pos) const
{
    if (!kMovieRect.contains(pos))
        return false;
    // Renders the current frame at the movie's size and tests the pixel under the click.
    const QImage frame = m_movieControl->PaintFrame(kMovieRect.size());
    const QPoint at = pos - kMovieRect.topLeft();
    if (!frame.valid(at))
        return false;
    const QColor c = frame.pixelColor(at);
    // The figure is any pixel that is not fully transparent and not near-white. (255,255,255) is
    // the sheet and gives false; (250,250,200) gives true because its blue is 240 or less.
    return c.alpha() > 0 && !(c.red() > 240 && c.green() > 240 && c.blue() > 240);
}

void CFNKCalendarDlg::mousePressEvent(QMouseEvent* event)
{
    // The press position is kept for the slop test on release. Only a left press in the drag strip
    // goes to the base class, so no other press starts a drag.
    m_pressPos = event->position().toPoint();
    // The strip at the top drags the sheet; the rest of it is the figure's.
    m_baseDrag = event->button() == Qt::LeftButton && kDragStrip.contains(m_pressPos);
    if (m_baseDrag)
        CShapedWindow::mousePressEvent(event);
}

void CFNKCalendarDlg::mouseMoveEvent(QMouseEvent* event)
{
    // Moves reach the base class only while a drag it started is running.
    if (m_baseDrag)
        CShapedWindow::mouseMoveEvent(event);
}

void CFNKCalendarDlg::mouseReleaseEvent(QMouseEvent* event)
{
    // The release that ends a drag goes to the base class and opens nothing.
    if (m_baseDrag) {
        m_baseDrag = false;
        CShapedWindow::mouseReleaseEvent(event);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if ((pos - m_pressPos).manhattanLength() <= kPressedSlop && m_fennockShown && OnFigure(pos))
        OpenCloset();
}

void CFNKCalendarDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The right-click menu is the same one the menu button opens, placed at the event's position.
    PopUpMenu(event->globalPos());
}

void CFNKCalendarDlg::RestorePosition()
{
    const CFNKSettings* settings = CFNKSettings::Find();
    int x = 0, y = 0;
    // Without settings, or when nothing could be read, the window keeps its default place.
    if (settings && settings->ReadCalendarPosition(x, y))
        MoveToSavedPosition(QPoint(x, y));
}

CFNKDiaryController* CFNKCalendarDlg::Diary() const
{
    // A controller set explicitly takes precedence over the one found among the attached subjects.
    return m_diary ? m_diary : FindSubject<CFNKDiaryController>(*this);
}

CFNKClosetController* CFNKCalendarDlg::Closet() const
{
    return m_closet ? m_closet : FindSubject<CFNKClosetController>(*this);
}

void CFNKCalendarDlg::RemoveTemporaryMovie()
{
    if (!m_temporaryMovie.isEmpty())
        QFile::remove(m_temporaryMovie);
    // The path is cleared even when it was already empty, so a second call finds nothing to
    // remove.
    m_temporaryMovie.clear();
}

} // namespace fnk::ui
