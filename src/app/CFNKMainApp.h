#pragma once
// The program's life: the ordered start-up (locks, command line, the one
// running instance, installation check, shared objects, windows, first-run
// registration, the file from the command line) and the ordered shutdown
// (event log, exit lock, observers detached, shared objects torn down once,
// windows deleted, scratch files removed). The windows and the shared
// objects come in through interfaces, so every decision is testable.

#include "CommandLine.h"
#include "InstanceChannel.h"
#include "LockFile.h"
#include "ProgramObjects.h"
#include "ProgramWindows.h"

#include "data/DataPaths.h"

#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fnk::app {

/// Exit code of a start-up that ends on a user message.
inline constexpr int kStartupFailedExit = -1;
/// Exit code of an unexpected failure during start-up (the reason goes to stderr).
inline constexpr int kUnexpectedFailureExit = 1;

struct StartupOptions {
    DataRoots roots;
    /// Folder of the lock files and the hand-over socket (RuntimeFolder()).
    std::string lockFolder;
    /// How long a second instance tries to reach the running one.
    int handOverTimeoutMs = 10000;
};

class CFNKMainApp {
public:
    CFNKMainApp(ProgramWindows& windows, ProgramObjects& objects, StartupOptions options);
    ~CFNKMainApp();

    /// Runs start-up with the parameters after the program name. Returns
    /// nothing when the event loop should run, else the exit code.
    std::optional<int> Startup(const std::vector<std::string>& params);
    /// Runs shutdown and returns exitCode. Only the first call does
    /// anything; safe after a start-up that ended early.
    int Shutdown(int exitCode);
    /// The once-only tear-down of the shared objects (also at session end).
    void TearDownSharedObjects();

    /// A file handed over by another instance (or named on the command line).
    void ReceiveFile(int kind, const std::string& path);

    const DataPaths& Paths() const { return m_paths; }
    const CFNKCommandLineInfo& CommandLine() const { return m_commandLine; }
    bool IsFirstRun() const { return m_firstRun; }
    bool IsRunningInstance() const { return m_instanceLock.Held(); }
    /// The hand-over socket path of this user.
    QString SocketPath() const;

    /// True when the stored client identity counts as registered.
    static bool HasValidClientId();

private:
    void AbandonStartup();
    std::optional<int> RunStartup(const std::vector<std::string>& params);
    std::optional<int> SecondInstance();
    std::optional<int> CheckAndLayOut();
    std::optional<int> FirstRun();
    void CheckMovieEngine();
    void WriteInstallationRecord();
    void OpenFile(int kind, const std::string& path);
    void RemoveScratchFiles();

    ProgramWindows& m_windows;
    ProgramObjects& m_objects;
    StartupOptions m_options;
    DataPaths m_paths;
    CFNKCommandLineInfo m_commandLine;
    NamedLock m_enterLock;
    NamedLock m_instanceLock;
    NamedLock m_exitLock;
    std::unique_ptr<InstanceServer> m_server;
    bool m_windowsReady = false;
    bool m_windowsCreated = false;
    bool m_started = false;
    bool m_sharedTornDown = false;
    bool m_shutdownDone = false;
    bool m_firstRun = false;
    bool m_logOpened = false;
    std::deque<std::pair<int, std::string>> m_pending;
};

} // namespace fnk::app
