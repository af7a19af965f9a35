// vantrelle-tool net: the exchanges with the service run by the same
// application controller and network code as the program, without
// windows. Each subcommand prints what happened as JSON on stdout and exits
// non-zero when the exchange failed.
#include "ToolCommand.h"

#include "CFNKMovieImageService.h"
#include "MovieGuiApp.h"

#include "CFNKNetworkService.h"
#include "CFNKPlainEventLoop.h"
#include "INetworkProgressView.h"
#include "UserMessages.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKOutfit.h"
#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"
#include "data/DataPaths.h"
#include "data/DataRoots.h"
#include "data/CFNKEdition.h"
#include "data/CFNKEventLog.h"
#include "data/CFNKSettings.h"
#include "data/RequestBodies.h"
#include "logic/CFNKCalendarObserver.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKController.h"
#include "logic/CFNKControllerObserver.h"
#include "logic/DownloadRecord.h"
#include "logic/ProcessStartup.h"
#include "logic/ProgramClock.h"
#include "logic/WebPageOpener.h"

#include <charconv>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The verb comes first; the six answer options are used by register and modify, --keep only by
// download and --months only by complete.
constexpr const char* kUsage =
    "register|modify|download|complete --data ROOT [--today YYYYMMDD] [--timeout-ms N] [--log DIR] "
    "[--sex N --work N --env N --magazine N --age N --area N] [--keep] [--months YYYYMM,...]: runs one exchange "
    "with the edition's service through the application controller and prints the outcome as JSON; "
    "exit 1 when it failed";

// The order must match the writers array in Questionnaire, which pairs the two by index.
const char* const kAnswerOptions[] = {"sex", "work", "env", "magazine", "age", "area"};

// The optional reason is printed before the usage line; the exit code is always 2.
int Usage(const std::string& why = {})
{
    if (!why.empty())
        std::cerr << "net: " << why << "\n";
    std::cerr << "usage: vantrelle-tool net " << kUsage << "\n";
    return 2;
}

// At most 9 characters, so the number always fits an int; low and high are both inclusive.
bool ParseNumber(const std::string& text, int& out, int low, int high)
{
    if (text.empty() || text.size() > 9)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= low && out <= high;
}

std::string Quoted(const std::string& s) { return "\"" + tool::JsonEscape(s) + "\""; }

/// The progress window of the download, as lines on stderr.
class TextProgressView : public fnk::net::INetworkProgressView {
public:
    void ShowProgress() override {}
    void HideProgress() override {}
    // A line is printed only when the position changes; maxPosition keeps the furthest position
    // reached, which becomes "progress" in the JSON.
    void SetProgress(int, int upper, int position, const std::string& statusText) override
    {
        if (position != m_last) {
            m_last = position;
            std::cerr << "net: " << statusText << " (" << position << "/" << upper << ")\n";
        }
        maxPosition = std::max(maxPosition, position);
    }
    void SetWaitCursor(bool) override {}
    void ShowMessage(int messageId, const std::string& text) override
    {
        // Message IDs are collected, and each message's text is echoed on stderr.
        messages.push_back(messageId);
        std::cerr << "net: message " << messageId << ": " << text << "\n";
    }
    int maxPosition = 0;
    std::vector<int> messages;

private:
    int m_last = -1;
};

/// The network layer handed to the controller: the program's own, with the
/// end of a download and the answers noted for the report.
class ObservedNetwork : public NetworkInterface {
public:
    // Wraps the program's CFNKNetworkService on the same loop and view, and records answer, error
    // and the end of a download for the report.
    ObservedNetwork(fnk::net::INetworkEventLoop& loop, fnk::net::INetworkProgressView& view,
                    fnk::net::TransportSettings transport)
        : m_inner(loop, view, transport)
    {
    }
    std::optional<std::string> RegisterClient(const std::string& body) override
    {
        // answer holds the most recent answer, from either the new-client or the completion
        // exchange.
        answer = m_inner.RegisterClient(body);
        if (!answer)
            error = "the new-client exchange failed";
        return answer;
    }
    bool ModifyClient(const std::string& body) override
    {
        const bool ok = m_inner.ModifyClient(body);
        if (!ok)
            error = "the modify-client exchange failed";
        return ok;
    }
    std::optional<std::string> CompleteCalendars(const std::string& body) override
    {
        answer = m_inner.CompleteCalendars(body);
        if (!answer)
            error = "the completion exchange failed";
        return answer;
    }
    bool StartDownload(const std::string& body, const fs::path& target, DownloadHandlers handlers) override
    {
        DownloadHandlers wrapped;
        // The controller's own handler runs before downloadEnded is set, so the wait in Download
        // ends only after the controller has dealt with the file. If the size cannot be read,
        // file_size returns the all-ones value, which becomes -1 here.
        wrapped.succeeded = [this, h = handlers](const fs::path& file) {
            std::error_code ec;
            downloadedBytes = static_cast<int64_t>(fs::file_size(file, ec));
            downloadOk = true;
            if (h.succeeded)
                h.succeeded(file);
            downloadEnded = true;
        };
        // cancelled chooses the error text; downloadEnded is again set last.
        wrapped.failed = [this, h = handlers](bool cancelled) {
            error = cancelled ? "the download was cancelled" : "the download failed";
            if (h.failed)
                h.failed(cancelled);
            downloadEnded = true;
        };
        return m_inner.StartDownload(body, target, std::move(wrapped));
    }

    std::optional<std::string> answer;
    std::string error;
    bool downloadEnded = false;
    bool downloadOk = false;
    int64_t downloadedBytes = 0;

private:
    fnk::net::CFNKNetworkService m_inner;
};

class RecordingOpener : public WebPageOpener {
public:
    // Records the address instead of opening a page and reports success, so complete can print the
    // page it would have shown.
    bool OpenWebPage(const std::string& address) override
    {
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

/// The windows' side of the messages the exchanges send.
class Listener : public CFNKControllerObserver {
public:
    // Records what the controller reports to its windows, for the JSON and exit code of register.
    void OnNewClientId(const std::string& id) override { newId = id; }
    void OnClientIdRefused() override { refused = true; }
    void OnDailyDownloadFailed() override { downloadFailed = true; }
    void OnRegistrationFailed() override { registrationFailed = true; }
    void OnCompletionFailed() override { completionFailed = true; }
    std::string newId;
    bool refused = false, downloadFailed = false, registrationFailed = false, completionFailed = false;
};

class CalendarListener : public CFNKCalendarObserver {
public:
    void OnAskOverwrite(bool& overwrite) override { overwrite = false; } // never replace a kept day
    void OnAskSaveDate(std::string&) override {}                         // no date: a Free one is not kept
    void OnSaveFailed() override { saveFailed = true; }
    bool saveFailed = false;
};

/// The process-wide objects of the program over one data root, made and
/// torn down by the program's own start-up and tear-down.
class World {
public:
    // net and pages are taken before ownership moves into services, and stay valid while objects
    // lives.
    World(const fnk::DataPaths& paths, std::optional<ProgramDate> realDate, fnk::net::TransportSettings transport)
    {
        ProcessServices services;
        services.eventLoop = &loop;
        services.imageService = std::make_unique<fnk::swf::CFNKMovieImageService>(paths.tempFolder);
        auto network = std::make_unique<ObservedNetwork>(loop, view, transport);
        auto opener = std::make_unique<RecordingOpener>();
        net = network.get();
        pages = opener.get();
        services.network = std::move(network);
        services.opener = std::move(opener);
        // With --today, the program's real date comes from the given day rather than the system
        // clock.
        if (realDate)
            services.realDate = [d = *realDate] { return d; };
        objects = CreateProcessObjects(paths, std::move(services));
        // The calendar and listener are attached as windows, so the exchanges' messages reach
        // them.
        objects->AttachWindow(calendar);
        objects->AttachWindow(listener);
    }
    // Detaches the windows before the objects are destroyed. loop and view are declared before
    // objects, so they outlive the network code that refers to them.
    ~World()
    {
        objects->DetachWindow(listener);
        objects->DetachWindow(calendar);
        objects.reset();
    }

    fnk::net::CFNKPlainEventLoop loop;
    TextProgressView view;
    ObservedNetwork* net = nullptr;
    RecordingOpener* pages = nullptr;
    Listener listener;
    CalendarListener calendar;
    std::unique_ptr<ProcessObjects> objects;
};

std::string StoredId()
{
    std::string id;
    // An empty string stands for no stored identity, whether the file is missing or unreadable.
    if (!CFNKClientIdFile::Get().Load(id))
        return {};
    return id;
}

int Questionnaire(World& world, const tool::Args& args, bool wantRegistered)
{
    // register needs an unregistered client and modify a registered one; the mismatch is reported
    // without any exchange.
    const bool registered = CFNKController::IsRegistered(fnk::RequestBodies::EncodedClientId(CFNKClientIdFile::Get()));
    if (registered != wantRegistered) {
        std::cerr << "net: " << (registered ? "the client is registered already: use modify"
                                            : "the client is not registered yet: use register")
                  << "\n";
        return 1;
    }
    CFNKSettings& settings = CFNKSettings::Get();
    // Pointers to member functions in the order of kAnswerOptions, so writers[i] saves the answer
    // given as --kAnswerOptions[i].
    bool (CFNKSettings::*writers[])(int) = {&CFNKSettings::WriteSex,      &CFNKSettings::WriteOccupation,
                                            &CFNKSettings::WriteEnvironment, &CFNKSettings::WriteMagazine,
                                            &CFNKSettings::WriteAge,      &CFNKSettings::WriteAddress};
    for (size_t i = 0; i < 6; ++i) {
        if (!tool::HasFlag(args, kAnswerOptions[i]))
            continue;
        int value = 0;
        // Run has already checked every given answer, so the result here is not tested.
        ParseNumber(tool::OptionValue(args, kAnswerOptions[i]), value, 0, 9999); // checked before
        if (!(settings.*writers[i])(value)) {
            std::cerr << "net: the answers cannot be saved in fennock.ini\n";
            return 1;
        }
    }
    const bool ok = CFNKController::Get().SendQuestionnaire();
    std::ostringstream o;
    o << "{\"exchange\":" << Quoted(wantRegistered ? "modify" : "register") << ",\"ok\":" << (ok ? "true" : "false");
    // Only register reports the service's answer and whether the identity it returned was refused.
    if (!wantRegistered) {
        o << ",\"answer\":" << (world.net->answer ? Quoted(*world.net->answer) : "null")
          << ",\"refused\":" << (world.listener.refused ? "true" : "false");
    }
    const std::string stored = StoredId();
    o << ",\"clientId\":" << (stored.empty() ? "null" : Quoted(stored));
    if (!world.net->error.empty())
        o << ",\"error\":" << Quoted(world.net->error);
    o << "}\n";
    std::cout << o.str();
    if (!ok)
        return 1;
    // register also fails when the returned identity was refused or none ended up stored, even
    // though the exchange itself succeeded.
    if (!wantRegistered && (world.listener.refused || stored.empty())) {
        std::cerr << "net: the service's identity was refused; nothing was stored\n";
        return 1;
    }
    return 0;
}

int Download(World& world, bool keep)
{
    CFNKController& controller = CFNKController::Get();
    // false means a download is already in progress; the controller starts nothing then.
    if (!controller.StartDailyDownload()) {
        std::cerr << "net: a download is running already\n";
        return 1;
    }
    // Runs the event loop until one of the wrapped handlers in ObservedNetwork sets downloadEnded.
    world.loop.RunUntil([&] { return world.net->downloadEnded; });

    const fnk::DataPaths& paths = world.objects->Paths();
    const fs::path record = paths.downloadRecord;
    const int today = ProgramClock::Get().TodayNumber();
    int packageDate = 0;
    bool recorded = false;
    try {
        // The package counts as accepted only when the download record exists and names today as
        // its download day. A record that cannot be read counts as not accepted.
        recorded = DownloadRecord::Exists(record) && DownloadRecord::ReadDownloadDay(record) == today;
        if (recorded)
            packageDate = DownloadRecord::ReadPackageDate(record);
    } catch (const std::exception&) {
        recorded = false;
    }
    // kept is true when the collection already holds the package's date, even without --keep.
    bool kept = packageDate != 0 && CFNKCollection::Instance().HasDate(packageDate);
    std::string keepError;
    if (keep && recorded && !kept) {
        // The calendar's "keep" command: the exchanger's saving path.
        CFNKCalenderMessanger& messanger = CFNKCalenderMessanger::Get();
        if (messanger.Current() == nullptr) {
            keepError = "no character is current";
        } else {
            messanger.SaveToDiary();
            kept = CFNKCollection::Instance().HasDate(packageDate);
            // The cause is guessed from the calendar's saveFailed flag; without it, the day is
            // taken to lie outside the edition's period.
            if (!kept)
                keepError = world.calendar.saveFailed ? "keeping the character failed"
                                                      : "the day lies outside the edition's period";
        }
    }

    std::ostringstream o;
    o << "{\"exchange\":\"download\",\"ok\":" << (world.net->downloadOk ? "true" : "false")
      << ",\"bytes\":" << world.net->downloadedBytes << ",\"progress\":" << world.view.maxPosition
      << ",\"today\":" << today << ",\"packageDate\":" << packageDate
      << ",\"packageAccepted\":" << (recorded ? "true" : "false") << ",\"kept\":" << (kept ? "true" : "false")
      << ",\"file\":" << Quoted(paths.downloadFile);
    // Only the first applicable error is printed: a network error, then a refused package, then a
    // failed keep.
    if (!world.net->error.empty())
        o << ",\"error\":" << Quoted(world.net->error);
    else if (world.net->downloadOk && !recorded)
        o << ",\"error\":\"the downloaded package was refused\"";
    else if (!keepError.empty())
        o << ",\"error\":" << Quoted(keepError);
    o << "}\n";
    std::cout << o.str();
    // A failed download or a refused package exits 1; with --keep, a day left unkept also exits 1.
    if (!world.net->downloadOk || !recorded)
        return 1;
    return keep && !kept ? 1 : 0;
}

/// The months of "YYYYMM,YYYYMM,..." (empty text: none), or nothing when malformed.
std::optional<std::vector<fnk::ReportMonth>> ParseMonths(const std::string& list)
{
    std::vector<fnk::ReportMonth> months;
    size_t pos = 0;
    // An empty list gives no months. "202401,202412" gives {2024,1} and {2024,12}; "202413" and a
    // trailing comma, whose empty part is not 6 digits, are refused.
    while (!list.empty()) {
        const size_t comma = list.find(',', pos);
        const std::string m = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        int value = 0;
        if (m.size() != 6 || !ParseNumber(m, value, 0, 999999) || value % 100 < 1 || value % 100 > 12)
            return std::nullopt;
        months.push_back({value / 100, value % 100});
        if (comma == std::string::npos)
            break;
        pos = comma + 1;
    }
    return months;
}

int Complete(World& world, const tool::Args& args)
{
    // Run has already refused a malformed --months, so the optional is dereferenced without a
    // check.
    const std::vector<fnk::ReportMonth> months = *ParseMonths(tool::OptionValue(args, "months"));
    const bool ok = CFNKController::Get().ReportCompletion(months);
    std::ostringstream o;
    o << "{\"exchange\":\"complete\",\"ok\":" << (ok ? "true" : "false")
      << ",\"code\":" << (world.net->answer ? Quoted(*world.net->answer) : "null")
      << ",\"page\":" << (world.pages->opened.empty() ? "null" : Quoted(world.pages->opened.back()));
    if (!world.net->error.empty())
        o << ",\"error\":" << Quoted(world.net->error);
    else if (!ok)
        o << ",\"error\":\"no valid client identity is stored\"";
    o << "}\n";
    std::cout << o.str();
    return ok ? 0 : 1;
}

int Run(const tool::Args& args)
{
    if (args.empty())
        return Usage();
    const std::string what = args[0];
    const tool::Args rest(args.begin() + 1, args.end());
    // These options take a value; a listed option in last place has none and falls through to the
    // error.
    static const std::set<std::string> withValue = {"--data", "--today", "--timeout-ms", "--log", "--months",
                                                    "--sex",  "--work",  "--env",        "--magazine", "--age",
                                                    "--area"};
    for (size_t i = 0; i < rest.size(); ++i) {
        if (withValue.count(rest[i]) && i + 1 < rest.size()) {
            ++i;
            continue;
        }
        // --keep takes no value and is accepted only for download.
        if (rest[i] == "--keep" && what == "download")
            continue;
        return Usage("unexpected argument \"" + rest[i] + "\"");
    }
    if (what != "register" && what != "modify" && what != "download" && what != "complete")
        return Usage("unknown exchange \"" + what + "\"");
    if (tool::HasFlag(rest, "months") && what != "complete")
        return Usage("--months belongs to complete");
    for (const char* answer : kAnswerOptions) {
        int value = 0;
        if (tool::HasFlag(rest, answer) && !ParseNumber(tool::OptionValue(rest, answer), value, 0, 9999))
            return Usage(std::string("--") + answer + " wants a number 0 to 9999");
    }
    if (tool::HasFlag(rest, "months") && !ParseMonths(tool::OptionValue(rest, "months")))
        return Usage("--months wants YYYYMM values joined by \",\"");
    const fs::path root = tool::OptionValue(rest, "data");
    if (root.empty())
        return Usage("--data ROOT is required");
    std::error_code ec;
    if (!fs::is_directory(root, ec)) {
        std::cerr << "net: the data root " << root << " does not exist (lay it out with install-data)\n";
        return 1;
    }

    std::optional<ProgramDate> realDate;
    if (tool::HasFlag(rest, "today")) {
        int d = 0;
        // The date must lie within the range, with a month of 1..12 and a day of 1..31: 20241301
        // is refused for its month.
        if (!ParseNumber(tool::OptionValue(rest, "today"), d, 19000101, 29991231) || d / 100 % 100 < 1 ||
            d / 100 % 100 > 12 || d % 100 < 1 || d % 100 > 31)
            return Usage("--today wants YYYYMMDD");
        realDate = ProgramDate{d / 10000, d / 100 % 100, d % 100};
    }
    fnk::net::TransportSettings transport;
    if (tool::HasFlag(rest, "timeout-ms")) {
        int ms = 0;
        if (!ParseNumber(tool::OptionValue(rest, "timeout-ms"), ms, 1, 600000))
            return Usage("--timeout-ms wants 1 to 600000");
        transport.stallTimeoutMs = ms;
        // The connect timeout is twice the stall timeout: --timeout-ms 5000 gives 5000 and 10000
        // ms.
        transport.connectTimeoutMs = 2 * static_cast<int64_t>(ms);
    }
    if (tool::HasFlag(rest, "log"))
        fnk::CFNKEventLog::Open(tool::OptionValue(rest, "log"));

    // Pictures of kept days are drawn with the movie engine.
    fnk::swf::MovieGuiApp::EnsureInstance();
    // Every path is derived as the program derives it, with the data root
    // given; the trade folder stays on the user's desktop.
    fnk::DataRoots roots = fnk::FindDataRoots({});
    roots.dataRoot = root.string();
    const fnk::DataPaths paths = fnk::MakeDataPaths(roots);
    for (const std::string& folder : {paths.tempFolder, paths.itemsFolder, paths.freeFolder})
        fs::create_directories(folder, ec);

    int rc = 1;
    try {
        // World is built inside the try, so a failure while starting the program's objects is
        // reported and exits 1.
        World world(paths, realDate, transport);
        if (what == "register" || what == "modify")
            rc = Questionnaire(world, rest, what == "modify");
        else if (what == "download")
            rc = Download(world, tool::HasFlag(rest, "keep"));
        else
            rc = Complete(world, rest);
    } catch (const std::exception& e) {
        std::cerr << "net: " << e.what() << "\n";
        rc = 1;
    }
    // Runs after the try on every path, once World and its objects are already destroyed.
    fnk::CFNKEventLog::Close();
    return rc;
}

const tool::ToolCommandRegistration kRegistration("net", kUsage, Run);

} // namespace
