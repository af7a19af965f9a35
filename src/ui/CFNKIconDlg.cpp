/*
 * Provides the desktop icon: a shaped window made from the icon picture's mask joined with a date
 * strip, placed at a position stored relative to the work area and saved back the same way when it
 * moves. A right-click builds a fresh menu each time, and every menu entry feeds its id to
 * RunCommand. Commands that open a modal dialog hide the icon until the dialog returns. Pictures,
 * web pages, quitting and message display come through the IconWindowServices callbacks.
 * Controller failure callbacks and failed exchanges are turned into queued messages by
 * ShowOnUiThread.
 */
#include "CFNKIconDlg.h"

#include "CFNKAboutDlg.h"
#include "CFNKIconSelectDlg.h"
#include "CFNKQuestionnaireDlg.h"
#include "UiFonts.h"
#include "IconPictures.h"
#include "PictureIds.h"
#include "CImageBitmap.h"

#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "data/RequestBodies.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKController.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <ctime>

namespace fnk::ui {

namespace {

constexpr int kMsgReadFailed = 61212;
constexpr int kMsgTradeOpenFailed = 61215;
constexpr int kMsgCompletionFailed = 61216;
constexpr int kMsgRegistrationFailed = 61218;
constexpr int kMsgDownloadFailed = 61219;
constexpr int kMsgFreeShowFailed = 61235;

/// The desktop colour behind an unselected label.
const QColor kDesktopColour(58, 110, 165);

// localtime_r fills a caller-owned tm instead of shared static storage. The label calls this on
// every paint, so a change of date shows at the next repaint.
std::tm LocalToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

namespace {

/// The top-left of the work area that stored positions count from.
QPoint WorkAreaOrigin()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // With no primary screen the origin is (0, 0), and stored positions are used as they are.
    return screen ? screen->availableGeometry().topLeft() : QPoint();
}

} // namespace

CFNKIconDlg::CFNKIconDlg(IconWindowServices services, QWidget* parent)
    : CShapedWindow(parent, QStringLiteral("Vantrelle 2002")), m_services(std::move(services))
{
    setObjectName(QStringLiteral("icon"));
    setAccessibleName(QStringLiteral("Vantrelle 2002"));
    setFont(DialogFont());
    resize(kWidth, kHeight);

    int icon = 0;
    int x = 0, y = 0;
    // Without settings, the icon stays 0 and the position comes from the fallback for the default
    // work area.
    if (auto* settings = CFNKSettings::Find()) {
        settings->ReadIconId(icon);
        settings->ReadIconPosition(x, y);
    } else {
        CFNKSettings::FallbackPosition(SettingsWindow::Icon, CFNKSettings::kDefaultWorkArea, x, y);
    }
    SetIcon(icon);
    // Stored positions are offsets from the work area: with the work area at (0, 30), a stored
    // (100, 200) places the window at (100, 230).
    MoveToSavedPosition(WorkAreaOrigin() + QPoint(x, y));
    // The saver subtracts the same origin so that positions round-trip. It looks up the settings
    // at save time rather than capturing them.
    SetPositionSaver([](QPoint topLeft) {
        if (auto* settings = CFNKSettings::Find()) {
            const QPoint p = topLeft - WorkAreaOrigin();
            settings->WriteIconPosition(p.x(), p.y());
        }
    });
    ApplyFrontDisplay();
}

CFNKIconDlg::~CFNKIconDlg()
{
    // m_menu is a QPointer, so a menu that has already been destroyed reads as null here.
    if (m_menu)
        delete m_menu;
    if (isVisible())
        CheckMoved();
}

void CFNKIconDlg::SetIcon(int iconId)
{
    // An id outside 0 to kIconCount - 1 falls back to icon 0; for example, an id equal to
    // kIconCount selects 0.
    m_iconId = iconId >= 0 && iconId < fnk::pictures::kIconCount ? iconId : 0;
    BuildShape();
}

void CFNKIconDlg::BuildShape()
{
    CImageBitmap picture;
    CImageBitmap mask;
    // Without a picture service both images stay empty, and the shape is only the label strip.
    if (m_services.picture) {
        picture.SetImage(m_services.picture(fnk::pictures::IconPicture(m_iconId)));
        mask.SetImage(m_services.picture(fnk::pictures::IconMask(m_iconId)));
    }
    m_picture = picture.Image();
    const QImage& bounds = !mask.IsEmpty() ? mask.Image() : m_picture;
    // The mask, or the picture if there is no mask, is centred horizontally: a 32-pixel-wide mask
    // gives (50 - 32) / 2 = 9.
    m_pictureOffset = bounds.isNull() ? 0 : (kWidth - bounds.width()) / 2;
    QRegion region;
    // A region made from the mask with white as the key colour is shifted by the offset. Failing
    // that, the whole picture rectangle is used, and with neither, the region stays empty.
    if (auto made = mask.MakeRegion(0xFFFFFF))
        region = made->translated(m_pictureOffset, 0);
    else if (!m_picture.isNull())
        region = QRegion(m_pictureOffset, 0, m_picture.width(), m_picture.height());
    // The label strip is always part of the shape, so the date stays visible and clickable with no
    // picture.
    m_shape = region.united(QRegion(kLabelRect));
    SetShape(m_shape);
    resize(kWidth, kHeight);
    update();
}

void CFNKIconDlg::ApplyFrontDisplay()
{
    int front = 1;
    if (auto* settings = CFNKSettings::Find())
        settings->ReadFrontDisplay(front);
    // The value 1 means top-most; it is also the default when there are no settings.
    if (front == 1) {
        SetBand(Band::TopMost);
        return;
    }
    // Out of the top-most band: to the bottom, then to the top of the normal band.
    SetBand(Band::Normal);
    lower();
    raise();
}

QMenu* CFNKIconDlg::BuildMenu()
{
    // The menu is parented to the icon and rebuilt on every right-click, so the check mark, the
    // sound text and the enabled state reflect the settings at that moment.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("iconMenu"));
    auto add = [&](int id, const QString& text) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        // The id is captured by value, so each action runs RunCommand with its own id; setData
        // keeps the same id on the action.
        connect(action, &QAction::triggered, this, [this, id] { RunCommand(id); });
        return action;
    };
    int front = 1;
    bool sound = false;
    auto* settings = CFNKSettings::Find();
    if (settings) {
        settings->ReadFrontDisplay(front);
        settings->ReadSound(sound);
    }
    bool hasFree = false;
    // If the free-package check throws, it counts as no package, and the entry below is disabled.
    if (auto* exchanger = CFNKCalenderMessanger::Find()) {
        try {
            hasFree = exchanger->HasFreePackage();
        } catch (const std::exception&) {
        }
    }
    add(kMenuIconSelect, QStringLiteral("アイコンの選択"));
    QAction* frontAction = add(kMenuFront, QStringLiteral("アイコンを常に手前に表示"));
    frontAction->setCheckable(true);
    frontAction->setChecked(front == 1);
    menu->addSeparator();
    add(kMenuQuestionnaire, QStringLiteral("アンケート"));
    // The sound entry names the state that choosing it will switch to.
    add(kMenuSound, sound ? QStringLiteral("サウンドをOFFにする") : QStringLiteral("サウンドをONにする"));
    menu->addSeparator();
    add(kMenuFreeFennock, QStringLiteral("Free Fennock を表示"))->setEnabled(hasFree);
    add(kMenuTradeFile, QStringLiteral("メールで受け取った Fennock を表示"));
    menu->addSeparator();
    add(kMenuDivorovaruZar, QStringLiteral("DIVOROVARU ZAR"));
    add(kMenuInformation, QStringLiteral("INFORMATION"));
    add(kMenuHomePage, QStringLiteral("Vantrelle ホームページ"));
    add(kMenuHelp, QStringLiteral("ヘルプ"));
    add(kMenuAbout, QStringLiteral("バージョン情報"));
    menu->addSeparator();
    add(kMenuExit, QStringLiteral("アプリケーションの終了(&X)"));
    return menu;
}

void CFNKIconDlg::RunCommand(int id)
{
    auto* settings = CFNKSettings::Find();
    switch (id) {
    case kMenuIconSelect:
        RunIconSelection();
        break;
    case kMenuFront: {
        int front = 1;
        if (settings) {
            settings->ReadFrontDisplay(front);
            // This toggles the stored value: 1 becomes 0 and anything else becomes 1.
            // ApplyFrontDisplay then reads it back; with no settings it re-applies top-most.
            settings->WriteFrontDisplay(front == 1 ? 0 : 1);
        }
        ApplyFrontDisplay();
        break;
    }
    case kMenuQuestionnaire:
        RunQuestionnaire();
        break;
    case kMenuSound: {
        bool sound = false;
        if (settings) {
            settings->ReadSound(sound);
            // The sound flag is only stored here; the message dialog reads it each time it beeps.
            settings->WriteSound(sound ? 0 : 1);
        }
        break;
    }
    case kMenuFreeFennock:
        // The exception is caught inside the action, so WithWaitCursor restores the cursor
        // normally and the failure message is queued.
        WithWaitCursor([this] {
            try {
                CFNKCalenderMessanger::Get().OpenFreePackage();
            } catch (const std::exception&) {
                ShowOnUiThread(kMsgFreeShowFailed);
            }
        });
        break;
    case kMenuTradeFile:
        OpenTradeFile();
        break;
    case kMenuDivorovaruZar:
        WithWaitCursor([] {
            if (auto* controller = CFNKController::Find())
                controller->ReportCompletion({});
        });
        break;
    case kMenuInformation:
    case kMenuHomePage:
    case kMenuHelp:
        // One branch serves three commands, picking the page by id. It does nothing unless both an
        // edition and the openWebPage service exist.
        if (auto* edition = CFNKEdition::Find(); edition && m_services.openWebPage) {
            m_services.openWebPage(id == kMenuInformation ? edition->InformationPage()
                                   : id == kMenuHomePage  ? edition->PressPage()
                                                          : edition->UsePage());
        }
        break;
    case kMenuAbout:
        ShowAbout();
        break;
    case kMenuExit:
        if (m_services.quit)
            m_services.quit();
        break;
    default:
        break;
    }
}

void CFNKIconDlg::RunIconSelection()
{
    // The icon is hidden while the modal dialog runs and is shown again however the dialog ends.
    hide();
    CFNKIconSelectDlg dialog(m_services.picture, m_iconId, m_services.settingLock, this);
    dialog.exec();
    // The icon follows the last clicked choice even if the dialog is closed without its Close
    // button, though only Close writes it to the settings. SetIcon runs only on a change, which
    // avoids rebuilding the shape.
    if (dialog.Selection() != m_iconId)
        SetIcon(dialog.Selection());
    show();
}

void CFNKIconDlg::RunQuestionnaire()
{
    hide();
    bool confirmed = false;
    // A runQuestionnaire service, when set, replaces the built-in dialog; either way, only a
    // confirmation sends the questionnaire.
    if (m_services.runQuestionnaire) {
        confirmed = m_services.runQuestionnaire();
    } else {
        CFNKQuestionnaireDlg dialog(m_services.settingLock);
        confirmed = dialog.exec() == QDialog::Accepted;
    }
    if (confirmed) {
        WithWaitCursor([] {
            if (auto* controller = CFNKController::Find())
                controller->SendQuestionnaire();
        });
    }
    show();
}

void CFNKIconDlg::ShowAbout()
{
    const auto* edition = CFNKEdition::Find();
    // Without an edition, the About dialog is built with the non-primary flag.
    CFNKAboutDlg dialog(m_services.picture, edition && edition->IsPrimary(), this);
    dialog.exec();
}

void CFNKIconDlg::OpenTradeFile()
{
    std::string path;
    if (m_services.chooseTradeFile) {
        // An empty path from either chooser means no file was picked, and the method returns
        // below.
        path = m_services.chooseTradeFile();
    } else {
        path = QFileDialog::getOpenFileName(this, QStringLiteral("メールで受け取った Fennock を表示"), QString(),
                                            QStringLiteral("Fennock Trade File(*.trd)"))
                   .toStdString();
    }
    if (path.empty())
        return;
    // Capturing path by reference holds because WithWaitCursor runs the action before returning.
    WithWaitCursor([this, &path] {
        try {
            CFNKCalenderMessanger::Get().OpenCharacterFile(path);
        } catch (const std::exception&) {
            ShowOnUiThread(kMsgTradeOpenFailed);
        }
    });
}

void CFNKIconDlg::OpenToday()
{
    // m_opening blocks a second double-click from re-entering while showToday is still running.
    if (m_opening)
        return;
    m_opening = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        if (m_services.showToday)
            m_services.showToday();
    } catch (const std::exception&) {
        // On failure the cursor is restored and the flag cleared before returning, so the next
        // double-click works again.
        QGuiApplication::restoreOverrideCursor();
        ShowOnUiThread(kMsgReadFailed);
        m_opening = false;
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    m_opening = false;
}

// The override cursor is restored on every exit path; an exception is rethrown after restoring it.
void CFNKIconDlg::WithWaitCursor(const std::function<void()>& action)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        action();
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
}

void CFNKIconDlg::ShowOnUiThread(int messageId)
{
    if (!m_services.showMessage)
        return;
    // The message is queued, so it is shown from the event loop after the current handler returns.
    // The QPointer skips it if the window has been destroyed in the meantime.
    QPointer<CFNKIconDlg> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, messageId] {
            if (self && self->m_services.showMessage)
                self->m_services.showMessage(messageId);
        },
        Qt::QueuedConnection);
}

void CFNKIconDlg::OnDailyDownloadFailed()
{
    ShowOnUiThread(kMsgDownloadFailed);
    SetHandled(true);
}

void CFNKIconDlg::OnRegistrationFailed()
{
    ShowOnUiThread(kMsgRegistrationFailed);
    SetHandled(true);
}

void CFNKIconDlg::OnCompletionFailed()
{
    ShowOnUiThread(kMsgCompletionFailed);
    SetHandled(true);
}

void CFNKIconDlg::OnClientIdRefused()
{
    // A refused client id reuses the registration-failure message.
    ShowOnUiThread(kMsgRegistrationFailed);
    SetHandled(true);
}

void CFNKIconDlg::paintEvent(QPaintEvent*)
{
    CheckMoved();
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawImage(m_pictureOffset, 0, m_picture);
    const QPalette pal = palette();
    // The strip is filled with the highlight colour while the icon is selected and with the
    // desktop colour otherwise; the text always uses HighlightedText.
    painter.fillRect(kLabelRect, m_selected ? pal.color(QPalette::Highlight) : kDesktopColour);
    painter.setPen(pal.color(QPalette::HighlightedText));
    painter.setFont(DialogFont());
    // Keeping the text in m_label lets LabelText report what the last paint drew.
    m_label = QString::fromStdString(IconDateLabel(LocalToday()));
    painter.drawText(kLabelRect, Qt::AlignCenter, m_label);
}

void CFNKIconDlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_selected = true;
        // repaint() shows the highlight immediately, before activation changes anything.
        repaint();
        activateWindow();
    }
    CShapedWindow::mousePressEvent(event);
}

void CFNKIconDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // Any previous menu is deleted first; deleting null is a no-op.
        delete m_menu;
        m_menu = BuildMenu();
        // popup() does not block, so the menu's commands arrive later through RunCommand.
        m_menu->popup(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    CShapedWindow::mouseReleaseEvent(event);
}

void CFNKIconDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only a left double-click opens the day's entry.
    if (event->button() == Qt::LeftButton)
        OpenToday();
}

void CFNKIconDlg::changeEvent(QEvent* event)
{
    // The selection highlight is cleared once the window loses activation.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && m_selected) {
        m_selected = false;
        update();
    }
    CShapedWindow::changeEvent(event);
}

void CFNKIconDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape leave the icon as it is.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace fnk::ui
