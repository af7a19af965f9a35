#pragma once
// The application controller: the service side of the logic. It registers
// the client from the questionnaire, fetches the daily package, reports
// completed months and opens the DIVOROVARU ZAR page. The exchanges
// themselves run behind NetworkInterface; the controller builds the bodies,
// writes the event log, keeps the client identity and the download record,
// and tells the windows what happened through its messages.
//
// The controller observes itself: on 10601 it stores the new identity in
// client.ini. Like every logic object it belongs to the user-interface
// thread; an identity announced from a worker thread is handed to that
// thread through the event loop, so the windows always hear 10601 and
// 60521 there.
//
// The exchanges wait in a nested event loop. When the controller is
// destroyed during such a wait (the session ended meanwhile), the
// operation returns false at once and sends nothing.

#include "logic/CFNKControllerObserver.h"
#include "logic/CFNKSubject.h"
#include "logic/NetworkInterface.h"
#include "logic/WebPageOpener.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fnk {
class IEventLoop;
struct ReportMonth;
}

class CFNKController : public CFNKSubject, public CFNKControllerObserver {
public:
    struct Paths {
        std::string downloadFile;   ///< dl.fnk
        std::string downloadRecord; ///< dlrecord.ini
    };

    /// loop is the user-interface thread's event loop (not owned), through
    /// which results announced on other threads are delivered; without one
    /// such an announcement is a programming error.
    CFNKController(std::unique_ptr<NetworkInterface> network, std::unique_ptr<WebPageOpener> opener,
                   Paths paths, fnk::IEventLoop* loop = nullptr);
    ~CFNKController() override;

    /// Sends the questionnaire answers kept in the settings: as a
    /// modification for a registered client, else as a new registration
    /// whose answer goes to OnClientIdReceived. True when the exchange
    /// succeeded (a refused identity counts as success); on failure sends
    /// 60502.
    virtual bool SendQuestionnaire();
    /// Decodes the new-client answer line and announces the identity: 10601
    /// with the stored form (stored in client.ini by the controller's own
    /// handler), or 60521 when it does not decode. Returns the decoder's
    /// result code. Callable on any thread: off the user-interface thread
    /// the announcement is posted to the event loop and made there (not at
    /// all when the controller is gone by then).
    virtual int OnClientIdReceived(const std::string& answerLine);
    /// True when the download record names today and dl.fnk can be read.
    /// No record at all (a first run) answers false so that the download
    /// runs; a record too short to hold a date raises.
    virtual bool IsTodaysPackagePresent();
    /// Starts the daily download in the background. False when the network
    /// layer is busy with one already.
    virtual bool StartDailyDownload();
    /// The download succeeded: shows the package's character, keeps it in
    /// the diary when its date lies in the edition's period, and writes the
    /// download record. A failure on the way sends 10001 with no character
    /// and leaves the record as it was.
    virtual void OnDailyDataDownloaded(const std::string& path);
    /// The download failed (not cancelled): 60501, then the calendar is
    /// reset to no character (10001).
    virtual void OnDownloadFailed();
    /// Reports the months as complete and opens the DIVOROVARU ZAR page with
    /// the one-time code. False, with 60511 sent, on any failure (also when
    /// no valid identity is stored); no page is opened then.
    virtual bool ReportCompletion(const std::vector<fnk::ReportMonth>& months);
    /// The calendar shows no character: the exchanger drops its current one
    /// and 10001 goes out with none.
    virtual void ResetCalendar();

    /// Stores a new identity in client.ini (the 10601 handler).
    void OnNewClientId(const std::string& storedId) override;

    /// A client counts as registered when its identity for requests is not
    /// empty and its leading decimal digits read as a non-zero number.
    static bool IsRegistered(const std::string& encodedId);
    /// The page address: DIVOROVARU ZAR address, "client_id=", a freshly
    /// encoded identity, "&otc=" and the code (bytes outside letters,
    /// digits and "-._~" percent-encoded). Empty when no valid identity is
    /// stored.
    static std::string DivorovaruZarAddress(const std::string& oneTimeCode);

    NetworkInterface& Network() { return *m_network; }
    const Paths& GetPaths() const { return m_paths; }

    /// The process-wide controller: Create replaces an earlier one; Get
    /// raises null_exception when there is none.
    static CFNKController& Create(std::unique_ptr<NetworkInterface> network,
                                  std::unique_ptr<WebPageOpener> opener, Paths paths,
                                  fnk::IEventLoop* loop = nullptr);
    static CFNKController& Get();
    static CFNKController* Find();
    static void Destroy();

private:
    void AnnounceClientId(int result, const std::string& stored);

    std::unique_ptr<NetworkInterface> m_network;
    std::unique_ptr<WebPageOpener> m_opener;
    Paths m_paths;
    fnk::IEventLoop* m_loop = nullptr;
    std::mutex m_storeMutex;
};
