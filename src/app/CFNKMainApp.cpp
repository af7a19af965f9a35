/*
 * Drives the program's start-up and shutdown. Startup runs RunStartup, which first takes the enter
 * lock so start-ups run one at a time. The instance that gets the instance lock listens for
 * hand-overs, checks the data folders, creates the shared objects and windows, registers on first
 * run and opens files; a second instance only passes its file to the running one. Any exit code
 * from start-up leads to AbandonStartup, which puts away what was made. Shutdown runs once, logs,
 * takes the exit lock and tears down. The flags m_started, m_windowsCreated and m_windowsReady
 * record how far start-up got, so both paths undo only what exists.
 */
#include "CFNKMainApp.h"

#include "MessageIds.h"

#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "data/CFNKEventLog.h"
#include "data/CFNKSettings.h"
#include "data/RequestBodies.h"
#include "install/DataInstaller.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKController.h"

#include <QSettings>

#include <filesystem>
#include <iostream>
#include <system_error>

namespace fnk::app {

namespace fs = std::filesystem;

CFNKMainApp::CFNKMainApp(ProgramWindows& windows, ProgramObjects& objects, StartupOptions options)
    : m_windows(windows),
      m_objects(objects),
      m_options(std::move(options)),
      m_paths(MakeDataPaths(m_options.roots)),
      m_enterLock(kEnterLockName, m_options.lockFolder),
      m_instanceLock(kInstanceLockName, m_options.lockFolder),
      m_exitLock(kExitLockName, m_options.lockFolder)
{
}

CFNKMainApp::~CFNKMainApp()
{
    // Shutdown does work only after RunStartup has taken the instance; the server is dropped in
    // every case.
    if (m_started)
        Shutdown(0);
    m_server.reset();
}

QString CFNKMainApp::SocketPath() const { return HandOverSocketPath(m_options.lockFolder); }

bool CFNKMainApp::HasValidClientId()
{
    auto* store = CFNKClientIdFile::Find();
    return store && CFNKController::IsRegistered(RequestBodies::EncodedClientId(*store));
}

std::optional<int> CFNKMainApp::Startup(const std::vector<std::string>& params)
{
    std::optional<int> result;
    try {
        result = RunStartup(params);
    } catch (const std::exception& e) {
        std::cerr << "vantrelle: start-up failed: " << e.what() << "\n";
        result = kUnexpectedFailureExit;
    } catch (...) {
        std::cerr << "vantrelle: start-up failed\n";
        result = kUnexpectedFailureExit;
    }
    m_enterLock.Release();
    // A value means start-up ended the program; nullopt means the program runs on.
    if (result)
        AbandonStartup();
    return result;
}

void CFNKMainApp::AbandonStartup()
{
    // A start-up that ends early skips the shutdown sequence; what it made
    // is only put away.
    if (!m_started || m_shutdownDone)
        return;
    // Set first, so a later Shutdown, such as the one from the destructor, does nothing.
    m_shutdownDone = true;
    m_server.reset();
    // Observers come off before the shared objects go, and the windows are deleted last.
    // Exceptions are swallowed so the log still gets closed.
    try {
        if (m_windowsReady)
            m_windows.DetachObservers();
        m_windowsReady = false;
        TearDownSharedObjects();
        if (m_windowsCreated)
            m_windows.DeleteWindows();
        m_windowsCreated = false;
    } catch (...) {
    }
    if (m_logOpened)
        CFNKEventLog::Close();
}

std::optional<int> CFNKMainApp::RunStartup(const std::vector<std::string>& params)
{
    // One start-up at a time: a second one waits here until the first has
    // taken the instance lock and listens for hand-overs.
    if (!m_enterLock.Acquire()) {
        std::cerr << "vantrelle: cannot take the start-up lock: " << m_enterLock.Error() << "\n";
        return kUnexpectedFailureExit;
    }
    m_commandLine = ParseCommandLine(params);
    CFNKSettings::Create(m_paths.settingsFile);

    // If TryAcquire fails with no error, another instance holds the lock. If it fails with an
    // error, the lock itself could not be used.
    if (!m_instanceLock.TryAcquire()) {
        m_enterLock.Release();
        if (!m_instanceLock.Error().empty()) {
            std::cerr << "vantrelle: cannot take the instance lock: " << m_instanceLock.Error() << "\n";
            return kUnexpectedFailureExit;
        }
        return SecondInstance();
    }
    // The running instance: listen for hand-overs before anyone else may
    // start, and keep what arrives until the windows exist.
    m_server = std::make_unique<InstanceServer>();
    // A failed Listen is reported, and start-up goes on without hand-overs.
    if (!m_server->Listen(SocketPath()))
        std::cerr << "vantrelle: files cannot be handed over to this instance: "
                  << m_server->ErrorString().toStdString() << "\n";
    // ReceiveFile queues files in m_pending until the windows are ready.
    m_server->SetReceiver([this](int kind, const std::string& path) { ReceiveFile(kind, path); });
    // Released only after listening, so a second start-up that then finds the instance lock taken
    // can reach this socket.
    m_enterLock.Release();
    m_started = true;

    if (!m_commandLine.refusedPath.empty())
        m_windows.ShowPlainText(RefusedPathMessage(m_commandLine.refusedPath));

    if (auto end = CheckAndLayOut())
        return end;

    m_objects.Create(m_paths, m_windows.MakeNetwork(), m_windows.MakeOpener(), m_windows.EventLoop());
    WriteInstallationRecord();

    if (!m_windows.CreateWindows()) {
        // Set even on failure, so teardown deletes whatever CreateWindows left behind.
        m_windowsCreated = true;
        m_windows.ShowMessage(kMsgNoMovieEngine);
        return kStartupFailedExit;
    }
    m_windowsCreated = true;
    m_windows.AttachObservers();
    m_windowsReady = true;

    CheckMovieEngine();

    if (m_commandLine.logSwitch) {
        m_logOpened = CFNKEventLog::Open(m_paths.stateFolder) != nullptr;
    }
    LogEvent(kLogStart, kLogTerm);

    // Registration runs when no stored identity is accepted by the controller. An exit code from
    // FirstRun ends start-up.
    if (!HasValidClientId()) {
        if (auto end = FirstRun())
            return end;
    }

    m_windows.ShowIcon();

    // The initial item set loads only after a first-run registration; a failure is logged and
    // start-up continues.
    if (m_firstRun) {
        try {
            CFNKCalenderMessanger::Get().LoadPackageFile(m_paths.initialItemSet, false);
        } catch (const std::exception& e) {
            std::cerr << "vantrelle: the initial item set was not loaded: " << e.what() << "\n";
        }
        m_firstRun = false;
    }
    if (m_commandLine.fileKind > 0)
        OpenFile(m_commandLine.fileKind, m_commandLine.filePath);
    // Files handed over while start-up ran.
    while (!m_pending.empty()) {
        auto [kind, path] = m_pending.front();
        m_pending.pop_front();
        ReceiveFile(kind, path);
    }
    return std::nullopt;
}

std::optional<int> CFNKMainApp::SecondInstance()
{
    // Without a file to pass on, the second instance exits with 0. The path is made absolute and
    // normalised because the running instance may have a different working directory.
    if (m_commandLine.fileKind <= 0)
        return 0;
    std::error_code ec;
    std::string path = m_commandLine.filePath;
    const fs::path absolute = fs::absolute(path, ec);
    if (!ec)
        path = absolute.lexically_normal().string();
    // Paths longer than kMaxFilePathBytes are refused before anything is sent.
    if (path.size() > kMaxFilePathBytes) {
        std::cerr << "vantrelle: " << RefusedPathMessage(path) << "\n";
        return kUnexpectedFailureExit;
    }
    if (!SendToRunningInstance(SocketPath(), m_commandLine.fileKind, path, m_options.handOverTimeoutMs)) {
        std::cerr << "vantrelle: the running Vantrelle did not take the file " << path << "\n";
        return kUnexpectedFailureExit;
    }
    return 0;
}

std::optional<int> CFNKMainApp::CheckAndLayOut()
{
    std::error_code ec;
    // The data root is laid out only when it is an absolute path that does not exist yet; an error
    // from exists also skips it. Failed steps are only printed, and CheckInstallation then
    // decides.
    const bool rootAbsolute = !m_paths.roots.dataRoot.empty() && m_paths.roots.dataRoot[0] == '/';
    if (rootAbsolute && !fs::exists(m_paths.roots.dataRoot, ec) && !ec) {
        const install::InstallResult laid = install::InstallDataRoot(m_paths);
        for (const auto& step : laid.steps)
            if (step.action == install::InstallStep::Action::Failed)
                std::cerr << "vantrelle: " << step.path << ": " << step.error << "\n";
    }
    switch (CheckInstallation(m_paths)) {
    case kInstallationOk:
        return std::nullopt;
    case kInstallationNoResources:
        m_windows.ShowPlainMessage(kMsgInitFailed);
        return kStartupFailedExit;
    case kInstallationNoUserData:
        m_windows.ShowMessage(kMsgOtherAccount);
        return kStartupFailedExit;
    default:
        m_windows.ShowMessage(kMsgInitFailed);
        return kStartupFailedExit;
    }
}

void CFNKMainApp::WriteInstallationRecord()
{
    // Without a config file path, no installation record is written.
    if (m_paths.configFile.empty())
        return;
    QSettings record(QString::fromStdString(m_paths.configFile), QSettings::IniFormat);
    record.setValue("path", QString::fromStdString(m_paths.roots.shareDir));
    record.setValue("version", QString::fromStdString(CFNKEdition::Get().InstallationVersion()));
    record.sync();
}

void CFNKMainApp::CheckMovieEngine()
{
    auto& settings = CFNKSettings::Get();
    bool done = false;
    settings.ReadVersionChecked(done);
    // The engine check runs once. The flag is marked before the test, so the test is not repeated
    // on later starts, whatever its result.
    if (done)
        return;
    settings.MarkVersionChecked();
    if (!m_windows.MovieEngineWorks(m_paths.failureMovie)) {
        m_windows.ShowMessage(kMsgNoMovieEngine);
        // A failing engine gets PostQuit rather than an exit code, and RunStartup goes on after
        // it.
        m_windows.PostQuit(0);
    }
}

std::optional<int> CFNKMainApp::FirstRun()
{
    m_firstRun = true;
    auto& store = CFNKClientIdFile::Get();
    // The identity file is cleared both before the questionnaire and after a failed registration,
    // so no partial identity is kept.
    store.Clear();
    if (!m_windows.RunQuestionnaire()) {
        m_windows.ShowMessage(kMsgQuestionnaireNeeded);
        return kStartupFailedExit;
    }
    m_windows.SetWaitCursor(true);
    bool registered = false;
    try {
        // Registration counts only when sending succeeds and HasValidClientId then accepts the new
        // identity.
        registered = CFNKController::Get().SendQuestionnaire() && HasValidClientId();
    } catch (const std::exception& e) {
        std::cerr << "vantrelle: registration failed: " << e.what() << "\n";
    }
    m_windows.SetWaitCursor(false);
    if (!registered) {
        store.Clear();
        m_windows.ShowMessage(kMsgSetupSaveFailed);
        return kStartupFailedExit;
    }
    return std::nullopt;
}

void CFNKMainApp::ReceiveFile(int kind, const std::string& path)
{
    // Unknown kinds and empty paths are dropped without a message.
    if (path.empty() || (kind != kFilePackage && kind != kFileTrade))
        return;
    if (!m_windowsReady) {
        m_pending.emplace_back(kind, path);
        return;
    }
    if (kind == kFileTrade) {
        auto* exchanger = CFNKCalenderMessanger::Find();
        const bool onShow = exchanger && exchanger->Display().MustCloseFirst();
        // A trade file is refused while the calendar display must close first, or while another
        // process holds the setting lock.
        if (onShow || NamedLock::IsHeldElsewhere(kSettingLockName, m_options.lockFolder)) {
            m_windows.ShowMessage(kMsgCloseCalendarFirst);
            return;
        }
    }
    OpenFile(kind, path);
}

void CFNKMainApp::OpenFile(int kind, const std::string& path)
{
    try {
        if (kind == kFilePackage)
            CFNKCalenderMessanger::Get().LoadPackageFile(path, true);
        else
            CFNKCalenderMessanger::Get().OpenCharacterFile(path);
    } catch (const std::exception& e) {
        std::cerr << "vantrelle: " << path << ": " << e.what() << "\n";
        m_windows.ShowMessage(kind == kFilePackage ? kMsgPackageOpenFailed : kMsgTradeOpenFailed);
    }
}

void CFNKMainApp::TearDownSharedObjects()
{
    if (m_sharedTornDown)
        return;
    // Flagged before Destroy, so the teardown runs once even when Destroy throws.
    m_sharedTornDown = true;
    try {
        m_objects.Destroy();
    } catch (const std::exception& e) {
        std::cerr << "vantrelle: saving at exit failed: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "vantrelle: saving at exit failed\n";
    }
}

int CFNKMainApp::Shutdown(int exitCode)
{
    // Runs only once, and only after start-up took the instance; otherwise it hands the exit code
    // back unchanged.
    if (m_shutdownDone || !m_started)
        return exitCode;
    m_shutdownDone = true;
    LogEvent(kLogEnd, kLogTerm);
    if (m_logOpened)
        CFNKEventLog::Close();
    m_exitLock.Acquire(); // held until the process ends
    m_server.reset();     // no more hand-overs
    try {
        if (m_windowsReady)
            m_windows.DetachObservers();
        m_windowsReady = false;
        TearDownSharedObjects();
        if (m_windowsCreated)
            m_windows.DeleteWindows();
        m_windowsCreated = false;
        RemoveScratchFiles();
    } catch (...) {
    }
    return exitCode;
}

void CFNKMainApp::RemoveScratchFiles()
{
    std::error_code ec;
    for (const char* extension : {".swf", ".bmp"}) {
        // Each extension gets its own pass over the temp folder. An error ends that pass quietly,
        // and ec is cleared so the next pass still runs.
        for (fs::directory_iterator it(m_paths.tempFolder, ec), end; !ec && it != end; it.increment(ec)) {
            std::error_code typeEc;
            // Only regular files with the extension are removed, and errors on single files are
            // ignored.
            if (it->path().extension() == extension && it->is_regular_file(typeEc))
                fs::remove(it->path(), typeEc);
        }
        ec.clear();
    }
}

} // namespace fnk::app
