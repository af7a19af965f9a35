// The stand-in service end to end with the program's own exchanges (run
// through vantrelle-tool net), and its handling of bad requests.

#include "ContentLibrary.h"
#include "StandInService.h"
#include "TempDir.h"
#include "ToolRunner.h"

#include "collection/PackageFormat.h"
#include "collection/PackageParser.h"
#include "data/CFNKClientIdCodec.h"
#include "logic/ProgramClock.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using service::ServiceConfig;
using service::StandInService;

// The date is packed as year * 10000 + month * 100 + day, which the division and modulo steps in
// the first test unpack again; the service gets it through its config and every tool run gets it
// through --today, so both work from the same day.
constexpr int kToday = 20261212; // the real date the service and the program both see

/// The text of "key":"text" or "key":value in a one-line JSON object.
std::string Field(const std::string& json, const std::string& key)
{
    // Group 1 takes either a quoted string or an unquoted run up to the next comma or closing
    // brace, and group 2 holds the text between the quotes with escape sequences left as written.
    // For {"ok":true,"clientId":"12"}, key "clientId" gives 12 and key "ok" gives true. Only the
    // first match in the text is used.
    std::smatch m;
    if (std::regex_search(json, m, std::regex("\"" + key + "\":(\"((?:[^\"\\\\]|\\\\.)*)\"|[^,}]*)")))
        return m[2].matched ? m[2].str() : m[1].str();
    // The marker never equals an expected value, so a missing field fails the check and names the
    // key in the message.
    return "<missing " + key + ">";
}

// Overwrites both variables for the whole test process, so anything started later inherits a
// private runtime folder with mode 0700 and Qt's offscreen platform, which needs no display.
void UsePrivateRuntimeDir(const fs::path& dir)
{
    fs::create_directories(dir);
    ::chmod(dir.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

/// A data root for an edition whose programs and pages are the service at port.
fs::path LayOutDataRoot(const fs::path& home, bool primary, int port)
{
    // The installed share folder is used only when its content folder exists; without it,
    // install-data is skipped and only the bare folders and the const file below are written.
    const fs::path share = fs::path(VANTRELLE_BINARY_DIR) / "share" / "vantrelle";
    const fs::path root = home / "fennock";
    if (fs::is_directory(share / "content")) {
        const ToolRun laid = RunToolLine("install-data --data-home '" + home.string() + "' --share-dir '" + share.string() +
                                  "' --edition " + (primary ? "primary" : "partner"));
        EXPECT_EQ(laid.exitCode, 0) << laid.out;
    }
    // These folders are created in every case, so a data root exists even when install-data did
    // not run.
    for (const char* folder : {"diary/tmp", "items", "FreeFennock", "trade"})
        fs::create_directories(root / folder);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    // Truncating rewrites the file, and all three hosts point at the one local service. AppliKind
    // 01 or 02 is what the registration check later expects back as app id 1 or 2.
    std::ofstream(root / "fennock.const", std::ios::trunc)
        << "AppliKind=" << (primary ? "01" : "02") << "\nMakerHost=" << host << "\nPartnerHost=" << host
        << "\nPromoHost=" << host << "\n";
    return root;
}

// Returns an empty string when the built content is absent; ContentLibrary("") in the last content
// test shows an empty folder means packages are generated instead.
std::string ContentDir()
{
    const fs::path dir = fs::path(VANTRELLE_BINARY_DIR) / "share" / "vantrelle" / "content";
    return fs::is_directory(dir) ? dir.string() : std::string();
}

class ServiceTest : public ::testing::Test {
protected:
    // The runtime folder must be set before the service starts, so that both the service and later
    // tool runs see it.
    void SetUp() override
    {
        UsePrivateRuntimeDir(m_dir.Path() / "runtime");
        ServiceConfig config;
        // Port 0 is passed, and the port actually used is read back with Port() after Start, both
        // for the HTTP client and for the hosts written into each data root.
        config.port = 0;
        config.today = kToday;
        // The database lives in the per-test temporary folder, so each test starts with no
        // clients. The fuzz test reopens this same file to check it.
        config.dbPath = (m_dir.Path() / "clients.sqlite").string();
        config.contentDir = ContentDir();
        m_service = std::make_unique<StandInService>(config);
        std::string error;
        ASSERT_TRUE(m_service->Start(error)) << error;
        m_client = std::make_unique<httplib::Client>("127.0.0.1", m_service->Port());
        m_client->set_connection_timeout(5, 0);
        m_client->set_read_timeout(10, 0);
    }
    void TearDown() override
    {
        // The client is dropped first so its connection closes before the service is torn down.
        m_client.reset();
        m_service.reset();
    }

    /// Registers a client directly and returns its transmitted identity.
    std::string Register(int appId = 2)
    {
        // The seven answers match those the bad-request test expects to find unchanged afterwards
        // (1 to 6). app_id 2 is the partner edition, as in the registration check below.
        auto res = m_client->Post("/fennock/sys/cgi-bin/new_client.cgi",
                                  "sex=1&work=2&env=3&magazine=4&age=5&area=6&app_id=" + std::to_string(appId),
                                  "application/x-www-form-urlencoded");
        EXPECT_TRUE(res && res->status == 200);
        if (!res)
            return {};
        // Skips the three characters of "OK\n" and keeps the 18-character transmitted identity.
        // The store keeps a 10-character form that CFNKClientIdCodec converts to and from.
        return res->body.substr(3, 18); // "OK\n" then the identity
    }

    // Members are destroyed in reverse order, so the temporary folder outlives the service and
    // client declared after it.
    TempDir m_dir;
    std::unique_ptr<StandInService> m_service;
    std::unique_ptr<httplib::Client> m_client;
};

// ---------------------------------------------------------------------------

TEST_F(ServiceTest, TheWholeRoadForBothEditions)
{
    // Both editions run against the same service and store, so by the end there are two clients.
    for (bool primary : {false, true}) {
        SCOPED_TRACE(primary ? "primary edition" : "partner edition");
        const fs::path root = LayOutDataRoot(m_dir.Path() / (primary ? "home-primary" : "home-partner"), primary,
                                             m_service->Port());
        const std::string data = " --data '" + root.string() + "' --today " + std::to_string(kToday) +
                                 " --timeout-ms 5000";

        // Registration: a new identity is stored in client.ini.
        ToolRun reg = RunToolLine("net register --sex 2 --age 3 --area 13" + data);
        ASSERT_EQ(reg.exitCode, 0) << reg.out;
        // The tool reports the 10-character stored form, which is looked up directly in the
        // service's store.
        const std::string stored = Field(reg.out, "clientId");
        ASSERT_EQ(stored.size(), 10u) << reg.out;
        auto answers = m_service->Store().FindClient(stored);
        ASSERT_TRUE(answers.has_value());
        // answers[0] is the first form field, sex, here 2 from --sex 2.
        EXPECT_EQ(answers->answers[0], 2);
        EXPECT_EQ(answers->appId, primary ? 1 : 2);
        // With an identity already in client.ini, a second register exits with 1.
        EXPECT_EQ(RunToolLine("net register" + data).exitCode, 1) << "a registered client modifies instead";

        ToolRun mod = RunToolLine("net modify --sex 1 --area 40" + data);
        ASSERT_EQ(mod.exitCode, 0) << mod.out;
        answers = m_service->Store().FindClient(stored);
        ASSERT_TRUE(answers.has_value());
        EXPECT_EQ(answers->answers[0], 1);
        // Index 5 is the sixth answer, area, set to 40 by --area 40; answers not given keep their
        // values.
        EXPECT_EQ(answers->answers[5], 40);

        // The day's package, downloaded and kept in the diary.
        const int programToday =
            ProgramClock::MapIntoPeriod({kToday / 10000, kToday / 100 % 100, kToday % 100}, primary).Number();
        ToolRun dl = RunToolLine("net download --keep" + data);
        ASSERT_EQ(dl.exitCode, 0) << dl.out;
        EXPECT_EQ(Field(dl.out, "packageDate"), std::to_string(programToday));
        EXPECT_EQ(Field(dl.out, "progress"), "25");
        EXPECT_EQ(Field(dl.out, "kept"), "true");
        ToolRun diary = RunToolLine("diary --data '" + root.string() + "'");
        ASSERT_EQ(diary.exitCode, 0);
        EXPECT_NE(diary.out.find("\"date\":" + std::to_string(programToday)), std::string::npos) << diary.out;

        // The kept day drawn as the calendar shows it: a PNG of the asked size.
        const fs::path png = m_dir.Path() / (primary ? "primary.png" : "partner.png");
        // The size matches the 186 x 330 picture the calendar uses.
        ToolRun picture = RunToolLine("picture --data '" + root.string() + "' --size 186x330 --out '" + png.string() + "'");
        ASSERT_EQ(picture.exitCode, 0) << picture.out;
        EXPECT_EQ(Field(picture.out, "date"), std::to_string(programToday));
        std::ifstream pngFile(png, std::ios::binary);
        std::vector<unsigned char> head(24);
        pngFile.read(reinterpret_cast<char*>(head.data()), 24);
        ASSERT_EQ(pngFile.gcount(), 24);
        // A PNG starts with an 8-byte signature, whose bytes 1 to 3 are the letters PNG. Then come
        // the IHDR chunk length and type, so width sits at offset 16 and height at offset 20 as
        // big-endian 32-bit values; 186 is read as 0x000000BA.
        EXPECT_EQ(std::string(head.begin() + 1, head.begin() + 4), "PNG");
        auto be32 = [&](size_t at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
        EXPECT_EQ(be32(16), 186);
        EXPECT_EQ(be32(20), 330);
        // A day never downloaded into this diary has nothing to draw, so the tool exits with 1.
        EXPECT_EQ(RunToolLine("picture --data '" + root.string() + "' --date 20020101 --out '" + png.string() + "'").exitCode,
                  1)
            << "a day nobody kept cannot be drawn";

        // Completion: a one-time code and the DIVOROVARU ZAR page with it.
        ToolRun done = RunToolLine("net complete --months 200204,200205" + data);
        ASSERT_EQ(done.exitCode, 0) << done.out;
        const std::string page = Field(done.out, "page");
        const std::string prefix = "http://127.0.0.1:" + std::to_string(m_service->Port());
        // The page must be on this service, so the prefix is stripped and the rest is requested
        // through the test's own client.
        ASSERT_EQ(page.rfind(prefix, 0), 0u) << page;
        EXPECT_NE(page.find("&otc=" + Field(done.out, "code")), std::string::npos);
        EXPECT_EQ(m_service->Store().CompletedMonths(stored), (std::vector<int>{200204, 200205}));

        auto cbox = m_client->Get(page.substr(prefix.size()));
        ASSERT_TRUE(cbox);
        ASSERT_EQ(cbox->status, 200) << cbox->body;
        std::smatch link;
        ASSERT_TRUE(std::regex_search(cbox->body, link,
                                      std::regex("class=\"download\" href=\"(/fennock/cbox/files/free/[^\"]+)\"")));
        // The link comes from an HTML attribute, so &amp; is turned back into & before the
        // request.
        std::string href = std::regex_replace(link[1].str(), std::regex("&amp;"), "&");
        auto file = m_client->Get(href);
        ASSERT_TRUE(file);
        ASSERT_EQ(file->status, 200);
        const std::vector<uint8_t> bytes(file->body.begin(), file->body.end());
        EXPECT_EQ(fnk::package::PackageParser::Classify(bytes), fnk::package::kTypeFree);
        const auto contents = fnk::package::PackageParser::Parse(bytes);
        EXPECT_FALSE(contents.records.empty()) << "a Free Fennock carries its figure";

        // A new report makes the old code stale.
        ASSERT_EQ(RunToolLine("net complete" + data).exitCode, 0);
        auto stale = m_client->Get(page.substr(prefix.size()));
        ASSERT_TRUE(stale);
        EXPECT_EQ(stale->status, 403);
    }
    EXPECT_EQ(m_service->Store().ClientCount(), 2);
}

TEST_F(ServiceTest, ExchangesFailCleanlyWhenTheServiceIsGone)
{
    // The test registers while the service is up, then stops it, so every later exchange meets no
    // server.
    const fs::path root = LayOutDataRoot(m_dir.Path() / "home", false, m_service->Port());
    const std::string data = " --data '" + root.string() + "' --today " + std::to_string(kToday) +
                             " --timeout-ms 2000";
    ASSERT_EQ(RunToolLine("net register" + data).exitCode, 0);
    m_service->Stop();
    for (const char* exchange : {"modify", "download", "complete"}) {
        ToolRun run = RunToolLine(std::string("net ") + exchange + data);
        EXPECT_EQ(run.exitCode, 1) << exchange << ": " << run.out;
        // A missing ok field also passes, because Field then returns its marker.
        EXPECT_NE(Field(run.out, "ok"), "true") << exchange;
    }
    EXPECT_FALSE(fs::exists(root / "diary" / "tmp" / "dl.fnk")) << "a failed download leaves no file";
    // Nothing is registered without an identity on record.
    const fs::path fresh = LayOutDataRoot(m_dir.Path() / "fresh", false, m_service->Port());
    EXPECT_EQ(RunToolLine("net complete --data '" + fresh.string() + "'").exitCode, 1);
}

// ---------------------------------------------------------------------------

struct BadRequest {
    const char* name;
    std::string method; ///< "POST" or "GET"
    std::string path;
    std::string body;
    std::string contentType;
    // The HTTP status the service must answer with.
    int status;
};

TEST_F(ServiceTest, BadRequestsGetAClearErrorPageAndChangeNothing)
{
    const std::string id = Register();
    ASSERT_EQ(id.size(), 18u);
    std::string stored;
    // The stored 10-character form is needed to issue a code and to look the client up directly.
    ASSERT_EQ(CFNKClientIdCodec::Decode(id, stored), CFNKClientIdCodec::kOk);
    auto code = m_service->Store().IssueOneTimeCode(stored, {});
    ASSERT_TRUE(code.has_value());
    // Only one client exists, so any identity other than the stored one is unknown; choosing
    // between two values keeps it different in every case.
    const std::string unknown = CFNKClientIdCodec::Encode(stored == "0000000001" ? "0000000002" : "0000000001");
    std::string badCheck = id;
    // Changing the leading digit between 8 and 9 keeps it nonzero but breaks the identity's check,
    // giving the 400 case below.
    badCheck[0] = badCheck[0] == '9' ? '8' : '9';
    const std::string form = "application/x-www-form-urlencoded";
    const std::string answers = "sex=1&work=2&env=3&magazine=4&age=5&area=6&app_id=2";
    const std::string sys = "/fennock/sys/cgi-bin/";
    const std::string syst = "/fennock/syst/cgi-bin/";
    const std::string cbox = "/cgi-bin/fennock/cbox/index.cgi?client_id=";

    // Both the sys and syst program prefixes are used, so each is shown to apply the same checks.
    const std::vector<BadRequest> cases = {
        {"not a form", "POST", sys + "new_client.cgi", answers, "text/plain", 415},
        {"an answer missing", "POST", sys + "new_client.cgi", "sex=1&work=2", form, 400},
        {"an answer not a number", "POST", syst + "new_client.cgi", "sex=x&work=2&env=3&magazine=4&age=5&area=6&app_id=1",
         form, 400},
        {"a new client with an identity", "POST", sys + "new_client.cgi", "client_id=" + id + "&" + answers, form, 400},
        {"percent-encoding", "POST", sys + "new_client.cgi", "sex=%31&work=2&env=3&magazine=4&age=5&area=6&app_id=2",
         form, 400},
        {"a repeated field", "POST", sys + "new_client.cgi", answers + "&sex=2", form, 400},
        {"no client_id", "POST", sys + "mod_client.cgi", answers, form, 400},
        {"a 17-character client_id", "POST", sys + "mod_client.cgi", "client_id=" + id.substr(1) + "&" + answers,
         form, 400},
        {"a wrong check digit", "POST", syst + "download_daily_data.cgi", "client_id=" + badCheck, form, 400},
        {"an unknown client", "POST", sys + "download_daily_data.cgi", "client_id=" + unknown, form, 403},
        {"an unknown client's report", "POST", sys + "complete_calendar.cgi", "client_id=" + unknown, form, 403},
        {"a malformed month", "POST", sys + "complete_calendar.cgi", "client_id=" + id + "&calendar_id=200213", form,
         400},
        {"months that are not numbers", "POST", sys + "complete_calendar.cgi",
         "client_id=" + id + "&calendar_id=2002,04", form, 400},
        {"an oversized body", "POST", sys + "mod_client.cgi", "client_id=" + id + "&" + std::string(9000, 'a'), form,
         413},
        {"an unknown path", "POST", sys + "delete_everything.cgi", "client_id=" + id, form, 404},
        {"a GET of a program", "GET", sys + "new_client.cgi", "", "", 404},
        {"the page without a code", "GET", cbox + id, "", "", 403},
        {"the page with a wrong code", "GET", cbox + id + "&otc=" + *code + "0", "", "", 403},
        {"the page of an unknown client", "GET", cbox + unknown + "&otc=" + *code, "", "", 403},
        {"a package outside the shelves", "GET", "/fennock/cbox/files/free/..%2F..%2Fclients.fnk?client_id=" + id +
         "&otc=" + *code, "", "", 404},
        {"a package not listed", "GET", "/fennock/cbox/files/free/nothing-here.fnk?client_id=" + id + "&otc=" + *code,
         "", "", 404},
    };
    // Every error must come back as HTML. The calendar page answers with its friendly text, while
    // every other path shows the status in an h1 heading.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto res = k.method == "POST" ? m_client->Post(k.path, k.body, k.contentType) : m_client->Get(k.path);
        ASSERT_TRUE(res) << "the service must answer";
        EXPECT_EQ(res->status, k.status) << res->body;
        EXPECT_EQ(res->get_header_value("Content-Type").rfind("text/html", 0), 0u);
        if (k.path.starts_with(cbox))
            EXPECT_NE(res->body.find("もう一度ひらいてください"), std::string::npos) << "the friendly page: " << res->body;
        else
            EXPECT_NE(res->body.find("<h1>" + std::to_string(k.status)), std::string::npos) << res->body;
    }

    // Nothing above changed the client, its code or the number of clients.
    EXPECT_EQ(m_service->Store().ClientCount(), 1);
    auto after = m_service->Store().FindClient(stored);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->answers, (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(m_service->Store().CheckOneTimeCode(stored, *code));
}

TEST_F(ServiceTest, ArbitraryBytesNeitherCrashTheServiceNorDamageItsDatabase)
{
    const std::string id = Register();
    // A fixed seed makes the 200 bodies the same on every run.
    std::mt19937 random(12345);
    const std::vector<std::string> paths = {"/fennock/sys/cgi-bin/new_client.cgi", "/fennock/sys/cgi-bin/mod_client.cgi",
                                            "/fennock/syst/cgi-bin/download_daily_data.cgi",
                                            "/fennock/sys/cgi-bin/complete_calendar.cgi"};
    const std::string alphabet = "client_id=&sexworkapp,0123456789ABCDEF%\r\n\0\xff";
    for (int i = 0; i < 200; ++i) {
        std::string body;
        // Lengths run from 0 to 299, so the 9000-byte limit case is not reached here.
        const size_t length = random() % 300;
        for (size_t j = 0; j < length; ++j)
            body += (i % 2 == 0) ? static_cast<char>(random() & 0xFF) : alphabet[random() % alphabet.size()];
        // The index modulo 4 cycles through the four programs in turn.
        auto res = m_client->Post(paths[static_cast<size_t>(i) % paths.size()], body,
                                  "application/x-www-form-urlencoded");
        ASSERT_TRUE(res) << "the service stopped answering";
        // Every body must be refused as a client error (4xx), never with a server error.
        EXPECT_GE(res->status, 400);
        EXPECT_LT(res->status, 500);
    }
    // The service still works, and the database on disk is sound.
    auto res = m_client->Post("/fennock/sys/cgi-bin/download_daily_data.cgi", "client_id=" + id,
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(m_service->Store().ClientCount(), 1);
    // The service is stopped before the database file is opened, so the check reads what is on
    // disk after it finished writing.
    m_service->Stop();

    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2((m_dir.Path() / "clients.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    // SQLite's integrity_check returns a single row reading "ok" when it finds no problems.
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &check, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)), "ok");
    sqlite3_finalize(check);
    sqlite3_close(db);
}

TEST(ServiceContent, GeneratedPackagesAreWholeCharactersAndItems)
{
    // Without a content folder every package is made with the package writer.
    service::ContentLibrary library("");
    // The daily package must classify as a character whose first record is the body, category 9.
    const auto daily = library.DailyPackage(20020415);
    auto contents = fnk::package::PackageParser::Parse(daily);
    EXPECT_EQ(fnk::package::PackageParser::Classify(daily), fnk::package::kTypeCharacter);
    ASSERT_FALSE(contents.records.empty());
    EXPECT_EQ(contents.records[0].category, 9) << "a character has its body";
    // Every name each shelf lists must load and classify as that shelf's package type.
    for (auto shelf : {service::ContentLibrary::Shelf::Free, service::ContentLibrary::Shelf::Items}) {
        const auto names = library.List(shelf);
        ASSERT_FALSE(names.empty());
        for (const auto& name : names) {
            auto bytes = library.Get(shelf, name);
            ASSERT_TRUE(bytes.has_value()) << name;
            EXPECT_EQ(fnk::package::PackageParser::Classify(*bytes),
                      shelf == service::ContentLibrary::Shelf::Free ? fnk::package::kTypeFree
                                                                    : fnk::package::kTypeItems)
                << name;
        }
    }
    // A name that climbs out of the shelf with ../ is refused.
    EXPECT_FALSE(library.Get(service::ContentLibrary::Shelf::Free, "../free-1.fnk").has_value());
}

} // namespace

namespace {

TEST(ServiceClients, IdentitiesAreUniqueAndAlwaysCountAsRegistered)
{
    // The program counts a client as registered when the leading number of
    // its transmitted identity is not 0; every identity handed out must
    // pass that test, whatever random offset encodes it.
    service::ClientStore store("");
    std::set<std::string> seen;
    for (int i = 0; i < 300; ++i) {
        const std::string id = store.AddClient({});
        ASSERT_EQ(id.size(), 10u);
        EXPECT_TRUE(seen.insert(id).second) << "identity handed out twice: " << id;
        // Offsets 1, 128 and 255 cover both ends and the middle of the offset range the loop
        // tests; each must still give 18 characters and a leading digit from 1 to 9.
        for (int offset : {1, 128, 255}) {
            const std::string sent = CFNKClientIdCodec::EncodeWithOffset(id, offset);
            ASSERT_EQ(sent.size(), 18u);
            EXPECT_GE(sent[0], '1') << id;
            EXPECT_LE(sent[0], '9') << id;
        }
    }
    EXPECT_EQ(store.ClientCount(), 300);
}

} // namespace

namespace {

TEST(NetCommand, BadUsageIsRefusedBeforeAnythingIsSent)
{
    TempDir dir;
    const std::string root = " --data '" + dir.Path().string() + "'";
    struct Case {
        const char* args;
        int exitCode;
    };
    // Exit code 2 means the arguments were refused; exit code 1 means a data root that does not
    // exist.
    const std::vector<Case> cases = {
        {"net", 2},
        {"net fetch", 2},
        {"net download", 2},                              // no data root
        {"net download --data /nonexistent/vantrelle", 1}, // a root that is not there
        {"net register --sex many", 2},
        {"net complete --months 200213", 2},
        {"net download --months 200204", 2},
        {"net register --keep", 2},
        {"net download --today 2002041", 2},
    };
    for (const auto& k : cases) {
        std::string args = k.args;
        // The data root is added to the refused cases that need one, so each of them fails on its
        // bad option and not on a missing root.
        if (k.exitCode == 2 && args != "net" && args != "net fetch" && args != "net download")
            args += root;
        const ToolRun run = RunToolLine(args);
        EXPECT_EQ(run.exitCode, k.exitCode) << args;
        // A refused command prints nothing at all.
        EXPECT_TRUE(run.out.empty()) << args << ": " << run.out;
    }
    // No refused command laid out folders or wrote an identity into the data root.
    EXPECT_TRUE(fs::is_empty(dir.Path())) << "nothing was laid out or registered";
}

} // namespace
