#include "StandInService.h"

#include "FormFields.h"
#include "data/CFNKClientIdCodec.h"
#include "logic/ProgramClock.h"

#include "MovieGuiApp.h"
#include "PackagePictures.h"
#include "SiteArt.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <ctime>
#include <regex>

namespace service {

namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kPng = "image/png";
// Browsers may keep pictures for a day (86400 seconds); the pages carrying a client's code use
// no-store instead.
constexpr const char* kPictureCaching = "public, max-age=86400";

// These are the form field names in slot order of ClientAnswers::answers. Answers reads exactly
// these six, so reordering them moves answers into different slots.
constexpr const char* kAnswerNames[6] = {"sex", "work", "env", "magazine", "age", "area"};
// This is the upper bound passed to FormFields::Number for every answer and for app_id.
constexpr int kMaxAnswer = 9999;
// This caps the months HandleComplete accepts in calendar_id. A longer list is refused as
// malformed, not truncated.
constexpr size_t kMaxReportedMonths = 24;

// Gives the reason phrase for the statuses the service sets. Any other code becomes the generic
// "Error", so a new status passed to SetErrorPage belongs in this switch.
const char* StatusText(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    default: return "Error";
    }
}

// Wraps body in a minimal HTML5 document. title and body are inserted verbatim, so callers pass
// ready markup.
std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
           "</title></head>\n<body>\n" + body + "</body></html>\n";
}

// Sets status 200 with an ASCII plain-text body; every successful POST program answers this way.
void SetText(HttpResponse& res, const std::string& text)
{
    res.status = 200;
    res.SetContent(text, "text/plain; charset=us-ascii");
}

/// The fields of a POST form body, or nothing with the error page set.
std::optional<std::map<std::string, std::string>> PostFields(const HttpRequest& req, HttpResponse& res)
{
    // Only the media-type prefix is compared, so a parameter such as "; charset=utf-8" after it is
    // still accepted.
    std::string type = req.Header("Content-Type");
    if (!type.starts_with("application/x-www-form-urlencoded")) {
        SetErrorPage(res, 415, "The request is not a URL-encoded form.");
        return std::nullopt;
    }
    std::string error;
    auto fields = FormFields::Parse(req.body, error);
    // On a parse failure the empty optional from Parse is returned as is, with the 400 page
    // already set.
    if (!fields)
        SetErrorPage(res, 400, "The form is malformed: " + error + ".");
    return fields;
}

// Reads the six answers, then app_id. It stops at the first missing or out-of-range field, so the
// error page names only that one.
std::optional<ClientAnswers> Answers(const std::map<std::string, std::string>& fields, HttpResponse& res)
{
    ClientAnswers a;
    // i indexes kAnswerNames and a.answers in step, so answers must hold at least six entries.
    for (size_t i = 0; i < 6; ++i) {
        auto v = FormFields::Number(fields, kAnswerNames[i], kMaxAnswer);
        if (!v) {
            SetErrorPage(res, 400, std::string("The answer \"") + kAnswerNames[i] + "\" is missing or not a number.");
            return std::nullopt;
        }
        a.answers[i] = *v;
    }
    auto app = FormFields::Number(fields, "app_id", kMaxAnswer);
    if (!app) {
        SetErrorPage(res, 400, "The application number \"app_id\" is missing or not a number.");
        return std::nullopt;
    }
    a.appId = *app;
    return a;
}

// Returns the local date as a YYYYMMDD integer. tm_year counts from 1900 and tm_mon from 0, hence
// the +1900 and +1.
int LocalDate()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    // localtime_r fills the caller's tm, so request threads do not share the static buffer that
    // std::localtime uses.
    localtime_r(&now, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

/// A regular expression that matches exactly the text.
std::string Exact(const std::string& text)
{
    // Puts a backslash before every regex metacharacter ($& in the replacement is the whole
    // match). For example, "/a.cgi" becomes "/a\.cgi", and the dot then matches only a dot.
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(text, special, R"(\$&)");
}

// The routes use this for ordinary pages at 200, and CodeHolderFields uses it for the stale-code
// page at 400 or 403.
void SetPage(HttpResponse& res, int status, std::string html)
{
    res.status = status;
    res.SetContent(std::move(html), kHtml);
}

} // namespace

// This is declared in the header for use outside this file. The title, e.g. "404 Not Found", is
// both the <title> and the heading.
void SetErrorPage(HttpResponse& res, int status, const std::string& reason)
{
    std::string title = std::to_string(status) + " " + StatusText(status);
    res.status = status;
    res.SetContent(Page(title, "<h1>" + title + "</h1>\n<p>" + reason + "</p>\n"), kHtml);
}

// Members are built in declaration order, so m_content exists before m_catalog is given it.
// m_server is made in the body because its limits must be clamped first.
StandInService::StandInService(ServiceConfig config)
    : m_config(std::move(config)), m_store(m_config.dbPath), m_content(m_config.contentDir), m_catalog(m_content)
{
    // Text in pictures needs the application object; it is made here, on
    // the thread that creates the service, never on a request thread.
    fnk::swf::MovieGuiApp::EnsureInstance();
    HttpLimits limits = m_config.limits;
    // A configured body limit above kMaxBodyBytes is lowered to it; a smaller limit is kept.
    limits.maxBodyBytes = std::min(limits.maxBodyBytes, kMaxBodyBytes);
    m_server = std::make_unique<HttpServer>(limits);
    // Must run after m_server is made, because Routes registers on *m_server.
    Routes();
}

StandInService::~StandInService()
{
    // m_drawer is joinable only if Start launched it, so destroying a service that never started
    // skips the join.
    Stop();
}

std::string StandInService::BaseUrl() const
{
    // m_port is 0 until Start succeeds, and then it holds the port actually bound.
    return "http://" + m_config.host + ":" + std::to_string(m_port);
}

int StandInService::Today() const
{
    // A nonzero configured day pins the date; 0 means the local date is read on every call.
    return m_config.today != 0 ? m_config.today : LocalDate();
}

int StandInService::PackageDate(bool primaryEdition) const
{
    int t = Today();
    // t/10000 drops the month and day, t/100%100 keeps the two month digits, and t%100 keeps the
    // day.
    ProgramDate real{t / 10000, t / 100 % 100, t % 100};
    // The edition flag selects which period ProgramClock maps the real day into. Number turns the
    // result back into the integer date that DailyPackage is given.
    return ProgramClock::MapIntoPeriod(real, primaryEdition).Number();
}

bool StandInService::Start(std::string& error)
{
    // On failure m_running stays false and no drawer thread exists, so Wait returns at once.
    if (!m_server->Start(m_config.host, m_config.port, error))
        return false;
    // This is read after Start so that a configured port 0 is replaced by the port the system
    // chose.
    m_port = m_server->Port();
    {
        // The flag is set before the drawer starts; otherwise DrawPictures could see false and
        // return at once.
        std::lock_guard lock(m_stateMutex);
        m_running = true;
    }
    // The drawer captures this; Stop joins it before the members it uses are destroyed.
    if (m_config.drawPicturesAtStart)
        m_drawer = std::thread([this] { DrawPictures(); });
    return true;
}

void StandInService::Wait()
{
    std::unique_lock lock(m_stateMutex);
    // The predicate covers spurious wake-ups and a Stop that ran before Wait: if m_running is
    // already false, Wait returns immediately.
    m_stateChanged.wait(lock, [this] { return !m_running; });
}

void StandInService::Stop()
{
    {
        // The flag is cleared under the lock before notifying, so a waiter between its check and
        // its sleep cannot miss the change.
        std::lock_guard lock(m_stateMutex);
        m_running = false;
    }
    m_stateChanged.notify_all();
    m_server->Stop();
    // The drawer checks m_running between pictures, so this join waits at most for the picture
    // being drawn.
    if (m_drawer.joinable())
        m_drawer.join();
}

// Works in order: the five site pictures, then each free package's figure, then each item's
// thumbnail, checking the flag before each one. Site pictures land in m_sitePictures; the catalog
// calls are made only for their effect, since their results are dropped here.
void StandInService::DrawPictures()
{
    // m_running is read under its mutex because Stop writes it from another thread.
    auto running = [this] {
        std::lock_guard lock(m_stateMutex);
        return m_running;
    };
    // These are the same names the site-picture route accepts.
    for (const char* which : {"calendar-primary", "calendar-partner", "diary-primary", "diary-partner", "favicon"}) {
        if (!running())
            return;
        SitePicture(which);
    }
    for (const auto& entry : m_catalog.Entries(ContentLibrary::Shelf::Free)) {
        if (!running())
            return;
        m_catalog.FigurePng(entry->name);
    }
    for (const auto& entry : m_catalog.Entries(ContentLibrary::Shelf::Items))
        for (const auto& item : entry->clothes) {
            if (!running())
                return;
            m_catalog.ThumbnailPng(entry->name, item.id);
        }
}

void StandInService::Routes()
{
    HttpServer& s = *m_server;

    // Each edition gets the same four POST programs under its own programs prefix, plus its own
    // pages. Exact makes every path match literally.
    for (const auto& e : kEditions) {
        const std::string p = Exact(e.programs);
        s.Route("POST", p + "new_client\\.cgi", [this](auto& q, auto& r) { HandleNewClient(q, r); });
        s.Route("POST", p + "mod_client\\.cgi", [this](auto& q, auto& r) { HandleModifyClient(q, r); });
        s.Route("POST", p + "download_daily_data\\.cgi", [this](auto& q, auto& r) { HandleDownload(q, r); });
        s.Route("POST", p + "complete_calendar\\.cgi", [this](auto& q, auto& r) { HandleComplete(q, r); });
        // The page lambdas capture a pointer to the edition entry, not a copy, so they rely on
        // kEditions living as long as the routes.
        const EditionPaths* edition = &e;
        s.Route("GET", Exact(e.cbox), [this, edition](auto& q, auto& r) { HandleCbox(*edition, q, r); });
        s.Route("GET", Exact(e.press), [this, edition](auto&, auto& r) { SetPage(r, 200, SitePages::Home(*edition, Today())); });
        s.Route("GET", Exact(e.info),
                [this, edition](auto&, auto& r) { SetPage(r, 200, SitePages::Information(*edition, Today())); });
        s.Route("GET", Exact(e.use), [this, edition](auto&, auto& r) { SetPage(r, 200, SitePages::Help(*edition, Today())); });
    }
    // The name allows 1 to 60 letters, digits, _ and -, ending in .fnk. So matches[1] is the shelf
    // and matches[2] is a plain file name without separators.
    s.Route("GET", Exact(site::kFilesPrefix) + "(free|items)/([A-Za-z0-9_-]{1,60}\\.fnk)",
            [this](auto& q, auto& r) { HandlePackageFile(q, r); });
    s.Route("GET", Exact(site::kPicturesPrefix) + "free/([A-Za-z0-9_-]{1,60})\\.png",
            [this](auto& q, auto& r) { HandleFigure(q, r); });
    // The ID takes an optional minus sign and up to ten digits. HandleThumbnail still range-checks
    // it, because ten digits can exceed int32.
    s.Route("GET", Exact(site::kPicturesPrefix) + "items/([A-Za-z0-9_-]{1,60})/(-?[0-9]{1,10})\\.png",
            [this](auto& q, auto& r) { HandleThumbnail(q, r); });
    s.Route("GET", Exact(site::kStyleSheet), [](auto&, auto& r) {
        r.SetContent(SitePages::StyleSheet(), "text/css; charset=utf-8");
        r.SetHeader("Cache-Control", "public, max-age=3600");
    });
    // The alternation lists the names SitePicture understands. Any name without "-primary" is
    // drawn for the partner edition's date.
    s.Route("GET", "/fennock/site/(calendar-primary|calendar-partner|diary-primary|diary-partner|favicon)\\.png",
            [this](auto& q, auto& r) { HandleSitePicture(q.matches[1], r); });
    // The icon reuses the cached favicon PNG converted to ICO at 64 pixels, so it is drawn at most
    // once.
    s.Route("GET", "/favicon\\.ico", [this](auto&, auto& r) {
        auto png = SitePicture("favicon");
        if (!png) {
            SetErrorPage(r, 404, "There is no icon.");
            return;
        }
        r.SetContent(SiteArt::IcoFromPng(*png, 64), "image/x-icon");
        r.SetHeader("Cache-Control", kPictureCaching);
    });

    // Unknown paths, requests the server refused and failed handlers get a
    // page that says what went wrong.
    s.SetErrorHandler([](const HttpRequest&, HttpResponse& res) {
        // Keeps the status the server already chose and replaces only the body. Statuses other
        // than 404 and 500 get the generic refusal reason.
        const int status = res.status;
        SetErrorPage(res, status,
                     status == 404   ? "There is no such page or program."
                     : status == 500 ? "The service could not complete the request."
                                     : "The request was refused.");
    });
}

// Decode turns the form's client_id into the stored identity. A missing, empty or undecodable
// value gives 400; a well-formed identity that is not in the store gives 403.
std::optional<std::string> StandInService::KnownClient(const std::map<std::string, std::string>& fields,
                                                       HttpResponse& res)
{
    auto it = fields.find("client_id");
    if (it == fields.end() || it->second.empty()) {
        SetErrorPage(res, 400, "The client identity \"client_id\" is missing.");
        return std::nullopt;
    }
    std::string stored;
    if (CFNKClientIdCodec::Decode(it->second, stored) != CFNKClientIdCodec::kOk) {
        SetErrorPage(res, 400, "The client identity is malformed.");
        return std::nullopt;
    }
    if (!m_store.FindClient(stored)) {
        SetErrorPage(res, 403, "The client is not registered.");
        return std::nullopt;
    }
    return stored;
}

void StandInService::HandleNewClient(const HttpRequest& req, HttpResponse& res)
{
    auto fields = PostFields(req, res);
    if (!fields)
        return;
    // Any client_id field, even an empty one, is refused, so a request that already carries an
    // identity cannot register.
    if (fields->count("client_id")) {
        SetErrorPage(res, 400, "A new client has no identity yet.");
        return;
    }
    auto answers = Answers(*fields, res);
    if (!answers)
        return;
    // The store makes the new identity. It is sent back encoded, in the same form KnownClient
    // decodes on later requests.
    std::string id = m_store.AddClient(*answers);
    SetText(res, "OK\n" + CFNKClientIdCodec::Encode(id) + "\n");
}

void StandInService::HandleModifyClient(const HttpRequest& req, HttpResponse& res)
{
    auto fields = PostFields(req, res);
    if (!fields)
        return;
    auto id = KnownClient(*fields, res);
    if (!id)
        return;
    auto answers = Answers(*fields, res);
    if (!answers)
        return;
    // The identity is checked before the answers, so an unknown client gets 403 even when its
    // answers are also bad.
    m_store.UpdateClient(*id, *answers);
    SetText(res, "OK\n");
}

void StandInService::HandleDownload(const HttpRequest& req, HttpResponse& res)
{
    auto fields = PostFields(req, res);
    if (!fields)
        return;
    auto id = KnownClient(*fields, res);
    if (!id)
        return;
    auto client = m_store.FindClient(*id);
    // The client is looked up again for its appId. App 1 selects the primary edition's period; any
    // other app, or a client not found, gets the partner's.
    bool primary = client && client->appId == 1; // AppliKind "01"
    int date = PackageDate(primary);
    std::vector<uint8_t> package = m_content.DailyPackage(date);
    // The body starts with the line "OK <date>" and is followed directly by the raw package bytes.
    std::string body = "OK " + std::to_string(date) + "\n";
    body.append(reinterpret_cast<const char*>(package.data()), package.size());
    res.status = 200;
    res.SetContent(std::move(body), "application/octet-stream");
}

void StandInService::HandleComplete(const HttpRequest& req, HttpResponse& res)
{
    auto fields = PostFields(req, res);
    if (!fields)
        return;
    auto id = KnownClient(*fields, res);
    if (!id)
        return;
    std::vector<int> months;
    // Without a calendar_id field, months stays empty and a code is still issued.
    if (auto it = fields->find("calendar_id"); it != fields->end()) {
        const std::string& list = it->second;
        size_t pos = 0;
        // Splits on commas. Each item must be exactly six digits whose last two digits are 01 to
        // 12. For example, "a,b" yields two items, and a trailing comma yields an empty item that
        // fails the size check.
        for (;;) {
            size_t comma = list.find(',', pos);
            std::string m = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            bool digits = m.size() == 6 && m.find_first_not_of("0123456789") == std::string::npos;
            // stoi cannot throw here because the six digits were checked first, and any six-digit
            // value fits an int.
            int value = digits ? std::stoi(m) : 0;
            // The count check runs before each push, so at most kMaxReportedMonths months are
            // kept, and one more makes the whole list fail.
            if (!digits || value % 100 < 1 || value % 100 > 12 || months.size() >= kMaxReportedMonths) {
                SetErrorPage(res, 400, "The month list \"calendar_id\" is malformed.");
                return;
            }
            months.push_back(value);
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
    }
    // An empty result from IssueOneTimeCode is answered as an unregistered client.
    auto code = m_store.IssueOneTimeCode(*id, months);
    if (!code) {
        SetErrorPage(res, 403, "The client is not registered.");
        return;
    }
    SetText(res, "OK\n" + *code + "\n");
}

std::optional<std::map<std::string, std::string>> StandInService::CodeHolderFields(const EditionPaths& edition,
                                                                                   const HttpRequest& req,
                                                                                   HttpResponse& res)
{
    // Whatever is wrong, the person at the browser gets one page that says
    // what to do: open the page again from the program's menu.
    auto refuse = [&](int status) {
        // Every failure, 400 or 403 alike, shows the same uncached stale page. The empty optional
        // returned here converts to the function's return type.
        SetPage(res, status, SitePages::Stale(edition, Today()));
        res.SetHeader("Cache-Control", "no-store");
        return std::nullopt;
    };
    // The fields come from the text after the first '?'. A target without '?' parses as an empty
    // query, which carries no client_id.
    const auto q = req.target.find('?');
    const std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    std::string error;
    auto fields = FormFields::Parse(query, error);
    if (!fields)
        return refuse(400);
    auto id = fields->find("client_id");
    std::string stored;
    if (id == fields->end() || CFNKClientIdCodec::Decode(id->second, stored) != CFNKClientIdCodec::kOk)
        return refuse(400);
    auto otc = fields->find("otc");
    // An unknown client, a missing otc field or a code the store rejects all give 403.
    if (!m_store.FindClient(stored) || otc == fields->end() || !m_store.CheckOneTimeCode(stored, otc->second))
        return refuse(403);
    return fields;
}

void StandInService::HandleCbox(const EditionPaths& edition, const HttpRequest& req, HttpResponse& res)
{
    auto fields = CodeHolderFields(edition, req, res);
    if (!fields)
        return;
    // Rebuilds the query from the checked fields, so the page's links carry the same client_id and
    // otc.
    const std::string query = "client_id=" + fields->at("client_id") + "&otc=" + fields->at("otc");
    SetPage(res, 200,
            SitePages::Cbox(edition, Today(), query, m_catalog.Entries(ContentLibrary::Shelf::Free),
                            m_catalog.Entries(ContentLibrary::Shelf::Items)));
    // The page carries the client's code: it is not kept by caches.
    res.SetHeader("Cache-Control", "no-store");
    // no-referrer keeps this page's URL, which holds the code, out of the Referer header on
    // requests the page leads to.
    res.SetHeader("Referrer-Policy", "no-referrer");
}

void StandInService::HandlePackageFile(const HttpRequest& req, HttpResponse& res)
{
    // The edition of the page the link came from is not known here; the
    // partner edition's pages serve most clients.
    if (!CodeHolderFields(kEditions[1], req, res))
        return;
    // The route pattern admits only free or items, so anything that is not free is the items
    // shelf.
    auto shelf = req.matches[1] == "free" ? ContentLibrary::Shelf::Free : ContentLibrary::Shelf::Items;
    const std::string& name = req.matches[2];
    auto bytes = m_content.Get(shelf, name);
    if (!bytes) {
        SetErrorPage(res, 404, "There is no such package.");
        return;
    }
    // The route pattern limits name to letters, digits, _ and - plus .fnk, which is why it goes
    // into the quoted filename unchanged.
    res.SetHeader("Content-Disposition", "attachment; filename=\"" + name + "\"");
    res.SetHeader("X-Content-Type-Options", "nosniff");
    res.SetHeader("Cache-Control", "no-store");
    res.SetContent(std::string(bytes->begin(), bytes->end()), site::kPackageType);
}

void StandInService::HandleFigure(const HttpRequest& req, HttpResponse& res)
{
    // The route captured the name without .fnk, so the suffix is added back to name the package.
    auto png = m_catalog.FigurePng(req.matches[1] + ".fnk");
    if (!png) {
        SetErrorPage(res, 404, "There is no picture of such a Free Fennock.");
        return;
    }
    res.SetContent(*png, kPng);
    res.SetHeader("Cache-Control", kPictureCaching);
}

void StandInService::HandleThumbnail(const HttpRequest& req, HttpResponse& res)
{
    int32_t id = 0;
    try {
        // stoll reads the ten digits at most that the route admits without overflow. Values
        // outside int32 are thrown and land in the same 404 as a parse error.
        const long long value = std::stoll(req.matches[2]);
        if (value < INT32_MIN || value > INT32_MAX)
            throw std::out_of_range("item ID");
        id = static_cast<int32_t>(value);
    } catch (const std::exception&) {
        SetErrorPage(res, 404, "There is no such item.");
        return;
    }
    auto png = m_catalog.ThumbnailPng(req.matches[1] + ".fnk", id);
    if (!png) {
        SetErrorPage(res, 404, "There is no picture of such an item.");
        return;
    }
    res.SetContent(*png, kPng);
    res.SetHeader("Cache-Control", kPictureCaching);
}

void StandInService::HandleSitePicture(const std::string& which, HttpResponse& res)
{
    // A picture that failed to draw is cached as null, so this route keeps answering 500 for it
    // without drawing it again.
    auto png = SitePicture(which);
    if (!png) {
        SetErrorPage(res, 500, "The picture could not be drawn.");
        return;
    }
    res.SetContent(*png, kPng);
    res.SetHeader("Cache-Control", kPictureCaching);
}

// Checks the cache twice. The first look under m_pictureMutex finds pictures already drawn. After
// the shared drawing mutex is taken, a second look catches a picture another thread finished while
// this one waited.
std::shared_ptr<const std::string> StandInService::SitePicture(const std::string& which)
{
    {
        std::lock_guard lock(m_pictureMutex);
        if (auto it = m_sitePictures.find(which); it != m_sitePictures.end())
            return it->second;
    }
    // Drawing happens under the mutex from PackagePictures, which is held until this function
    // returns.
    std::lock_guard drawing(PackagePictures::DrawingMutex());
    {
        std::lock_guard lock(m_pictureMutex);
        if (auto it = m_sitePictures.find(which); it != m_sitePictures.end())
            return it->second;
    }
    std::shared_ptr<const std::string> png;
    try {
        QImage image;
        // Pictures named "-primary" use the primary edition's date; the partner pictures and the
        // favicon use the partner's date.
        const bool primary = which.ends_with("-primary");
        const int date = PackageDate(primary);
        auto figureOf = [this](int day) {
            const auto bytes = m_content.DailyPackage(day);
            // Each day's figure is drawn from that day's daily package at twice kFigureSize.
            return PackagePictures::Figure(bytes, PackagePictures::kFigureSize * 2);
        };
        if (which.starts_with("calendar")) {
            image = SiteArt::Calendar(figureOf(date), date);
        } else if (which.starts_with("diary")) {
            // The month of the edition's day, kept on most days up to that
            // day: a few left empty show where a Free Fennock can go.
            std::vector<std::pair<int, QImage>> kept;
            const int last = std::max(date % 100, 12);
            // Takes day numbers from 1 to last, capped at 28, and skips days with day % 5 == 3 (3,
            // 8, 13, 18, 23, 28). For example, a last of 20 keeps 16 days.
            for (int day = 1; day <= last && day <= 28; ++day)
                if (day % 5 != 3)
                    kept.emplace_back(day, figureOf(date / 100 * 100 + day));
            image = SiteArt::Diary(date / 100, kept);
        } else {
            image = SiteArt::Icon(64);
        }
        png = std::make_shared<const std::string>(PackagePictures::Png(image));
    } catch (const std::exception&) {
        // Any exception while drawing caches a null result, so the failure is remembered rather
        // than retried.
        png = nullptr;
    }
    std::lock_guard lock(m_pictureMutex);
    // The result is stored whether or not it is null. A thread that missed the first look waits on
    // the drawing mutex and then finds this entry.
    m_sitePictures[which] = png;
    return png;
}

} // namespace service
