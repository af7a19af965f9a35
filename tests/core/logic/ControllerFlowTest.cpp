// The application controller and the controller of the current day:
// registration, the completion report, the daily download and its record.

#include "LogicFixture.h"

#include "AtomicFile.h"

#include "data/CFNKClientIdCodec.h"
#include "data/RequestBodies.h"
#include "logic/CalendarMath.h"
#include "logic/DownloadRecord.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace logictest {
namespace {

using namespace fnk::msg;
using Codes = std::vector<int>;

// An empty store leaves id empty, as the check after the worker threads relies on.
std::string StoredId()
{
    std::string id;
    CFNKClientIdFile::Get().Load(id);
    return id;
}

// A failed decode fails the test, and whatever was decoded is still returned.
std::string DecodeOk(const std::string& transmitted)
{
    std::string stored;
    EXPECT_EQ(CFNKClientIdCodec::Decode(transmitted, stored), CFNKClientIdCodec::kOk) << transmitted;
    return stored;
}

TEST_F(LogicWorld, ANewClientRegistersAndKeepsTheIdentityItIsGiven)
{
    // The fake service answers registration with an encoded id. The controller must decode it and
    // store the plain ten characters.
    m_network->registerAnswer = CFNKClientIdCodec::Encode("00A1B2C3D4");
    EXPECT_TRUE(CFNKController::Get().SendQuestionnaire());
    ASSERT_EQ(m_network->registerBodies.size(), 1u);
    // No settings are written yet, so every answer is 0.
    EXPECT_EQ(m_network->registerBodies[0], "sex=0&work=0&env=0&magazine=0&age=0&area=0&app_id=0");
    EXPECT_TRUE(m_network->modifyBodies.empty());
    EXPECT_EQ(m_script.codes, Codes{kClientIdReceived});
    EXPECT_EQ(m_script.clientIds, std::vector<std::string>{"00A1B2C3D4"});
    EXPECT_EQ(StoredId(), "00A1B2C3D4");

    // From now on the same answers go out as a modification.
    ASSERT_TRUE(CFNKSettings::Get().WriteSex(2));
    // With an identity stored, the same call takes the modify path. The id is re-encoded in the
    // body, so only its decoded form is compared. The body is "client_id=" (10 characters), then
    // 18 encoded characters, then the answers.
    EXPECT_TRUE(CFNKController::Get().SendQuestionnaire());
    ASSERT_EQ(m_network->modifyBodies.size(), 1u);
    const std::string& body = m_network->modifyBodies[0];
    ASSERT_GT(body.size(), 29u);
    EXPECT_EQ(body.substr(0, 10), "client_id=");
    EXPECT_EQ(DecodeOk(body.substr(10, 18)), "00A1B2C3D4");
    EXPECT_EQ(body.substr(28), "&sex=2&work=0&env=0&magazine=0&age=0&area=0&app_id=0");
    EXPECT_EQ(m_network->registerBodies.size(), 1u);
}

TEST_F(LogicWorld, RegistrationFailuresAndRefusedIdentities)
{
    struct Row {
        const char* name;
        std::optional<std::string> answer;
        bool success;
        Codes codes;
    };
    std::string refused = CFNKClientIdCodec::Encode("0123456789");
    // Changing the first character keeps the answer 18 characters long but makes it decode to
    // something other than kOk.
    refused[0] = refused[0] == '9' ? '8' : static_cast<char>(refused[0] + 1);
    const std::vector<Row> rows = {
        {"no answer", std::nullopt, false, Codes{kRegistrationFailed}},
        {"wrong check digit", refused, true, Codes{kClientIdRefused}},
        {"too short", std::string("ABC"), true, Codes{kClientIdRefused}},
        {"not hexadecimal", std::string("XXXXXXXXXXXXXXXXXX"), true, Codes{kClientIdRefused}},
    };
    // No answer makes SendQuestionnaire return false with kRegistrationFailed. An answer that does
    // not decode still returns true but reports kClientIdRefused. In no case is an identity
    // stored.
    for (const Row& row : rows) {
        m_script.codes.clear();
        m_network->registerAnswer = row.answer;
        EXPECT_EQ(CFNKController::Get().SendQuestionnaire(), row.success) << row.name;
        EXPECT_EQ(m_script.codes, row.codes) << row.name;
        EXPECT_FALSE(CFNKClientIdFile::Get().HasId()) << row.name;
    }
    EXPECT_EQ(m_network->registerBodies.size(), rows.size());

    StoreIdentity();
    m_script.codes.clear();
    // A failed modification reports kRegistrationFailed and leaves the stored identity as it was.
    m_network->modifyResult = false;
    EXPECT_FALSE(CFNKController::Get().SendQuestionnaire());
    EXPECT_EQ(m_script.codes, Codes{kRegistrationFailed});
    EXPECT_EQ(StoredId(), "0123456789");
}

TEST_F(LogicWorld, TheRegistrationTestReadsTheLeadingDigits)
{
    EXPECT_FALSE(CFNKController::IsRegistered(""));
    EXPECT_FALSE(CFNKController::IsRegistered("0A0000000000000000"));
    EXPECT_FALSE(CFNKController::IsRegistered("000000000000000000"));
    EXPECT_TRUE(CFNKController::IsRegistered("1A0000000000000000"));
    EXPECT_TRUE(CFNKController::IsRegistered("00000000000000001F"));
}

/// A controller window that notes the thread each message arrives on.
struct ThreadNotingWindow : CFNKControllerObserver {
    std::vector<std::thread::id> threads;
    std::vector<std::string> ids;
    int refused = 0;
    // The thread is recorded before forwarding. The base Dispatch is what reaches OnNewClientId
    // and OnClientIdRefused here.
    void Dispatch(int code, void* data) override
    {
        threads.push_back(std::this_thread::get_id());
        CFNKControllerObserver::Dispatch(code, data);
    }
    void OnNewClientId(const std::string& id) override { ids.push_back(id); }
    void OnClientIdRefused() override { ++refused; }
};

TEST_F(LogicWorld, IdentitiesAnnouncedFromWorkersReachTheWindowsOnTheirThread)
{
    CFNKController& controller = CFNKController::Get();
    ThreadNotingWindow window;
    controller.AddObserver(&window);

    const std::vector<std::string> ids = {"1111111111", "2222222222", "3333333333", "4444444444"};
    std::vector<std::thread> workers;
    for (const std::string& id : ids)
        workers.emplace_back([&controller, encoded = CFNKClientIdCodec::Encode(id)] {
            for (int i = 0; i < 20; ++i)
                EXPECT_EQ(controller.OnClientIdReceived(encoded), CFNKClientIdCodec::kOk);
        });
    // One answer that does not decode, announced from a worker too.
    workers.emplace_back([&controller] { controller.OnClientIdReceived("not an identity"); });
    for (std::thread& worker : workers)
        worker.join();
    // Nothing reached the windows on the workers: it waits in the loop.
    EXPECT_TRUE(window.threads.empty());
    EXPECT_EQ(StoredId(), "");

    // The main loop runs until all 81 announcements are delivered, and each must arrive on the
    // test's own thread.
    m_loop.RunUntil([&] { return window.ids.size() + window.refused == 81; });
    EXPECT_EQ(window.ids.size(), 80u);
    EXPECT_EQ(window.refused, 1);
    for (std::thread::id thread : window.threads)
        EXPECT_EQ(thread, std::this_thread::get_id());
    EXPECT_EQ(m_script.Count(kClientIdReceived), 80u);
    EXPECT_EQ(m_script.Count(kClientIdRefused), 1u);
    // Which of the four ids ends up stored depends on delivery order, so only membership is
    // checked.
    EXPECT_NE(std::find(ids.begin(), ids.end(), StoredId()), ids.end()) << StoredId();
}

TEST_F(LogicWorld, AnIdentityArrivingAfterTheTearDownIsDropped)
{
    // The announcement is queued before Destroy. Posting a marker and running the loop until it
    // runs gives earlier queued work its turn. Afterwards, no code and no client file show the
    // identity was dropped.
    std::thread worker([&controller = CFNKController::Get()] {
        controller.OnClientIdReceived(CFNKClientIdCodec::Encode("1111111111"));
    });
    worker.join();
    m_world->Destroy();
    bool ran = false;
    m_loop.Post([&] { ran = true; });
    m_loop.RunUntil([&] { return ran; });
    EXPECT_EQ(m_script.Count(kClientIdReceived), 0u);
    EXPECT_FALSE(std::filesystem::exists(m_paths.clientFile));
}

TEST(SubjectThreadDeathTest, NotifyingFromAnotherThreadStopsTheProcess)
{
    // The "threadsafe" style runs each death test in a freshly started copy of the test binary.
    // This keeps the extra threads apart from the fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CFNKSubject subject;
    EXPECT_DEATH(std::thread([&] { subject.Notify(1); }).join(), "Notify called off the thread");
    EXPECT_DEATH(std::thread([&] { subject.AddObserver(nullptr); }).join(), "AddObserver called off the thread");
    // Handed to another thread, the subject belongs there.
    std::thread([&] {
        // Binding moves ownership to the worker, so its Notify is allowed and the test thread
        // stops being the owner.
        subject.BindToCurrentThread();
        subject.Notify(2);
    }).join();
    EXPECT_FALSE(subject.OnOwnerThread());
}

TEST_F(LogicWorld, ACompletionReportOpensTheDivorovaruZarWithAFreshIdentity)
{
    StoreIdentity("0123456789");
    m_network->completionAnswer = "OTC42";
    EXPECT_TRUE(CFNKController::Get().ReportCompletion({{2002, 4}, {2002, 5}}));
    ASSERT_EQ(m_network->completionBodies.size(), 1u);
    const std::string& body = m_network->completionBodies[0];
    // The length is 10 for "client_id=", 18 for the encoded id, and 26 for "&calendar_id=" plus
    // "200204,200205".
    ASSERT_EQ(body.size(), 10u + 18u + 26u);
    EXPECT_EQ(body.substr(28), "&calendar_id=200204,200205");
    const std::string bodyId = body.substr(10, 18);
    EXPECT_EQ(DecodeOk(bodyId), "0123456789");

    ASSERT_EQ(m_opener->opened.size(), 1u);
    const std::string page = CFNKEdition::Get().DivorovaruZarPage();
    const std::string& address = m_opener->opened[0];
    // The address is the page, "client_id=", 18 encoded characters, and "&otc=OTC42", which is 10
    // characters.
    ASSERT_EQ(address.size(), page.size() + 10 + 18 + 10);
    EXPECT_EQ(address.substr(0, page.size() + 10), page + "client_id=");
    const std::string addressId = address.substr(page.size() + 10, 18);
    EXPECT_EQ(address.substr(page.size() + 28), "&otc=OTC42");
    EXPECT_EQ(DecodeOk(addressId), "0123456789");
    // Two encodings may rarely draw the same offset; the draw is random.
    if (addressId == bodyId)
        GTEST_LOG_(INFO) << "both encodings drew the same offset";

    // With no months the body is only the 28-character id part. The service's answer is
    // percent-encoded into the address, and a successful report sends no codes.
    m_network->completionAnswer = "a b&c";
    EXPECT_TRUE(CFNKController::Get().ReportCompletion({}));
    EXPECT_EQ(m_network->completionBodies[1].size(), 28u);
    EXPECT_EQ(m_network->completionBodies[1].find('&'), std::string::npos);
    ASSERT_EQ(m_opener->opened.size(), 2u);
    EXPECT_TRUE(m_opener->opened[1].ends_with("&otc=a%20b%26c")) << m_opener->opened[1];
    EXPECT_TRUE(m_script.codes.empty());
}

TEST_F(LogicWorld, AFailedCompletionReportOpensNothing)
{
    // No answer from the service.
    StoreIdentity();
    m_network->completionAnswer = std::nullopt;
    EXPECT_FALSE(CFNKController::Get().ReportCompletion({{2002, 4}}));
    EXPECT_EQ(m_script.codes, Codes{kCompletionFailed});

    // An answer, but no identity to put into the address.
    CFNKClientIdFile::Get().Clear();
    m_network->completionAnswer = "OTC";
    EXPECT_FALSE(CFNKController::Get().ReportCompletion({}));
    EXPECT_EQ(m_network->completionBodies.back(), "client_id=");
    EXPECT_EQ(m_script.codes, (Codes{kCompletionFailed, kCompletionFailed}));
    EXPECT_TRUE(m_opener->opened.empty());
}

TEST_F(LogicWorld, TheDiaryReportsItsCompletedMonthsAndRemembersTheTarget)
{
    StoreIdentity();
    // Keeping all 30 June days and opening the diary on June reports the completed month once.
    for (int day = 1; day <= 30; ++day)
        KeepDay(fnk::MakeDate(2002, 6, day));
    Messanger().Display().SetYearMonth(2002, 6);
    Messanger().OpenDiary();
    ASSERT_EQ(m_script.Count(kMonthCompleted), 1u);
    m_network->completionAnswer = "X";
    // The request for 3 July sends a completion report for June and remembers 20020703 as the free
    // target until ClearFreeTarget resets it to 0.
    EXPECT_TRUE(m_diary->OpenDivorovaruZarFor(2002, 7, 3));
    EXPECT_EQ(m_diary->FreeTarget(), 20020703);
    ASSERT_EQ(m_network->completionBodies.size(), 1u);
    EXPECT_EQ(m_network->completionBodies[0].substr(28), "&calendar_id=200206");
    m_diary->ClearFreeTarget();
    EXPECT_EQ(m_diary->FreeTarget(), 0);
}

class DownloadTest : public LogicWorld {
protected:
    std::string DownloadFile() const { return CFNKController::Get().GetPaths().downloadFile; }
    std::string RecordFile() const { return CFNKController::Get().GetPaths().downloadRecord; }
    void WriteRecord(int downloadDay, int packageDate)
    {
        DownloadRecord record;
        record.downloadDay = downloadDay;
        record.packageDate = packageDate;
        ASSERT_TRUE(record.Write(RecordFile()));
    }
    // Writes package bytes straight to dl.fnk, as if a download had already finished there.
    void PlacePackage(const PackageOptions& options) { WriteBytes(DownloadFile(), MakePackage(options)); }
};

TEST_F(DownloadTest, AFirstRunWithoutARecordDownloadsAndRecordsTheDay)
{
    StoreIdentity();
    m_today->ShowToday();
    ASSERT_EQ(m_network->downloadBodies.size(), 1u);
    EXPECT_EQ(m_network->downloadBodies[0].substr(0, 10), "client_id=");
    EXPECT_EQ(DecodeOk(m_network->downloadBodies[0].substr(10)), "0123456789");
    // The transfer fills a file of its own beside dl.fnk, which becomes
    // dl.fnk only once it is whole.
    const std::filesystem::path received = m_network->downloadTarget;
    EXPECT_EQ(received.parent_path(), std::filesystem::path(DownloadFile()).parent_path());
    EXPECT_TRUE(fnk::IsPartialFileName(received.filename().string())) << received;
    EXPECT_TRUE(m_script.codes.empty());

    // The service delivers yesterday's package (in program dates).
    WriteBytes(received.string(), MakePackage(Pkg("20020414").Message("good day")));
    // Completing the transfer moves the partial file onto dl.fnk. It then shows and keeps the
    // package and writes a record holding both the download day and the package's own date.
    m_network->pending.succeeded(received);
    EXPECT_FALSE(std::filesystem::exists(received));
    EXPECT_TRUE(std::filesystem::exists(DownloadFile()));
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar, kShowMessageText, kCharacterStored}));
    EXPECT_EQ(DownloadRecord::ReadDownloadDay(RecordFile()), 20020415);
    EXPECT_EQ(DownloadRecord::ReadPackageDate(RecordFile()), 20020414);
    EXPECT_TRUE(Collection().HasDate(20020414));

    // The same day again: no download; the kept day is shown from the diary.
    m_script.codes.clear();
    m_today->ShowToday();
    EXPECT_EQ(m_network->downloadBodies.size(), 1u);
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar}));

    // The next day the download is due again.
    SetRealDate(2026, 4, 16);
    m_today->ShowToday();
    EXPECT_EQ(m_network->downloadBodies.size(), 2u);
}

TEST_F(DownloadTest, WhenIsTheDownloadDue)
{
    struct Row {
        const char* name;
        int recordedDay; ///< 0: no record file
        bool packageFile;
        bool due;
    };
    // The download is due unless the record names today and the package file is present.
    const std::vector<Row> rows = {
        {"record names today, package there", 20020415, true, false},
        {"record names today, package deleted", 20020415, false, true},
        {"record names yesterday", 20020414, true, true},
        {"no record at all", 0, true, true},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(RecordFile());
        std::filesystem::remove(DownloadFile());
        if (row.recordedDay)
            WriteRecord(row.recordedDay, 20020415);
        if (row.packageFile)
            PlacePackage(Pkg("20020415"));
        EXPECT_EQ(CFNKController::Get().IsTodaysPackagePresent(), !row.due) << row.name;
    }
}

TEST_F(DownloadTest, AShortRecordResetsTheCalendarAndStartsNothing)
{
    PlacePackage(Pkg("20020415"));
    // Five bytes are too short for a record. The check throws, and ShowToday shows only the
    // character, without the calendar and without a download.
    WriteBytes(RecordFile(), {1, 2, 3, 4, 5});
    EXPECT_THROW(CFNKController::Get().IsTodaysPackagePresent(), std::runtime_error);
    m_today->ShowToday();
    EXPECT_TRUE(m_network->downloadBodies.empty());
    EXPECT_EQ(m_script.codes, Codes{kShowCharacter});
    EXPECT_EQ(m_script.shownWithCharacter, std::vector<bool>{false});
}

TEST_F(DownloadTest, TodaysPackageNotYetKeptIsShownFromTheFile)
{
    // Outside the partner period: shown, never kept.
    SetRealDate(2027, 4, 1);
    // In real-date mode the 2027 package is shown from the file for month key 20270400. It lies
    // outside the partner period, so the collection does not keep it.
    m_realDateMode = true;
    PlacePackage(Pkg("20270401").Clothing({2001}));
    WriteRecord(20270401, 20270401);
    m_today->ShowToday();
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar}));
    ASSERT_NE(Messanger().Current(), nullptr);
    EXPECT_EQ(Messanger().Current()->GetID(), "20270401");
    EXPECT_EQ(Messanger().Display().MonthKey(), 20270400);
    EXPECT_FALSE(Collection().HasDate(20270401));
}

TEST_F(DownloadTest, FailedAndCancelledDownloads)
{
    m_today->ShowToday();
    ASSERT_TRUE(static_cast<bool>(m_network->pending.failed));
    // failed(true) reports nothing. failed(false) reports kDownloadFailed, then shows the
    // character without the calendar, and writes no record.
    m_network->pending.failed(true);
    EXPECT_TRUE(m_script.codes.empty());
    m_network->pending.failed(false);
    EXPECT_EQ(m_script.codes, (Codes{kDownloadFailed, kShowCharacter}));
    EXPECT_EQ(m_script.shownWithCharacter, std::vector<bool>{false});
    EXPECT_FALSE(DownloadRecord::Exists(RecordFile()));
}

TEST_F(DownloadTest, ARejectedPackageWritesNoRecord)
{
    // Bytes that are not a package are rejected. The character is shown without the calendar, no
    // record is written and the file is left in place.
    WriteBytes(DownloadFile(), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'a', 'c', 'k', 'a', 'g', 'e'});
    CFNKController::Get().OnDailyDataDownloaded(DownloadFile());
    EXPECT_EQ(m_script.codes, Codes{kShowCharacter});
    EXPECT_EQ(m_script.shownWithCharacter, std::vector<bool>{false});
    EXPECT_FALSE(DownloadRecord::Exists(RecordFile()));
    EXPECT_TRUE(std::filesystem::exists(DownloadFile()));
}

TEST_F(DownloadTest, ADownloadWhileADayIsOnShowIsKeptAndItsMessageWaits)
{
    // While a dated day is on show, the new package is refused for display but still kept. Its
    // message is shown on the first later ShowDay of that day and not again.
    Messanger().Display().SetState(CFNKCalendarDisplay::kDatedShown);
    PlacePackage(Pkg("20020415").Message("later"));
    CFNKController::Get().OnDailyDataDownloaded(DownloadFile());
    EXPECT_EQ(m_script.codes, (Codes{kShowRefused, kCharacterStored}));
    ASSERT_TRUE(Collection().HasDate(20020415));

    Messanger().Display().SetState(CFNKCalendarDisplay::kNothingShown);
    m_script.codes.clear();
    Messanger().ShowDay(2002, 4, 15);
    Messanger().ShowDay(2002, 4, 15);
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar, kShowMessageText, kShowCharacter, kShowCalendar}));
    EXPECT_EQ(m_script.texts, std::vector<std::string>{"later"});
}

TEST_F(DownloadTest, ADayAlreadyKeptIsNotReplacedByTheSamePackageAgain)
{
    // The same day arrives again, so the kept entry keeps its serial and no kCharacterStored is
    // sent. The record still takes the package's date.
    KeepDay(20020415);
    const int32_t serial = Collection().Diary().Index().at(20020415).serial;
    PlacePackage(Pkg("20020415").Clothing({2001}));
    CFNKController::Get().OnDailyDataDownloaded(DownloadFile());
    EXPECT_EQ(Collection().Diary().Index().at(20020415).serial, serial);
    EXPECT_EQ(DownloadRecord::ReadPackageDate(RecordFile()), 20020415);
    EXPECT_EQ(m_script.Count(kCharacterStored), 0u);
}

TEST_F(LogicWorld, TheCalendarOpensOnTheProgramsMonth)
{
    const CFNKCalenderMessanger::Paths paths = Messanger().GetPaths();
    SetRealDate(2027, 1, 20);
    // Outside real-date mode, the real date January 2027 maps to the program month January 2003.
    // In real-date mode, the real month is used.
    EXPECT_EQ(CFNKCalenderMessanger::Create(paths).Display().MonthKey(), 20030100);
    m_realDateMode = true;
    EXPECT_EQ(CFNKCalenderMessanger::Create(paths).Display().MonthKey(), 20270100);
}

// The primary edition: its period is February and March 2002.
class PrimaryDownloadTest : public DownloadTest {
protected:
    void SetUp() override
    {
        // m_primary must be set before the base SetUp, which builds the world for the primary
        // edition.
        m_primary = true;
        DownloadTest::SetUp();
    }
};

TEST_F(PrimaryDownloadTest, TodayIsTheNearestDayOfThePeriodAndOnlyItsDaysAreKept)
{
    struct Row {
        ProgramDate real;
        const char* packageId;
        int recordedDay;
        bool kept;
    };
    // A real date maps to the nearest day of February and March 2002: 15 April gives 20020331 and
    // 2 November gives 20020201. A package dated outside the period is recorded but not kept, and
    // the check still sees today's package as present.
    const std::vector<Row> rows = {
        {{2026, 2, 14}, "20020214", 20020214, true},
        {{2026, 4, 15}, "20020331", 20020331, true},
        {{2026, 11, 2}, "20020201", 20020201, true},
        {{2026, 4, 15}, "20020401", 20020331, false},
    };
    for (const Row& row : rows) {
        SetRealDate(row.real.year, row.real.month, row.real.day);
        PlacePackage(Pkg(row.packageId));
        CFNKController::Get().OnDailyDataDownloaded(DownloadFile());
        const int date = std::stoi(row.packageId);
        EXPECT_EQ(DownloadRecord::ReadDownloadDay(RecordFile()), row.recordedDay) << row.packageId;
        EXPECT_EQ(DownloadRecord::ReadPackageDate(RecordFile()), date) << row.packageId;
        EXPECT_EQ(Collection().HasDate(date), row.kept) << row.packageId;
        EXPECT_TRUE(CFNKController::Get().IsTodaysPackagePresent()) << row.packageId;
    }
}

} // namespace
} // namespace logictest
