/*
 * Runs the dialog's network work on worker threads, while the loop's thread keeps control of the
 * view and the owner. Waiting exchanges go through RunAndWait. A Wait block on the heap is shared
 * by the worker, the waiting call and the destructor, and WaitRequest lets the destructor cancel
 * the worker's request. The download is a state machine driven by OnTimer: StartDownload opens the
 * file and sets kRequest, and each tick starts or polls the current phase's worker, whose exit
 * code decides the next phase. m_request is shared between the phase workers, Cancel and the
 * destructor under m_requestMutex.
 */
#include "CFNKNetworkDlg.h"

#include "NetConstants.h"
#include "UserMessages.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace fnk::net {


// m_self holds only this pointer; timer callbacks and posted tasks keep weak references to it, so
// they find it expired once the dialog is gone.
CFNKNetworkDlg::CFNKNetworkDlg(INetworkOwner& owner, INetworkEventLoop& loop, INetworkProgressView& view,
                               Options options)
    : m_owner(owner), m_loop(loop), m_view(view), m_settings(options.transport),
      m_showFailures(options.showFailureMessages),
      m_self(std::make_shared<CFNKNetworkDlg*>(this))
{
}

CFNKNetworkDlg::~CFNKNetworkDlg()
{
    // A waiting call further down the stack (the loop ran this destruction
    // during its wait) must not find a running worker that uses the dialog,
    // nor touch the dialog afterwards.
    for (const std::shared_ptr<Wait>& wait : m_waits) {
        {
            // Setting stopped under the lock covers both orders: a request already registered is
            // cancelled here, and one registered later is cancelled by WaitRequest's constructor.
            std::lock_guard lock(wait->requestMutex);
            wait->stopped = true;
            if (wait->request)
                wait->request->Cancel();
        }
        if (wait->thread.joinable())
            wait->thread.join();
        // Set after the join, so the waiting call's RunUntil predicate sees it and that call
        // returns without touching the dialog.
        wait->abandoned = true;
    }
    m_waits.clear();
    // Set before m_request is cancelled, so a phase-1 worker that is just creating its request
    // cancels it in CreateDownloadRequest.
    m_cancelled.store(true);
    {
        std::lock_guard lock(m_requestMutex);
        if (m_request)
            m_request->Cancel();
    }
    if (m_phase1.Exists())
        m_phase1.thread.join();
    if (m_phase2.Exists())
        m_phase2.thread.join();
    StopTimer();
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
        std::error_code ec;
        std::filesystem::remove(m_downloadPath, ec);
    }
}

// ---------------------------------------------------------------------------
// Waiting exchanges

bool CFNKNetworkDlg::RegisterClient(const std::string& body)
{
    m_owner.Log("NNCS", {});
    return RunAndWait([this, body](Wait& wait) { return NewClientExchange(body, wait); }, kMsgRegistrationFailed,
                      [this](const std::string& answer) {
                          m_owner.OnClientIdReceived(answer);
                          m_owner.Log("NNCR", {answer});
                          return true;
                      });
}

bool CFNKNetworkDlg::ModifyClient(const std::string& body)
{
    m_owner.Log("NMCS", {});
    return RunAndWait([this, body](Wait& wait) { return ModifyClientExchange(body, wait); }, kMsgRegistrationFailed,
                      [this](const std::string&) {
                          m_owner.Log("NMCR", {});
                          return true;
                      });
}

bool CFNKNetworkDlg::CompleteCalendars(const std::string& body)
{
    m_owner.Log("NCCS", {body});
    return RunAndWait([this, body](Wait& wait) { return CompleteCalendarExchange(body, wait); },
                      kMsgCompletionFailed, [this](const std::string& code) {
                          m_owner.Log("NCCR", {});
                          return m_owner.OnOneTimeCode(code);
                      });
}

CFNKNetworkDlg::WaitRequest::WaitRequest(Wait& wait, CFNKHttpRequest& request) : m_wait(wait)
{
    std::lock_guard lock(m_wait.requestMutex);
    // Registered under the mutex the destructor takes, so a stop that was already requested
    // cancels this request at once rather than being missed.
    m_wait.request = &request;
    if (m_wait.stopped)
        request.Cancel();
}

CFNKNetworkDlg::WaitRequest::~WaitRequest()
{
    std::lock_guard lock(m_wait.requestMutex);
    // The guard is declared after the request, so this runs before the request is destroyed and
    // the destructor never reaches a dead request.
    m_wait.request = nullptr;
}

bool CFNKNetworkDlg::RunAndWait(std::function<int(Wait&)> exchange, int failMessage,
                                std::function<bool(const std::string&)> onAnswer)
{
    // The state lives on the heap, shared with the worker, so that neither
    // the worker nor this frame depends on the dialog outliving the wait.
    auto wait = std::make_shared<Wait>();
    INetworkEventLoop* loop = &m_loop;
    try {
        wait->thread = std::thread([wait, loop, exchange = std::move(exchange)] {
            int code = 0;
            try {
                code = exchange(*wait);
            } catch (...) {
                code = 0;
            }
            wait->exitCode = code;
            wait->finished.store(true);
            loop->Post([] {}); // wakes the loop so it sees the flag
        });
    } catch (const std::system_error&) {
        ShowFailure(failMessage);
        return false;
    }
    m_waits.push_back(wait);
    // The loop keeps dispatching here, so another waiting exchange can nest inside this one, or
    // the dialog can be destroyed.
    m_loop.RunUntil([wait] { return wait->finished.load() || wait->abandoned; });
    if (wait->abandoned)
        return false; // the dialog is gone; its destructor joined the worker
    wait->thread.join();
    std::erase(m_waits, wait);

    // The owner hears the answer here, on the loop's thread, never on the
    // worker.
    const std::weak_ptr<CFNKNetworkDlg*> self = m_self;
    // self is taken before onAnswer because the owner's handler may destroy the dialog; the
    // expired check then returns false without using any member. Only exit code 1 counts as
    // success.
    bool ok = wait->exitCode == 1;
    if (ok && onAnswer)
        ok = onAnswer(wait->answer);
    if (self.expired())
        return false;
    if (!ok)
        ShowFailure(failMessage);
    return ok;
}

void CFNKNetworkDlg::ShowFailure(int messageId)
{
    if (m_showFailures)
        m_view.ShowMessage(messageId, UserMessageText(messageId));
}

int CFNKNetworkDlg::NewClientExchange(const std::string& body, Wait& wait)
{
    CFNKHttpRequest request(RequestKind::NewClient, m_owner.EndpointUrl(RequestKind::NewClient), m_settings);
    const WaitRequest cancellable(wait, request);
    if (!request.IsOpen() || !request.Send(body))
        return 0;
    return request.ReadClientId(wait.answer) ? 1 : 0;
}

int CFNKNetworkDlg::ModifyClientExchange(const std::string& body, Wait& wait)
{
    CFNKHttpRequest request(RequestKind::ModifyClient, m_owner.EndpointUrl(RequestKind::ModifyClient),
                            m_settings);
    const WaitRequest cancellable(wait, request);
    if (!request.IsOpen() || !request.Send(body))
        return 0;
    // Success once Send returned true, which it does whenever the server answered, whatever the
    // status; no answer is read.
    return 1;
}

int CFNKNetworkDlg::CompleteCalendarExchange(const std::string& body, Wait& wait)
{
    CFNKHttpRequest request(RequestKind::CompleteCalendar,
                            m_owner.EndpointUrl(RequestKind::CompleteCalendar), m_settings);
    const WaitRequest cancellable(wait, request);
    if (!request.IsOpen() || !request.Send(body))
        return 0;
    return request.ReadAnswer(wait.answer) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Daily download

bool CFNKNetworkDlg::StartDownload(const std::string& body, const std::string& path)
{
    if (m_phase != kIdle)
        return false;
    m_owner.Log("NDDS", {});
    m_connectionFailed.store(false);
    m_cancelled.store(false);
    m_progress.store(0);
    m_body = body;
    m_downloadPath = path;

    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(m_downloadPath).parent_path(), ec);
    m_file = std::fopen(m_downloadPath.c_str(), "wb");
    if (m_file) {
        // Chunks are 4 KiB; writing them to disk in larger pieces keeps the
        // transfer from being held up by one system call per chunk.
        // (The C library ignores the size unless it is given the buffer.)
        if (!m_fileBuffer)
            m_fileBuffer = std::make_unique<char[]>(kFileBufferSize);
        std::setvbuf(m_file, m_fileBuffer.get(), _IOFBF, kFileBufferSize);
    }
    if (!m_file) {
        // Nothing can be received without the file: fail at once, visibly.
        m_owner.Log("NDDR", {"NG"});
        ShowFailure(kMsgDownloadFailed);
        m_owner.OnDownloadFailed();
        return true;
    }
    RefreshProgress();
    m_view.ShowProgress();
    // No worker starts here: the first timer tick sees kRequest with no thread and starts the
    // phase-1 worker.
    m_phase = kRequest;
    StartTimer();
    return true;
}

void CFNKNetworkDlg::Cancel()
{
    if (m_phase == kIdle || m_cancelled.load())
        return;
    // The flag alone ends the download: the worker returns 0, and the tick that joins it, finding
    // the flag still set, reports a cancel rather than a failure.
    m_cancelled.store(true);
    m_view.SetWaitCursor(true);
    RefreshProgress();
    {
        // The transfer is aborted rather than its thread killed: the worker
        // returns from its blocked read at once and ends with failure.
        std::lock_guard lock(m_requestMutex);
        if (m_request)
            m_request->Cancel();
    }
    m_view.SetWaitCursor(false);
    m_view.ShowMessage(kMsgDownloadCancelled, UserMessageText(kMsgDownloadCancelled));
    m_view.HideProgress();
}

CFNKHttpRequest& CFNKNetworkDlg::CreateDownloadRequest()
{
    auto request = std::make_unique<CFNKHttpRequest>(RequestKind::Download,
                                                     m_owner.EndpointUrl(RequestKind::Download), m_settings);
    std::lock_guard lock(m_requestMutex);
    m_request = std::move(request);
    // Checked after storing under the lock: Cancel sets the flag before it takes the lock, so a
    // racing cancel is either seen here or finds m_request set.
    if (m_cancelled.load())
        m_request->Cancel();
    return *m_request;
}

void CFNKNetworkDlg::StartTimer()
{
    std::weak_ptr<CFNKNetworkDlg*> self = m_self;
    m_timer = m_loop.StartTimer(std::chrono::milliseconds(kDownloadTimerMs), [self] {
        if (auto alive = self.lock())
            (*alive)->OnTimer();
    });
}

void CFNKNetworkDlg::StopTimer()
{
    if (m_timer != 0) {
        m_loop.StopTimer(m_timer);
        m_timer = 0;
    }
}

bool CFNKNetworkDlg::StartWorker(Worker& worker, std::function<int()> body)
{
    worker.ended.store(false);
    worker.exitCode.store(0);
    try {
        // The thread writes exitCode before ended, so a tick that sees ended reads the final code.
        worker.thread = std::thread([&worker, body = std::move(body)] {
            int code = 0;
            try {
                code = body();
            } catch (...) {
                code = 0;
            }
            worker.exitCode.store(code);
            worker.ended.store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CFNKNetworkDlg::OnTimer()
{
    Worker& worker = m_phase == kRequest ? m_phase1 : m_phase2;
    if (m_phase == kIdle) {
        StopTimer();
        return;
    }
    // Each phase spans several ticks: one starts the worker, later ones poll ended, and the one
    // that sees it joins the worker and acts on the code.
    if (!worker.Exists()) {
        bool started = m_phase == kRequest ? StartWorker(worker, [this] { return RequestPhaseWork(); })
                                           : StartWorker(worker, [this] { return TransferPhaseWork(); });
        if (!started) {
            // No thread: the same end as a worker that failed.
            worker.ended.store(true);
            worker.exitCode.store(0);
        }
        return;
    }
    if (!worker.ended.load())
        return;
    worker.thread.join();
    worker.thread = std::thread();
    int code = worker.exitCode.load();

    if (m_phase == kRequest) {
        if (code == 1) {
            m_phase = kTransfer; // the next tick starts the transfer
            return;
        }
        StopTimer();
        m_owner.Log("NDDR", {"NG"});
        FinishFailedDownload();
        return;
    }

    StopTimer();
    m_view.HideProgress();
    ReleaseRequest();
    // fclose writes out what the full buffer still holds; a close that fails leaves the file
    // incomplete, so it counts as a failure.
    bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    m_phase = kIdle;
    // A cancel that arrives after the worker's last read still turns a complete transfer into a
    // cancel.
    bool ok = code == 1 && closed && !m_cancelled.load();
    m_owner.Log("NDDR", {ok ? "OK" : "NG"});
    if (ok) {
        m_owner.OnDailyDataDownloaded(m_downloadPath);
    } else {
        FinishFailedDownload();
    }
    m_cancelled.store(false);
}

void CFNKNetworkDlg::FinishFailedDownload()
{
    // Also runs for phase-1 failures, when the file is open but empty; removal errors are ignored.
    CloseAndDeleteFile();
    ReleaseRequest();
    m_phase = kIdle;
    m_view.HideProgress();
    // Cancel has already shown the cancel message, so a cancelled download only tells the owner.
    if (!m_cancelled.load()) {
        ShowFailure(kMsgDownloadFailed);
        m_owner.OnDownloadFailed();
    } else {
        m_owner.OnDownloadCancelled();
    }
    m_cancelled.store(false);
}

void CFNKNetworkDlg::CloseAndDeleteFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    std::error_code ec;
    std::filesystem::remove(m_downloadPath, ec);
}

void CFNKNetworkDlg::ReleaseRequest()
{
    std::lock_guard lock(m_requestMutex);
    // Taken under the lock so that Cancel and the destructor never call into a request that is
    // being destroyed.
    m_request.reset();
}

int CFNKNetworkDlg::RequestPhaseWork()
{
    if (IsCancelled())
        return 0;
    CFNKHttpRequest& request = CreateDownloadRequest();
    if (!request.IsOpen() || !request.Send(m_body)) {
        // Set only when the request cannot be opened or sent, not for an error status or a failed
        // read.
        m_connectionFailed.store(true);
        return 0;
    }
    // An error page is not a package: without this its first line would
    // pass and the page would be kept as the day's download.
    if (request.StatusCode() >= 400)
        return 0;
    std::string firstLine;
    // The first line is consumed here and never written to the file; the transfer phase goes on
    // reading the same request after it.
    return request.ReadLine(firstLine) ? 1 : 0;
}

int CFNKNetworkDlg::TransferPhaseWork()
{
    CFNKHttpRequest* request = nullptr;
    {
        std::lock_guard lock(m_requestMutex);
        // Only the pointer is taken under the lock; m_request keeps ownership and is released on
        // the loop's thread after this worker is joined.
        request = m_request.get();
    }
    if (!request)
        return 0;
    std::array<uint8_t, kChunkSize> chunk{};
    // The bar moves one step per chunk up to the last step. For example, with 20 steps and 8
    // chunks it stands at 8 when the body ends, and the loop below animates steps 9 to 20.
    int position = m_progress.load();
    for (;;) {
        if (IsCancelled())
            return 0;
        size_t n = request->ReadChunk(chunk.data(), chunk.size());
        if (n == 0) {
            // A body cut off by the network is a failure, not an end.
            if (request->ReadFailed())
                return 0;
            while (position < kProgressSteps) {
                AdvanceProgress(++position);
                std::this_thread::sleep_for(std::chrono::milliseconds(kProgressAnimationStepMs));
            }
            return 1;
        }
        // A short write fails the transfer; the tick that joins the worker then deletes the file.
        if (std::fwrite(chunk.data(), 1, n, m_file) != n)
            return 0;
        if (position < kProgressSteps)
            AdvanceProgress(++position);
    }
}

void CFNKNetworkDlg::AdvanceProgress(int position)
{
    position = std::min(position, kProgressSteps);
    m_progress.store(position);
    // The task carries the step it shows, so the bar passes through every
    // step even when the loop runs the tasks late.
    std::weak_ptr<CFNKNetworkDlg*> self = m_self;
    m_loop.Post([self, position] {
        if (auto alive = self.lock())
            (*alive)->RefreshProgress(position);
    });
}

void CFNKNetworkDlg::RefreshProgress()
{
    RefreshProgress(m_progress.load());
}

void CFNKNetworkDlg::RefreshProgress(int position)
{
    m_view.SetProgress(0, kProgressSteps, position, StatusTextAt(position));
}

std::string CFNKNetworkDlg::StatusText() const
{
    return StatusTextAt(m_progress.load());
}

std::string CFNKNetworkDlg::StatusTextAt(int position) const
{
    // While a cancel is pending, the text says cancelling whatever the position; once the dialog
    // is idle again, the percentage returns.
    if (m_cancelled.load() && m_phase != kIdle)
        return UserMessageText(kMsgCancelling);
    // Integer division rounds down: with 20 steps, position 7 gives 35.
    int percent = position * 100 / kProgressSteps;
    return UserMessageText(kMsgDownloading) + " " + std::to_string(percent) + "％";
}

} // namespace fnk::net
