/*
 * Implements the start-up window interface on Qt: plain boxes and the message dialog for user
 * messages, the download dialog bound to a network service, the four main windows with their
 * observer wiring, the questionnaire and a counted wait cursor. Start-up uses MakeNetwork and
 * CreateWindows before AttachObservers and ShowIcon. The icon window reaches the program only
 * through the callbacks CreateWindows gathers into its services, and the destructor deletes the
 * windows itself.
 */
#include "QtProgramWindows.h"

#include "AutostartEntry.h"

#include <QCoreApplication>

#include "LockFile.h"

#include "CFNKCalendarDlg.h"
#include "CFNKClosetDlg.h"
#include "CFNKDiaryDlg.h"
#include "CFNKDownloadDlg.h"
#include "CFNKIconDlg.h"
#include "CFNKMessageDlg.h"
#include "CFNKMovieControl.h"
#include "CImageBitmap.h"
#include "CResourceLibrary.h"
#include "CFNKNetworkService.h"
#include "CFNKQuestionnaireDlg.h"
#include "UserMessages.h"

#include "data/BrowserCommand.h"
#include "logic/CFNKSubject.h"
#include "logic/WebPageOpener.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

#include <iostream>

namespace fnk::app {

namespace {

class QtWebPageOpener : public WebPageOpener {
public:
    bool OpenWebPage(const std::string& address) override
    {
        // BrowserArguments gives an argument list with the program first. When the list is empty
        // or the program cannot start, the address goes to the desktop's default handler.
        const std::vector<std::string> args = BrowserArguments(BrowserCommand(), address);
        if (!args.empty()) {
            QStringList rest;
            for (size_t i = 1; i < args.size(); ++i)
                rest << QString::fromStdString(args[i]);
            if (QProcess::startDetached(QString::fromStdString(args[0]), rest))
                return true;
        }
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
    }
};

constexpr int kReadFailedMessage = 61212;

QString MessageText(int id)
{
    return QString::fromStdString(UserMessageText(id));
}

} // namespace

QtProgramWindows::QtProgramWindows(ProgramObjects& objects, std::string lockFolder)
    : m_objects(objects), m_lockFolder(std::move(lockFolder))
{
}

QtProgramWindows::~QtProgramWindows()
{
    DeleteWindows();
    // Pops every wait cursor still pushed, so Qt's override-cursor stack is left as it was before
    // this object.
    while (m_waitDepth > 0)
        SetWaitCursor(false);
}

QImage QtProgramWindows::Picture(int id)
{
    CImageBitmap picture;
    picture.LoadFromResource(id); // raises ResourceError when missing
    return picture.Image();
}

ui::SettingLockFactory QtProgramWindows::SettingLock() const
{
    // The folder is copied into the factory, so dialogs can take the lock after this object is
    // gone. Each call makes a fresh NamedLock, and the shared handle releases it when its last
    // copy is dropped.
    const std::string folder = m_lockFolder;
    return [folder]() -> ui::SettingLockHandle {
        auto lock = std::make_shared<NamedLock>(kSettingLockName, folder);
        if (!lock->TryAcquire())
            return nullptr; // another dialog holds it; nothing to release later
        return lock;
    };
}

void QtProgramWindows::ShowPlainMessage(int messageId)
{
    QMessageBox::critical(nullptr, QStringLiteral("Vantrelle 2002"), MessageText(messageId));
}

void QtProgramWindows::ShowMessage(int messageId)
{
    try {
        CFNKMessageDlg::ShowMessage(messageId);
    } catch (const ResourceError& e) {
        // The message dialog cannot be drawn: the plain box says it instead.
        std::cerr << "vantrelle: " << e.what() << "\n";
        ShowPlainMessage(messageId);
    }
}

void QtProgramWindows::ShowPlainText(const std::string& text)
{
    std::cerr << "vantrelle: " << text << "\n";
    QMessageBox::warning(nullptr, QStringLiteral("Vantrelle 2002"), QString::fromStdString(text));
}

std::unique_ptr<NetworkInterface> QtProgramWindows::MakeNetwork()
{
    m_download = std::make_unique<ui::CFNKDownloadDlg>();
    m_download->SetMessageSink([this](int id, const std::string&) { ShowMessage(id); });
    auto network = std::make_unique<net::CFNKNetworkService>(m_loop, *m_download);
    net::CFNKNetworkService* service = network.get();
    // The cancel button reaches the service through a raw pointer taken before ownership moves to
    // the caller.
    m_download->SetCancelHandler([service] { service->Dialog().Cancel(); });
    return network;
}

std::unique_ptr<WebPageOpener> QtProgramWindows::MakeOpener() { return std::make_unique<QtWebPageOpener>(); }

bool QtProgramWindows::CreateWindows()
{
    ui::IconWindowServices services;
    services.picture = &QtProgramWindows::Picture;
    services.showMessage = [this](int id) { ShowMessage(id); };
    services.settingLock = SettingLock();
    services.openWebPage = [](const std::string& address) { QtWebPageOpener().OpenWebPage(address); };
    services.showToday = [this] { m_objects.ShowToday(); };
    services.startsAtLogin = [] { return AutostartEntry::IsEnabled(); };
    services.setStartsAtLogin = [](bool on, std::string* error) {
        QString reason;
        const bool done = AutostartEntry::SetEnabled(on, QCoreApplication::applicationFilePath(), &reason);
        if (!done && error)
            *error = reason.toStdString();
        return done;
    };
    // quit is queued so it runs after the calling handler returns, not inside it.
    services.quit = [] { QMetaObject::invokeMethod(qApp, [] { qApp->quit(); }, Qt::QueuedConnection); };
    const ui::SettingLockFactory lock = SettingLock();
    // The questionnaire started from the icon window takes the same settings lock through its own
    // copy of the factory.
    services.runQuestionnaire = [lock] {
        ui::CFNKQuestionnaireDlg dialog(lock);
        return dialog.exec() == QDialog::Accepted;
    };
    try {
        m_icon = std::make_unique<ui::CFNKIconDlg>(std::move(services));
    } catch (const ResourceError& e) {
        ShowPlainMessage(kReadFailedMessage);
        throw;
    }
    m_diary = std::make_unique<ui::CFNKDiaryDlg>();
    m_closet = std::make_unique<ui::CFNKClosetDlg>();
    m_calendar = std::make_unique<ui::CFNKCalendarDlg>();
    // The web page entries of the calendar's and the diary's menus.
    static QtWebPageOpener pageOpener;
    // A function-local static outlives the windows, so the pointer the calendar and diary keep
    // stays valid after DeleteWindows.
    m_calendar->SetWebPageOpener(&pageOpener);
    m_diary->SetWebPageOpener(&pageOpener);
    return true;
}

void QtProgramWindows::AttachObservers()
{
    // Each subject gets the four windows in a fixed order. Before Create the list is empty and
    // nothing is attached.
    for (CFNKSubject* subject : m_objects.Subjects()) {
        subject->AddObserver(m_calendar.get());
        subject->AddObserver(m_diary.get());
        subject->AddObserver(m_icon.get());
        subject->AddObserver(m_closet.get());
    }
}

void QtProgramWindows::DetachObservers()
{
    for (CFNKSubject* subject : m_objects.Subjects()) {
        subject->RemoveObserver(m_calendar.get());
        subject->RemoveObserver(m_diary.get());
        subject->RemoveObserver(m_icon.get());
        subject->RemoveObserver(m_closet.get());
    }
}

bool QtProgramWindows::MovieEngineWorks(const std::string& path)
{
    CFNKMovieControl control;
    return control.SetMovie(QString::fromStdString(path));
}

bool QtProgramWindows::RunQuestionnaire()
{
    ui::CFNKQuestionnaireDlg dialog(SettingLock());
    return dialog.exec() == QDialog::Accepted;
}

void QtProgramWindows::SetWaitCursor(bool on)
{
    if (on) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitDepth;
    } else if (m_waitDepth > 0) {
        QApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

void QtProgramWindows::ShowIcon()
{
    // Does nothing before CreateWindows has made the icon window.
    if (!m_icon)
        return;
    m_icon->show();
    m_icon->ApplyFrontDisplay();
    m_icon->raise();
}

void QtProgramWindows::DeleteWindows()
{
    // A reset on an already empty pointer does nothing, so a second call, such as the destructor's
    // after an explicit one, changes nothing.
    m_icon.reset();
    m_diary.reset();
    m_closet.reset();
    m_calendar.reset();
    m_download.reset();
}

void QtProgramWindows::PostQuit(int exitCode)
{
    // Queued on the application object, the exit is delivered only once the event loop runs, so it
    // can be posted during start-up before exec.
    QMetaObject::invokeMethod(qApp, [exitCode] { qApp->exit(exitCode); }, Qt::QueuedConnection);
}

} // namespace fnk::app
