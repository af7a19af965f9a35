#include "StandInService.h"

#include "FormFields.h"
#include "data/CFNKClientIdCodec.h"
#include "logic/ProgramClock.h"

#include <httplib.h>

#include <array>
#include <cstdio>
#include <ctime>

namespace service {

namespace {

/// The program paths of one edition.
struct EditionPaths {
    bool primary;
    const char* programs; ///< folder of the four programs
    const char* press;
    const char* info;
    const char* use;
    const char* cbox;     ///< DIVOROVARU ZAR page, without its "?"
};

constexpr std::array kEditions = {
    EditionPaths{true, "/fennock/syst/cgi-bin/", "/fennock/press/", "/fennock/info/", "/fennock/use/",
                 "/fennock/cbox/index.cgi"},
    EditionPaths{false, "/fennock/sys/cgi-bin/", "/fennock/", "/cgi-bin/fennock/info/index.cgi",
                 "/fennock/kestrel/use/", "/cgi-bin/fennock/cbox/index.cgi"},
};

/// Where the packages listed on the DIVOROVARU ZAR page are fetched.
constexpr const char* kFilesPrefix = "/fennock/cbox/files/";

constexpr const char* kAnswerNames[6] = {"sex", "work", "env", "magazine", "age", "area"};
constexpr int kMaxAnswer = 9999;
constexpr size_t kMaxReportedMonths = 24;

const char* StatusText(int status)
{
    switch (status) {
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 500: return "Internal Server Error";
    default: return "Error";
    }
}

std::string Page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head>\n<body>\n" +
           body + "</body></html>\n";
}

void SetText(httplib::Response& res, const std::string& text)
{
    res.status = 200;
    res.set_content(text, "text/plain; charset=us-ascii");
}

/// The fields of a POST form body, or nothing with the error page set.
std::optional<std::map<std::string, std::string>> PostFields(const httplib::Request& req, httplib::Response& res)
{
    std::string type = req.get_header_value("Content-Type");
    if (!type.starts_with("application/x-www-form-urlencoded")) {
        SetErrorPage(res, 415, "The request is not a URL-encoded form.");
        return std::nullopt;
    }
    std::string error;
    auto fields = FormFields::Parse(req.body, error);
    if (!fields)
        SetErrorPage(res, 400, "The form is malformed: " + error + ".");
    return fields;
}

/// The query of a page address, or nothing with the error page set.
std::optional<std::map<std::string, std::string>> QueryFields(const httplib::Request& req, httplib::Response& res)
{
    auto q = req.target.find('?');
    std::string query = q == std::string::npos ? std::string() : req.target.substr(q + 1);
    std::string error;
    auto fields = FormFields::Parse(query, error);
    if (!fields)
        SetErrorPage(res, 400, "The address is malformed: " + error + ".");
    return fields;
}

std::optional<ClientAnswers> Answers(const std::map<std::string, std::string>& fields, httplib::Response& res)
{
    ClientAnswers a;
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

int LocalDate()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
}

} // namespace

void SetErrorPage(httplib::Response& res, int status, const std::string& reason)
{
    std::string title = std::to_string(status) + " " + StatusText(status);
    res.status = status;
    res.set_content(Page(title, "<h1>" + title + "</h1>\n<p>" + reason + "</p>\n"), "text/html; charset=utf-8");
}

StandInService::StandInService(ServiceConfig config)
    : m_config(std::move(config)), m_store(m_config.dbPath), m_content(m_config.contentDir),
      m_server(std::make_unique<httplib::Server>())
{
    Routes();
}

StandInService::~StandInService()
{
    Stop();
}

std::string StandInService::BaseUrl() const
{
    return "http://" + m_config.host + ":" + std::to_string(m_port);
}

int StandInService::Today() const
{
    return m_config.today != 0 ? m_config.today : LocalDate();
}

int StandInService::PackageDate(bool primaryEdition) const
{
    int t = Today();
    ProgramDate real{t / 10000, t / 100 % 100, t % 100};
    return ProgramClock::MapIntoPeriod(real, primaryEdition).Number();
}

bool StandInService::Start(std::string& error)
{
    if (m_config.port == 0) {
        m_port = m_server->bind_to_any_port(m_config.host);
        if (m_port <= 0) {
            error = "cannot listen on " + m_config.host;
            return false;
        }
    } else {
        if (!m_server->bind_to_port(m_config.host, m_config.port)) {
            error = "cannot listen on " + m_config.host + ":" + std::to_string(m_config.port);
            return false;
        }
        m_port = m_config.port;
    }
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    return true;
}

void StandInService::Wait()
{
    std::lock_guard<std::mutex> lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

void StandInService::Stop()
{
    if (m_server)
        m_server->stop();
    std::lock_guard<std::mutex> lock(m_joinMutex);
    if (m_thread.joinable())
        m_thread.join();
}

void StandInService::Routes()
{
    httplib::Server& s = *m_server;
    s.set_payload_max_length(kMaxBodyBytes);
    s.set_read_timeout(10, 0);
    s.set_write_timeout(10, 0);

    auto guarded = [](auto handler) {
        return [handler](const httplib::Request& req, httplib::Response& res) {
            try {
                handler(req, res);
            } catch (const std::exception&) {
                SetErrorPage(res, 500, "The service could not complete the request.");
            }
        };
    };

    for (const auto& e : kEditions) {
        std::string p = e.programs;
        s.Post(p + "new_client.cgi", guarded([this](auto& q, auto& r) { HandleNewClient(q, r); }));
        s.Post(p + "mod_client.cgi", guarded([this](auto& q, auto& r) { HandleModifyClient(q, r); }));
        s.Post(p + "download_daily_data.cgi", guarded([this](auto& q, auto& r) { HandleDownload(q, r); }));
        s.Post(p + "complete_calendar.cgi", guarded([this](auto& q, auto& r) { HandleComplete(q, r); }));
        s.Get(e.cbox, guarded([this](auto& q, auto& r) { HandleCbox(q, r); }));
        const std::string edition = e.primary ? "primary edition" : "partner edition";
        s.Get(e.press, [edition](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("Vantrelle", "<h1>Vantrelle 2002</h1>\n<p>Press page of the " + edition + ".</p>\n"),
                            "text/html; charset=utf-8");
        });
        s.Get(e.info, [edition](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("INFORMATION", "<h1>INFORMATION</h1>\n<p>News for the " + edition + ".</p>\n"),
                            "text/html; charset=utf-8");
        });
        s.Get(e.use, [edition](const httplib::Request&, httplib::Response& res) {
            res.set_content(Page("Help", "<h1>Using Vantrelle</h1>\n<p>Help pages of the " + edition + ".</p>\n"),
                            "text/html; charset=utf-8");
        });
    }
    s.Get(std::string(kFilesPrefix) + "(free|items)/([A-Za-z0-9_-]+\\.fnk)",
          guarded([this](auto& q, auto& r) { HandlePackageFile(q, r); }));

    // Unknown paths and the library's own refusals (413 for large bodies)
    // get a page that says what went wrong.
    s.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty())
            SetErrorPage(res, res.status, res.status == 404 ? "There is no such page or program."
                                                            : "The request was refused.");
    });
}

std::optional<std::string> StandInService::KnownClient(const std::map<std::string, std::string>& fields,
                                                       httplib::Response& res)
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

void StandInService::HandleNewClient(const httplib::Request& req, httplib::Response& res)
{
    auto fields = PostFields(req, res);
    if (!fields)
        return;
    if (fields->count("client_id")) {
        SetErrorPage(res, 400, "A new client has no identity yet.");
        return;
    }
    auto answers = Answers(*fields, res);
    if (!answers)
        return;
    std::string id = m_store.AddClient(*answers);
    SetText(res, "OK\n" + CFNKClientIdCodec::Encode(id) + "\n");
}

void StandInService::HandleModifyClient(const httplib::Request& req, httplib::Response& res)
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
    m_store.UpdateClient(*id, *answers);
    SetText(res, "OK\n");
}

void StandInService::HandleDownload(const httplib::Request& req, httplib::Response& res)
{
    auto fields = PostFields(req, res);
    if (!fields)
        return;
    auto id = KnownClient(*fields, res);
    if (!id)
        return;
    auto client = m_store.FindClient(*id);
    bool primary = client && client->appId == 1; // AppliKind "01"
    int date = PackageDate(primary);
    std::vector<uint8_t> package = m_content.DailyPackage(date);
    std::string body = "OK " + std::to_string(date) + "\n";
    body.append(reinterpret_cast<const char*>(package.data()), package.size());
    res.status = 200;
    res.set_content(body, "application/octet-stream");
}

void StandInService::HandleComplete(const httplib::Request& req, httplib::Response& res)
{
    auto fields = PostFields(req, res);
    if (!fields)
        return;
    auto id = KnownClient(*fields, res);
    if (!id)
        return;
    std::vector<int> months;
    if (auto it = fields->find("calendar_id"); it != fields->end()) {
        const std::string& list = it->second;
        size_t pos = 0;
        for (;;) {
            size_t comma = list.find(',', pos);
            std::string m = list.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            bool digits = m.size() == 6 && m.find_first_not_of("0123456789") == std::string::npos;
            int value = digits ? std::stoi(m) : 0;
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
    auto code = m_store.IssueOneTimeCode(*id, months);
    if (!code) {
        SetErrorPage(res, 403, "The client is not registered.");
        return;
    }
    SetText(res, "OK\n" + *code + "\n");
}

std::optional<std::map<std::string, std::string>> StandInService::CodeHolderFields(const httplib::Request& req,
                                                                                   httplib::Response& res)
{
    auto fields = QueryFields(req, res);
    if (!fields)
        return std::nullopt;
    auto id = KnownClient(*fields, res);
    if (!id)
        return std::nullopt;
    auto otc = fields->find("otc");
    if (otc == fields->end() || !m_store.CheckOneTimeCode(*id, otc->second)) {
        SetErrorPage(res, 403, "The one-time code is missing or no longer valid.");
        return std::nullopt;
    }
    return fields;
}

void StandInService::HandleCbox(const httplib::Request& req, httplib::Response& res)
{
    auto fields = CodeHolderFields(req, res);
    if (!fields)
        return;
    const std::string& otc = fields->at("otc");
    std::string query = "?client_id=" + fields->at("client_id") + "&amp;otc=" + otc;
    std::string body = "<h1>DIVOROVARU ZAR</h1>\n<h2>Free Fennock</h2>\n<ul>\n";
    for (const auto& name : m_content.List(ContentLibrary::Shelf::Free))
        body += "<li><a class=\"free\" href=\"" + std::string(kFilesPrefix) + "free/" + name + query + "\">" + name +
                "</a></li>\n";
    body += "</ul>\n<h2>Items</h2>\n<ul>\n";
    for (const auto& name : m_content.List(ContentLibrary::Shelf::Items))
        body += "<li><a class=\"items\" href=\"" + std::string(kFilesPrefix) + "items/" + name + query + "\">" + name +
                "</a></li>\n";
    body += "</ul>\n";
    res.set_content(Page("DIVOROVARU ZAR", body), "text/html; charset=utf-8");
}

void StandInService::HandlePackageFile(const httplib::Request& req, httplib::Response& res)
{
    if (!CodeHolderFields(req, res))
        return;
    auto shelf = req.matches[1] == "free" ? ContentLibrary::Shelf::Free : ContentLibrary::Shelf::Items;
    std::string name = req.matches[2];
    auto bytes = m_content.Get(shelf, name);
    if (!bytes) {
        SetErrorPage(res, 404, "There is no such package.");
        return;
    }
    res.set_header("Content-Disposition", "attachment; filename=\"" + name + "\"");
    res.set_content(std::string(bytes->begin(), bytes->end()), "application/octet-stream");
}

} // namespace service
