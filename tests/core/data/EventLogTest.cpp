/*
 * Tests a process-wide event log. Once opened with a folder, a clock and a client-identity source,
 * it appends one comma-separated line per LogEvent call to a file named after the time it was
 * opened. The fixture's Open passes lambdas that read m_now and a fixed identity, so every
 * timestamp and id field is predictable. TearDown closes the log and destroys the identity store,
 * so each test starts with no log open. The tests cover logging while closed, argument handling
 * around kLogTerm, reopening per line, identities taken from the store, an unwritable folder and
 * concurrent writers.
 */
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEventLog.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

using namespace fnk;

namespace {

// tm_year counts from 1900 and tm_mon from 0, so At(2002, 4, 1, ...) gives tm_year 102 and tm_mon
// 3. The other fields stay zero from the value-initialisation.
std::tm At(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

std::string ReadAll(const std::filesystem::path& p)
{
    // Binary mode keeps any "\r\n" bytes as written, so tests compare exact file content. A file
    // that cannot be opened reads as an empty string.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EventLog : public ::testing::Test {
protected:
    void TearDown() override
    {
        CFNKEventLog::Close();
        CFNKClientIdFile::Destroy();
    }
    // The clock lambda captures this, so a later change to m_now changes the timestamps of later
    // lines. The identity is captured by value and stays fixed.
    CFNKEventLog* Open(std::string clientId = "")
    {
        return CFNKEventLog::Open(
            m_dir.Path() / "state", [this] { return m_now; }, [clientId] { return clientId; });
    }
    TempDir m_dir;
    // 2002-04-01 09:05:07 names the file FNK_20020401090507.log and timestamps each line until a
    // test moves m_now.
    std::tm m_now = At(2002, 4, 1, 9, 5, 7);
};

} // namespace

TEST_F(EventLog, OffWritesNothing)
{
    // Nothing has been opened, so LogEvent must write nothing and must not create the folder.
    LogEvent(kLogStart, kLogTerm);
    EXPECT_EQ(CFNKEventLog::Find(), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "state"));
}

TEST_F(EventLog, LinesOfOneRun)
{
    CFNKEventLog* log = Open();
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->FilePath(), m_dir.Path() / "state" / "FNK_20020401090507.log");
    // While a log is open, a second Open returns the same object and ignores the new folder.
    EXPECT_EQ(CFNKEventLog::Open(m_dir.Path() / "other"), log);
    EXPECT_TRUE(std::filesystem::exists(log->FilePath()));

    LogEvent(kLogStart, kLogTerm);
    // The file name keeps the opening time, while later lines carry the moved clock.
    m_now = At(2002, 4, 1, 23, 59, 59);
    LogEvent(kLogDownloadCheck, "20020401", std::string("20020402"), "UPDATE", kLogTerm);
    // Arguments after kLogTerm are ignored, and the comma inside "a,b" is written unescaped.
    LogEvent(kLogNewClientAnswer, "a,b", kLogTerm, "dropped");
    // A null const char* ends the fields just as kLogTerm does, so the line stops after "OK".
    LogEvent(kLogDownloadEnd, "OK", static_cast<const char*>(nullptr), "dropped", kLogTerm);
    // A string argument equal to "LOGTERM" also ends the fields, so "dropped" never appears and
    // the line has no fields.
    LogEvent(kLogCompletionSent, std::string("LOGTERM"), "dropped");
    // Each CR and LF inside a value becomes a space, giving "line one  forged,line". One call
    // therefore never produces two lines.
    LogEvent(kLogNewClientAnswer, "line one\r\nforged,line", kLogTerm);
    const std::string expected = "20020401090507,,LABE\n"
                                 "20020401235959,,LDCK,20020401,20020402,UPDATE\n"
                                 "20020401235959,,NNCR,a,b\n"
                                 "20020401235959,,NDDR,OK\n"
                                 "20020401235959,,NCCS\n"
                                 "20020401235959,,NNCR,line one  forged,line\n";
    EXPECT_EQ(ReadAll(log->FilePath()), expected);
    CFNKEventLog::Close();
    // After Close, LogEvent writes nothing and the file keeps the expected content.
    LogEvent(kLogEnd, kLogTerm);
    EXPECT_EQ(ReadAll(m_dir.Path() / "state" / "FNK_20020401090507.log"), expected);
}

TEST_F(EventLog, ReopensForEveryLine)
{
    CFNKEventLog* log = Open("0A1B2C3D4E");
    LogEvent(kLogStart, kLogTerm);
    // The file is closed between lines: a line after its removal makes a new one.
    std::filesystem::remove(log->FilePath());
    LogEvent(kLogDownloadStart, kLogTerm);
    EXPECT_EQ(ReadAll(log->FilePath()), "20020401090507,0A1B2C3D4E,NDDS\n");
}

TEST_F(EventLog, ClientIdComesFromTheStore)
{
    CFNKClientIdFile& store = CFNKClientIdFile::Create(m_dir.Path() / "client.ini");
    ASSERT_TRUE(store.Store("ABCDEF0123"));
    // No identity source is passed here, so the id is read from the client-id store for each line.
    // After Clear, the next line's id field is empty.
    CFNKEventLog* log = CFNKEventLog::Open(m_dir.Path() / "state", [this] { return m_now; });
    LogEvent(kLogDownloadStart, kLogTerm);
    store.Clear();
    LogEvent(kLogDownloadEnd, "NG", kLogTerm);
    EXPECT_EQ(ReadAll(log->FilePath()), "20020401090507,ABCDEF0123,NDDS\n20020401090507,,NDDR,NG\n");
}

TEST_F(EventLog, UnwritableFolderLosesLinesOnly)
{
    // A regular file occupies "state", so the folder cannot be created. Open still returns a log,
    // and its lines are lost without an error.
    std::ofstream(m_dir.Path() / "state") << "a file where the folder should be";
    CFNKEventLog* log = Open();
    ASSERT_NE(log, nullptr);
    LogEvent(kLogStart, kLogTerm);
    EXPECT_FALSE(std::filesystem::exists(log->FilePath()));
}

TEST_F(EventLog, ConcurrentLinesStayWhole)
{
    CFNKEventLog* log = Open("ID");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i)
                LogEvent(kLogCompletionSent, "thread" + std::to_string(t), std::string(200, 'a' + t), kLogTerm);
        });
    for (auto& t : threads)
        t.join();
    std::istringstream in(ReadAll(log->FilePath()));
    // Every one of the 400 lines must match whole. Interleaved writes would break a match or the
    // count.
    const std::regex line("20020401090507,ID,NCCS,thread([0-3]),(a{200}|b{200}|c{200}|d{200})");
    int count = 0;
    for (std::string l; std::getline(in, l); ++count) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(l, m, line)) << l;
        // The letter must belong to the thread named on the same line, so fields from different
        // threads never mix.
        EXPECT_EQ(m[2].str()[0], 'a' + std::stoi(m[1].str()));
    }
    EXPECT_EQ(count, 400);
}

TEST(EventLogFormat, FileNameAndLocalTime)
{
    EXPECT_EQ(CFNKEventLog::FileNameFor(At(2002, 4, 1, 9, 5, 7)), "FNK_20020401090507.log");
    EXPECT_EQ(CFNKEventLog::FileNameFor(At(2026, 12, 31, 23, 59, 59)), "FNK_20261231235959.log");
    const std::tm now = CFNKEventLog::LocalNow();
    // LocalNow reads the real clock, so only loose bounds are checked.
    EXPECT_GE(now.tm_year + 1900, 2024);
    EXPECT_LE(now.tm_mon, 11);
}
