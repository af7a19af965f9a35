/*
 * Tests CFNKMainApp start-up and shutdown. It drives a FakeWindows, which records each window call
 * as a string, and a fresh set of program objects, with every data root, lock and config file
 * inside a temporary folder. Startup returns an empty optional when start-up goes on, or an exit
 * code when it ended. The tests cover a first start that lays out the data root and registers,
 * early ends with their messages, a registered user going straight to the icon, installation
 * checks and the messages for files that can't be opened. StoreClientId runs one complete first
 * start so a later start in the same test finds a registered user.
 */
#include "AppTestSupport.h"
#include "CFNKMainApp.h"
#include "LockFile.h"
#include "MessageIds.h"

#include "collection/CFNKCollection.h"
#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "install/DataInstaller.h"
#include "logic/CFNKCalenderMessanger.h"

#include <QSettings>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace apptest;
using fnk::app::CFNKMainApp;

// The fake's registration answer encodes this id, and a completed first start must store it.
constexpr const char* kStoredId = "0123456789";

class MainAppTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The second argument to MakeShare is not read by any test here.
        share = MakeShare(dir.Path(), true);
        roots.shareDir = share.string();
        roots.dataRoot = (dir.Path() / "data" / "fennock").string();
        roots.stateDir = (dir.Path() / "state").string();
        roots.configFile = (dir.Path() / "config" / "Orrindale" / "Vantrelle.conf").string();
        roots.desktopDir = (dir.Path() / "Desktop").string();
        // The data and locks parents exist up front, while the data root itself is left for
        // start-up to create.
        fs::create_directories(dir.Path() / "data");
        fs::create_directories(dir.Path() / "locks");
        windows.registrationAnswer = CFNKClientIdCodec::Encode(kStoredId);
    }

    // Each call builds a new app that shares the fixture's windows and objects, and the app must
    // be dropped before the fixture ends. The 2000 ms hand-over timeout keeps a failed hand-over
    // from stalling a test.
    std::unique_ptr<CFNKMainApp> MakeApp()
    {
        fnk::app::StartupOptions options;
        options.roots = roots;
        options.lockFolder = (dir.Path() / "locks").string();
        options.handOverTimeoutMs = 2000;
        return std::make_unique<CFNKMainApp>(windows, *objects, options);
    }

    // Returns client.ini as raw bytes, or an empty string when the file can't be opened.
    std::string ClientFile() const
    {
        std::ifstream in(fs::path(roots.dataRoot) / "client.ini", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    void StoreClientId()
    {
        fs::path root(roots.dataRoot);
        // A first start lays the root out; a registered user has its id.
        auto app = MakeApp();
        // This is set after MakeApp but before Startup, which is when the fake is asked.
        windows.confirmQuestionnaire = true;
        ASSERT_FALSE(app->Startup({}).has_value());
        app->Shutdown(0);
        // Clearing the record leaves each test's expectations with only the calls of its own
        // start.
        windows.calls.clear();
    }

    TempDir dir;
    fs::path share;
    fnk::DataRoots roots;
    FakeWindows windows;
    // MakeProgramObjects builds the objects once per test, and MakeApp hands them to every app by
    // reference.
    std::unique_ptr<fnk::app::ProgramObjects> objects = fnk::app::MakeProgramObjects();
};

TEST_F(MainAppTest, FirstStartLaysOutTheRootRegistersAndLoadsTheInitialItems)
{
    // Creating the nested tmp folder and then deleting the root keeps the parent data folder but
    // removes the root, so start-up must lay it out itself.
    fs::create_directories(fs::path(roots.dataRoot) / "diary" / "tmp");
    fs::remove_all(roots.dataRoot);
    auto app = MakeApp();
    const auto end = app->Startup({});
    ASSERT_FALSE(end.has_value()) << "start-up ended: " << *end;
    EXPECT_TRUE(app->IsRunningInstance());

    // The expected list fixes the order of the window calls on a first start, from creating the
    // windows to showing the icon.
    const std::vector<std::string> expected = {"create", "attach", "movie check", "questionnaire", "wait", "unwait",
                                               "icon"};
    EXPECT_EQ(windows.calls, expected);
    ASSERT_NE(windows.network, nullptr);
    // A first start sends exactly one registration request, whose body must hold the field checked
    // below.
    ASSERT_EQ(windows.network->bodies.size(), 1u);
    EXPECT_NE(windows.network->bodies[0].find("sex=2"), std::string::npos) << windows.network->bodies[0];
    std::string stored;
    ASSERT_TRUE(CFNKClientIdFile::Get().Load(stored));
    EXPECT_EQ(stored, kStoredId);
    EXPECT_TRUE(CFNKMainApp::HasValidClientId());
    // The starter wardrobe went into the closet catalogue.
    EXPECT_FALSE(fs::is_empty(fs::path(roots.dataRoot) / "items"));

    // Start-up records the share path and the installation version in the config file.
    QSettings record(QString::fromStdString(roots.configFile), QSettings::IniFormat);
    EXPECT_EQ(record.value("path").toString().toStdString(), roots.shareDir);
    EXPECT_EQ(record.value("version").toString().toStdString(), CFNKEdition::Get().InstallationVersion());

    // Shutdown removes the windows' scratch movies and pictures only.
    const fs::path tmp = fs::path(roots.dataRoot) / "diary" / "tmp";
    // Only the .swf and .bmp scratch files may be removed at shutdown, and dlrecord.ini must
    // survive.
    std::ofstream(tmp / "caltemp2002.swf") << "x";
    std::ofstream(tmp / "canm1.bmp") << "x";
    std::ofstream(tmp / "dlrecord.ini") << "x";
    windows.calls.clear();
    // Shutdown returns the exit code it was given.
    EXPECT_EQ(app->Shutdown(7), 7);
    EXPECT_EQ(windows.calls, (std::vector<std::string>{"detach", "delete"}));
    EXPECT_FALSE(fs::exists(tmp / "caltemp2002.swf"));
    EXPECT_FALSE(fs::exists(tmp / "canm1.bmp"));
    EXPECT_TRUE(fs::exists(tmp / "dlrecord.ini"));
    EXPECT_FALSE(CFNKClientIdFile::Find()) << "the shared objects are torn down";
    windows.calls.clear();
    app->Shutdown(0);
    EXPECT_TRUE(windows.calls.empty()) << "shutdown runs once";
}

struct EarlyEnd {
    const char* name;
    bool confirm;
    bool registrationAnswers;
    std::string message;
};

// Reuses the MainAppTest fixture with an EarlyEnd row as its parameter.
class FirstRunEnds : public MainAppTest, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(FirstRunEnds, WithItsMessageAndNoIdentity)
{
    const EarlyEnd& c = GetParam();
    windows.confirmQuestionnaire = c.confirm;
    // Removing the fake's answer makes registration fail.
    if (!c.registrationAnswers)
        windows.registrationAnswer.reset();
    // As in the first-start test, the data root is made to be absent.
    fs::create_directories(roots.dataRoot);
    fs::remove_all(roots.dataRoot);
    {
        auto app = MakeApp();
        const auto end = app->Startup({});
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(*end, fnk::app::kStartupFailedExit);
        EXPECT_TRUE(windows.Called(c.message)) << c.message;
        EXPECT_FALSE(windows.Called("icon"));
        EXPECT_TRUE(windows.Called("delete")) << "the windows are put away";
        // client.ini exists but is empty, so no identity was kept after the early end.
        EXPECT_EQ(ClientFile(), "");
        EXPECT_TRUE(fs::exists(fs::path(roots.dataRoot) / "client.ini"));
        EXPECT_FALSE(CFNKClientIdFile::Find());
    }
    // This runs after the app has gone out of scope and checks that nothing still holds the
    // instance lock.
    EXPECT_FALSE(fnk::app::NamedLock::IsHeldElsewhere(fnk::app::kInstanceLockName, (dir.Path() / "locks").string()))
        << "an ended start-up holds no lock";
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstRunEnds,
                         ::testing::Values(EarlyEnd{"Cancelled", false, true, "message 61231"},
                                           EarlyEnd{"RegistrationRefused", true, false, "message 61209"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainAppTest, ZeroIdentityLeadsToTheQuestionnaire)
{
    fs::remove_all(roots.dataRoot);
    {
        auto app = MakeApp();
        ASSERT_FALSE(app->Startup({}).has_value());
        app->Shutdown(0);
    }
    // The stored id is overwritten with a run of zeros; the next start must ask the questionnaire
    // again.
    std::ofstream(fs::path(roots.dataRoot) / "client.ini", std::ios::binary | std::ios::trunc) << "00000";
    windows.calls.clear();
    auto app = MakeApp();
    ASSERT_FALSE(app->Startup({}).has_value());
    EXPECT_TRUE(windows.Called("questionnaire"));
}

TEST_F(MainAppTest, RegisteredUserGoesStraightToTheIcon)
{
    StoreClientId();
    auto app = MakeApp();
    // -D sets the log switch, as the command-line tests show, and the event log is then read from
    // the state folder.
    ASSERT_FALSE(app->Startup({"-D"}).has_value());
    EXPECT_FALSE(windows.Called("questionnaire"));
    EXPECT_FALSE(windows.Called("movie check")) << "the movie engine check runs once per user";
    EXPECT_TRUE(windows.Called("icon"));
    app->Shutdown(0);
    // The event log holds the start and the end.
    std::string log;
    // The log is gathered from every file in the state folder because the test does not know the
    // log file's name.
    for (const auto& e : fs::directory_iterator(roots.stateDir)) {
        std::ifstream in(e.path());
        log += std::string(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_NE(log.find(",LABE"), std::string::npos) << log;
    EXPECT_NE(log.find(",LAEN"), std::string::npos) << log;
}

struct InstallCase {
    const char* name;
    // prepare damages the setup before the app is made, and call is the one window call the start
    // may make.
    std::function<void(MainAppTest&)> prepare;
    std::string call;
};

class InstallationCheck : public MainAppTest, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(InstallationCheck, EndsWithItsMessage)
{
    GetParam().prepare(*this);
    auto app = MakeApp();
    const auto end = app->Startup({});
    ASSERT_TRUE(end.has_value());
    EXPECT_EQ(*end, fnk::app::kStartupFailedExit);
    // A single expected call means start-up ends before any window is created.
    EXPECT_EQ(windows.calls, std::vector<std::string>{GetParam().call});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InstallationCheck,
    ::testing::Values(
        InstallCase{"NoPictureLibrary",
                    [](MainAppTest& t) {
                        fs::remove(t.share / "VantrelleRes.rcc");
                    },
                    "plain 61205"},
        InstallCase{"DamagedDataRoot",
                    [](MainAppTest& t) {
                        // The root is laid out afresh and then loses one required file, so only
                        // the damage check can fail.
                        fs::remove_all(t.roots.dataRoot);
                        fnk::install::InstallDataRoot(fnk::MakeDataPaths(t.roots));
                        fs::remove(fs::path(t.roots.dataRoot) / "image" / "common" / "failure.swf");
                    },
                    "message 61205"},
        InstallCase{"NoDataRootCanBeMade",
                    [](MainAppTest& t) {
                        fs::remove_all(t.dir.Path() / "data");
                        // A plain file sitting where the data folder belongs means the data root
                        // can't be created.
                        std::ofstream(t.dir.Path() / "data") << "a file where the data home should be";
                    },
                    "message 61232"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainAppTest, CalendarThatCannotPlayEndsStartUp)
{
    // The fake reports a calendar that can't play, and start-up must end and put its windows away.
    windows.calendarWorks = false;
    auto app = MakeApp();
    const auto end = app->Startup({});
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(windows.Called("message 61206"));
    EXPECT_TRUE(windows.Called("delete"));
}

TEST_F(MainAppTest, FilesThatCannotBeOpenedGetTheirMessages)
{
    StoreClientId();
    const fs::path junkPackage = dir.Path() / "junk.fnk";
    const fs::path junkTrade = dir.Path() / "junk.trd";
    std::ofstream(junkPackage) << "not a package";
    std::ofstream(junkTrade) << "not a trade file";
    auto app = MakeApp();
    // A package that can't be opened gets a message but does not end start-up.
    ASSERT_FALSE(app->Startup({junkPackage.string()}).has_value()) << "start-up goes on";
    EXPECT_TRUE(windows.Called("message 61241"));
    EXPECT_TRUE(fs::exists(junkPackage)) << "a refused file is left where it is";

    windows.calls.clear();
    // ReceiveFile is called directly with a trade file, as the running app would be given one.
    app->ReceiveFile(fnk::app::kFileTrade, junkTrade.string());
    EXPECT_EQ(windows.calls, std::vector<std::string>{"message 61215"});

    // While a settings dialog is open elsewhere, a trade file is refused.
    fnk::app::NamedLock setting(fnk::app::kSettingLockName, (dir.Path() / "locks").string());
    ASSERT_TRUE(setting.TryAcquire());
    windows.calls.clear();
    app->ReceiveFile(fnk::app::kFileTrade, junkTrade.string());
    EXPECT_EQ(windows.calls, std::vector<std::string>{"message 61233"});
    setting.Release();

    // While a character is on show, too.
    CFNKCalenderMessanger::Get().Display().SetState(3);
    windows.calls.clear();
    app->ReceiveFile(fnk::app::kFileTrade, junkTrade.string());
    EXPECT_EQ(windows.calls, std::vector<std::string>{"message 61233"});
}

TEST_F(MainAppTest, AFreePackageOnTheCommandLineIsKept)
{
    StoreClientId();
    fs::path free;
    // Any file in the built share's free content folder will do, so the first one the iterator
    // lists is used.
    for (const auto& e : fs::directory_iterator(BuiltShare() / "content" / "free")) {
        free = e.path();
        break;
    }
    ASSERT_FALSE(free.empty());
    const fs::path copy = dir.Path() / "Free Fennock.FNK";
    fs::copy_file(free, copy);
    auto app = MakeApp();
    // The path is split at its space, with "open" in front; the parser skips "open" and joins the
    // rest into the path of the copy.
    ASSERT_FALSE(app->Startup({"open", (dir.Path() / "Free").string(), "Fennock.FNK"}).has_value());
    EXPECT_FALSE(windows.Called("message 61241"));
    // The accepted package is expected under the data root in a folder named without the space.
    EXPECT_TRUE(fs::exists(fs::path(roots.dataRoot) / "FreeFennock" / "FreeFennock.fnk"));
}

} // namespace
