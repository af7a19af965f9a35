/*
 * Runs the controller's network work and acts on its results. It registers a new client or updates
 * a known one with the questionnaire answers. It fetches the daily package and hands it to the
 * calendar exchanger. It sends the completion report and opens a web page with the returned
 * one-time code. A LifeToken check follows each blocking network call, so a controller destroyed
 * during the wait is not touched. An identity decoded off the owner thread is posted to the event
 * loop before the windows hear of it.
 */
#include "logic/CFNKController.h"

#include "LibraryErrors.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "data/CFNKEventLog.h"
#include "data/CFNKSettings.h"
#include "data/RequestBodies.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CalendarMath.h"
#include "logic/DownloadRecord.h"
#include "logic/IEventLoop.h"
#include "logic/LogicText.h"
#include "logic/MessageCodes.h"
#include "logic/ProgramClock.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace {

std::unique_ptr<CFNKController> g_controller;

// Reads the stored identity on every call, so an identity stored since is used at once.
std::string EncodedClientId()
{
    return fnk::RequestBodies::EncodedClientId(CFNKClientIdFile::Get());
}

int ProgramToday()
{
    return ProgramClock::CurrentToday().Number();
}

bool CanOpenForReading(const std::string& path)
{
    // Only whether the file opens is tested; its contents are not read.
    std::ifstream in(path, std::ios::binary);
    return in.is_open();
}

} // namespace

CFNKController::CFNKController(std::unique_ptr<NetworkInterface> network, std::unique_ptr<WebPageOpener> opener,
                               Paths paths, fnk::IEventLoop* loop)
    : m_network(std::move(network)), m_opener(std::move(opener)), m_paths(std::move(paths)), m_loop(loop)
{
    // Both collaborators are required; a missing one raises before the controller adds itself as
    // an observer.
    if (!m_network || !m_opener)
        throw null_exception();
    // The controller listens to its own messages and removes itself in the destructor.
    AddObserver(this);
}

CFNKController::~CFNKController()
{
    RemoveObserver(this);
}

bool CFNKController::SendQuestionnaire()
{
    const std::string encoded = EncodedClientId();
    const fnk::QuestionnaireAnswers answers =
        fnk::RequestBodies::AnswersFrom(CFNKSettings::Get(), CFNKEdition::Get());
    // A registered client has its answers updated; otherwise a new client is registered.
    if (IsRegistered(encoded)) {
        const std::string body = fnk::RequestBodies::ModifyClient(encoded, answers);
        fnk::LogEvent(fnk::kLogModifySent, fnk::kLogTerm);
        const std::weak_ptr<const void> life = LifeToken();
        const bool sent = m_network->ModifyClient(body);
        if (life.expired())
            return false; // torn down during the wait
        if (!sent) {
            Notify(fnk::msg::kRegistrationFailed);
            return false;
        }
        fnk::LogEvent(fnk::kLogModifyDone, fnk::kLogTerm);
        return true;
    }
    const std::string body = fnk::RequestBodies::NewClient(answers);
    fnk::LogEvent(fnk::kLogNewClientSent, fnk::kLogTerm);
    const std::weak_ptr<const void> life = LifeToken();
    const std::optional<std::string> answer = m_network->RegisterClient(body);
    if (life.expired())
        return false; // torn down during the wait: nothing may be stored
    if (!answer) {
        Notify(fnk::msg::kRegistrationFailed);
        return false;
    }
    // A refused identity still returns true here; only a missing answer counts as a failure.
    OnClientIdReceived(*answer);
    fnk::LogEvent(fnk::kLogNewClientAnswer, *answer, fnk::kLogTerm);
    return true;
}

int CFNKController::OnClientIdReceived(const std::string& answerLine)
{
    std::string stored;
    // Decode fills stored and returns a status; the caller gets the status at once, even when the
    // announcement is deferred.
    const int result = CFNKClientIdCodec::Decode(answerLine, stored);
    // On the owner thread, or when no loop was given, the windows are told at once.
    if (!OnOwnerThread() && m_loop != nullptr) {
        // The windows hear it on their own thread; the task does nothing
        // when the controller is gone by the time it runs (both happen on
        // that thread, so the test cannot race the destruction).
        const std::weak_ptr<const void> life = LifeToken();
        m_loop->Post([this, life, result, stored] {
            if (!life.expired())
                AnnounceClientId(result, stored);
        });
        return result;
    }
    AnnounceClientId(result, stored);
    return result;
}

void CFNKController::AnnounceClientId(int result, const std::string& stored)
{
    // Any status other than kOk sends only the refusal; the decoded text goes out only with kOk.
    if (result != CFNKClientIdCodec::kOk) {
        Notify(fnk::msg::kClientIdRefused);
        return;
    }
    std::string data = stored;
    Notify(fnk::msg::kClientIdReceived, &data);
}

void CFNKController::OnNewClientId(const std::string& storedId)
{
    // Runs on the user-interface thread (announcements from workers are
    // posted there); the lock also keeps client.ini whole should a tool
    // store an identity from elsewhere. Write errors are ignored: the
    // client then stays new and registers again next time.
    std::lock_guard<std::mutex> lock(m_storeMutex);
    CFNKClientIdFile::Get().Store(storedId);
}

bool CFNKController::IsTodaysPackagePresent()
{
    const int today = ProgramToday();
    // A first run has no record yet: the download is due. (A record that
    // exists but is too short still fails below.)
    const int recorded = DownloadRecord::Exists(m_paths.downloadRecord)
                             ? DownloadRecord::ReadDownloadDay(m_paths.downloadRecord)
                             : 0;
    const std::string recordedText = std::to_string(recorded);
    const std::string todayText = std::to_string(today);
    // The log records the recorded day, today and whether a download is due.
    fnk::LogEvent(fnk::kLogDownloadCheck, recordedText, todayText, recorded == today ? "NOTUPDATE" : "UPDATE",
                  fnk::kLogTerm);
    if (recorded != today)
        return false;
    // If the same day is recorded but the downloaded file cannot be opened, the download is still
    // due.
    return CanOpenForReading(m_paths.downloadFile);
}

bool CFNKController::StartDailyDownload()
{
    const std::string body = fnk::RequestBodies::DailyDownload(EncodedClientId());
    std::error_code ec;
    // Creates the download file's folder first; a failure to create it is ignored here.
    std::filesystem::create_directories(std::filesystem::path(m_paths.downloadFile).parent_path(), ec);
    fnk::LogEvent(fnk::kLogDownloadStart, fnk::kLogTerm);
    NetworkInterface::DownloadHandlers handlers;
    handlers.succeeded = [this](const std::filesystem::path& file) {
        fnk::LogEvent(fnk::kLogDownloadEnd, "OK", fnk::kLogTerm);
        OnDailyDataDownloaded(file.string());
    };
    // A cancelled download only logs NG; any other failure also runs OnDownloadFailed.
    handlers.failed = [this](bool cancelled) {
        fnk::LogEvent(fnk::kLogDownloadEnd, "NG", fnk::kLogTerm);
        if (!cancelled)
            OnDownloadFailed();
    };
    // Success and failure are handled by the callbacks above; the return value is whatever
    // StartDownload reports.
    return m_network->StartDownload(body, m_paths.downloadFile, std::move(handlers));
}

void CFNKController::OnDailyDataDownloaded(const std::string& path)
{
    try {
        std::unique_ptr<CFNKCharacter> character = CFNKCalenderMessanger::ReadCharacter(path);
        const int date = CFNKCalenderMessanger::DateOf(*character);
        const bool inPeriod = CFNKCalenderMessanger::IsKeepableDate(date);
        // A day the user keeps already (perhaps dressed since) is not
        // replaced by the same day's package fetched again.
        const bool keep = inPeriod && !CFNKCollection::Instance().HasDate(date);
        CFNKCalenderMessanger& messanger = CFNKCalenderMessanger::Get();
        // DateOf gives yyyymmdd, so 20020315 splits into year 2002 and month 3.
        messanger.ShowCharacter(date / 10000, date / 100 % 100, std::move(character));
        // The character is shown even when it is not kept, e.g. a day outside the period or one
        // the collection already holds.
        if (keep)
            messanger.KeepCurrentCharacter();
        // The record is written only after the character has been read and shown, so a read
        // failure leaves the old record and the download stays due.
        DownloadRecord record;
        record.downloadDay = ProgramToday();
        record.packageDate = date;
        // A failed write becomes an exception, so it ends in the same reset as a read failure.
        if (!record.Write(m_paths.downloadRecord))
            throw std::runtime_error("download record: " + m_paths.downloadRecord + ": cannot be written");
    } catch (const std::exception&) {
        // The calendar shows the failure movie; the exchanger must not keep
        // a character the window no longer shows.
        ResetCalendar();
    }
}

void CFNKController::OnDownloadFailed()
{
    Notify(fnk::msg::kDownloadFailed);
    // The current character is dropped too, so the calendar shows nothing after a failed download.
    ResetCalendar();
}

bool CFNKController::ReportCompletion(const std::vector<fnk::ReportMonth>& months)
{
    std::string body;
    try {
        // An invalid_argument while building the body counts as a failed report, and nothing is
        // sent.
        body = fnk::RequestBodies::Completion(EncodedClientId(), months);
    } catch (const std::invalid_argument&) {
        Notify(fnk::msg::kCompletionFailed);
        return false;
    }
    fnk::LogEvent(fnk::kLogCompletionSent, body, fnk::kLogTerm);
    const std::weak_ptr<const void> life = LifeToken();
    const std::optional<std::string> code = m_network->CompleteCalendars(body);
    if (life.expired())
        return false; // torn down during the wait: no page is opened
    if (!code) {
        Notify(fnk::msg::kCompletionFailed);
        return false;
    }
    fnk::LogEvent(fnk::kLogCompletionAnswer, fnk::kLogTerm);
    const std::string address = DivorovaruZarAddress(*code);
    // An empty address, which comes from an empty identity, counts as a failure.
    if (address.empty()) {
        Notify(fnk::msg::kCompletionFailed);
        return false;
    }
    m_opener->OpenWebPage(address);
    return true;
}

void CFNKController::ResetCalendar()
{
    // Find is used instead of Get, so a missing exchanger does not raise during the reset.
    if (CFNKCalenderMessanger* messanger = CFNKCalenderMessanger::Find())
        messanger->ClearCurrent();
    // kShowCharacter with null data tells the windows there is no character.
    Notify(fnk::msg::kShowCharacter, nullptr);
}

bool CFNKController::IsRegistered(const std::string& encodedId)
{
    // An identity that is empty or whose leading number is 0 counts as unregistered.
    return !encodedId.empty() && fnk::LeadingNumber(encodedId) != 0;
}

std::string CFNKController::DivorovaruZarAddress(const std::string& oneTimeCode)
{
    // Encoded afresh: the page address never carries the text the report
    // carried.
    const std::string fresh = EncodedClientId();
    if (fresh.empty())
        return {};
    // Only the one-time code is query-encoded; the identity is used as EncodedClientId returns it.
    return CFNKEdition::Get().DivorovaruZarPage() + "client_id=" + fresh + "&otc=" +
           fnk::EncodeQueryValue(oneTimeCode);
}

CFNKController& CFNKController::Create(std::unique_ptr<NetworkInterface> network,
                                       std::unique_ptr<WebPageOpener> opener, Paths paths,
                                       fnk::IEventLoop* loop)
{
    auto controller =
        std::make_unique<CFNKController>(std::move(network), std::move(opener), std::move(paths), loop);
    // The new controller is fully built before the old one is released, so a failed construction
    // leaves the old one in place.
    g_controller = std::move(controller);
    return *g_controller;
}

CFNKController& CFNKController::Get()
{
    // Get raises null_exception when no controller exists; Find returns null instead.
    if (!g_controller)
        throw null_exception();
    return *g_controller;
}

CFNKController* CFNKController::Find()
{
    return g_controller.get();
}

void CFNKController::Destroy()
{
    g_controller.reset();
}
