#pragma once
// Runs every exchange with the service off the user-interface thread. The
// three waiting exchanges (registration, modification, completion) run one
// worker each while the caller's event loop keeps running; the daily
// download runs as two successive workers (request, then transfer into
// dl.fnk) watched by a 300 ms timer, with a progress window and a cancel.
// Workers report only exit codes (1 success, 0 failure) and the answer
// they read; messages are chosen, and the owner hears the answers, on the
// loop's thread.
//
// The waiting exchanges are safe when the dialog goes away during the wait
// (the event loop may run the shutdown): the destructor stops and joins the
// worker, and the waiting call returns false without touching the dialog.

#include "CFNKHttpRequest.h"
#include "INetworkEventLoop.h"
#include "INetworkOwner.h"
#include "INetworkProgressView.h"
#include "TransportSettings.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fnk::net {

struct NetworkDlgOptions {
    TransportSettings transport;
    /// Show 61216, 61218 and 61219 here. Off when the application
    /// controller's observers show them instead; the cancel message 61217
    /// is always the dialog's.
    bool showFailureMessages = true;
};

class CFNKNetworkDlg {
public:
    enum Phase : int { kIdle = 0, kRequest = 1, kTransfer = 2 };

    using Options = NetworkDlgOptions;

    CFNKNetworkDlg(INetworkOwner& owner, INetworkEventLoop& loop, INetworkProgressView& view,
                   Options options = Options());
    /// Cancels and joins a download or waiting exchange still running; a
    /// waiting call returns false afterwards.
    ~CFNKNetworkDlg();
    CFNKNetworkDlg(const CFNKNetworkDlg&) = delete;
    CFNKNetworkDlg& operator=(const CFNKNetworkDlg&) = delete;

    /// Registers a new client with the questionnaire body; returns when the
    /// exchange ended. Shows 61218 on failure. True on success.
    bool RegisterClient(const std::string& body);
    /// Sends new answers of a registered client; 61218 on failure.
    bool ModifyClient(const std::string& body);
    /// Reports completed calendars; the one-time code goes to the owner.
    /// 61216 on failure.
    bool CompleteCalendars(const std::string& body);
    /// Starts the daily download into path (dl.fnk) and returns at once.
    /// False, and nothing happens, while a download runs.
    bool StartDownload(const std::string& body, const std::string& path);
    /// The user's cancel of the download (Cancel button or Esc).
    void Cancel();

    /// Used by the phase-1 worker: creates the download request and keeps it.
    CFNKHttpRequest& CreateDownloadRequest();
    bool IsCancelled() const noexcept { return m_cancelled.load(); }
    bool ConnectionFailed() const noexcept { return m_connectionFailed.load(); }
    Phase CurrentPhase() const noexcept { return m_phase; }
    int ProgressPosition() const noexcept { return m_progress.load(); }
    /// The status text for the current state: 61229 with the percentage and
    /// the full-width percent sign, or 61240 while cancelling.
    std::string StatusText() const;

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> ended{false};
        std::atomic<int> exitCode{0};
        bool Exists() const { return thread.joinable(); }
    };

    /// One waiting exchange, shared by its worker, the waiting call and the
    /// destructor.
    struct Wait {
        std::thread thread;
        std::atomic<bool> finished{false};
        bool abandoned = false; ///< the dialog went away (loop thread only)
        int exitCode = 0;       ///< written by the worker before finished
        std::string answer;     ///< the answer line, written by the worker
        std::mutex requestMutex;
        CFNKHttpRequest* request = nullptr; ///< the worker's request while it runs
        bool stopped = false;               ///< under requestMutex: cancel any request
    };
    /// Makes the worker's request cancellable by the destructor for as long
    /// as it lives.
    class WaitRequest {
    public:
        WaitRequest(Wait& wait, CFNKHttpRequest& request);
        ~WaitRequest();

    private:
        Wait& m_wait;
    };

    /// Runs exchange on a worker and waits in the loop; then, on the loop's
    /// thread, passes the worker's answer to onAnswer (which may fail the
    /// exchange). Shows failMessage when the exchange failed or could not
    /// run. False at once, showing nothing, when the dialog was destroyed
    /// during the wait.
    bool RunAndWait(std::function<int(Wait&)> exchange, int failMessage,
                    std::function<bool(const std::string&)> onAnswer);
    void ShowFailure(int messageId);
    /// Starts a worker, or returns false when no thread can be made.
    bool StartWorker(Worker& worker, std::function<int()> body);
    void OnTimer();
    void StartTimer();
    void StopTimer();
    /// Ends a download that failed: closes and deletes dl.fnk and, unless
    /// cancelled, shows 61219 and tells the owner.
    void FinishFailedDownload();
    void CloseAndDeleteFile();
    void ReleaseRequest();
    void RefreshProgress();
    void RefreshProgress(int position);
    std::string StatusTextAt(int position) const;
    /// Advances the bar to position (never beyond its end) from a worker.
    void AdvanceProgress(int position);

    int RequestPhaseWork();
    int TransferPhaseWork();
    int NewClientExchange(const std::string& body, Wait& wait);
    int ModifyClientExchange(const std::string& body, Wait& wait);
    int CompleteCalendarExchange(const std::string& body, Wait& wait);

    INetworkOwner& m_owner;
    INetworkEventLoop& m_loop;
    INetworkProgressView& m_view;
    TransportSettings m_settings;
    bool m_showFailures;

    std::string m_body;
    std::string m_downloadPath;
    std::FILE* m_file = nullptr;
    std::unique_ptr<char[]> m_fileBuffer; ///< write buffer of m_file, kept for the next download
    std::mutex m_requestMutex; ///< guards m_request between the phase-1 worker and Cancel
    std::unique_ptr<CFNKHttpRequest> m_request;
    Worker m_phase1;
    Worker m_phase2;
    Phase m_phase = kIdle;
    std::atomic<bool> m_connectionFailed{false};
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_progress{0};
    INetworkEventLoop::TimerId m_timer = 0;
    /// The waiting exchanges in progress (nested waits stack up).
    std::vector<std::shared_ptr<Wait>> m_waits;
    /// Posted tasks hold a weak reference, so a task left in the loop after
    /// the dialog is gone does nothing.
    std::shared_ptr<CFNKNetworkDlg*> m_self;
};

} // namespace fnk::net
