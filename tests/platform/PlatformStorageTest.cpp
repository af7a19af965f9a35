// The Linux side of the data root: the flock lock shared by every writer
// process, durable file writes, and the start-up clean-up.
#include "AtomicFile.h"
#include "FileStorage.h"
#include "FlockDataLock.h"
#include "PosixFileStorage.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace fnk;
using namespace fnk::platform;
using namespace std::chrono_literals;

namespace {

/// A child process that holds the root's lock until it is killed.
class LockingChild {
public:
    // The constructor returns only once the child has reported over a one-byte pipe whether its
    // Acquire succeeded, so a test can rely on the lock being held, or not, as soon as
    // construction ends.
    explicit LockingChild(const std::filesystem::path& root)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            throw std::runtime_error("pipe");
        // The lock is taken in a forked child so that the contention being tested is between two
        // processes, as it is between two writer programs.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            FlockDataLock lock(root);
            std::string reason;
            // The child waits up to a second for the lock, reports 'y' or 'n', then sleeps in
            // pause() forever, so it never leaves this constructor and keeps the lock until it is
            // killed.
            const char ok = lock.Acquire(1000ms, reason) ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // If the child dies before writing, read returns without filling ok, which stays 0, so
        // Locked() reports false rather than blocking the test.
        char ok = 0;
        (void)!::read(ready[0], &ok, 1);
        ::close(ready[0]);
        m_locked = ok == 'y';
    }
    ~LockingChild() { Kill(); }
    // SIGKILL then waitpid reaps the child; resetting the pid makes the destructor's call a no-op
    // after an explicit Kill().
    void Kill()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
    bool Locked() const { return m_locked; }

private:
    pid_t m_pid = -1;
    bool m_locked = false;
};

} // namespace

TEST(FlockDataLock, ASecondWriterWaitsABoundedTimeAndSaysTheDataIsInUse)
{
    TempDir root;
    LockingChild other(root.Path());
    ASSERT_TRUE(other.Locked());

    FlockDataLock lock(root.Path());
    std::string reason;
    const auto start = std::chrono::steady_clock::now();
    // The other process holds the lock for the whole wait, so Acquire must fail, and only after
    // spending at least the full 150 ms but well under 2 s.
    EXPECT_FALSE(lock.Acquire(150ms, reason));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 150ms);
    EXPECT_LT(waited, 2s);
    EXPECT_NE(reason.find("another program is writing the data folder"), std::string::npos) << reason;

    // The kernel releases the lock of a killed process.
    other.Kill();
    // The same lock object that failed can try again, and succeeds once the holder's process is
    // gone.
    EXPECT_TRUE(lock.Acquire(1000ms, reason)) << reason;
    lock.Release();
}

TEST(FlockDataLock, ALockReleasedMeanwhileIsTakenWithinTheWait)
{
    TempDir root;
    FlockDataLock first(root.Path());
    FlockDataLock second(root.Path());
    std::string reason;
    // With a zero wait Acquire tries once; two lock objects on one root in the same process
    // exclude each other, so the second fails at once.
    ASSERT_TRUE(first.Acquire(0ms, reason));
    EXPECT_FALSE(second.Acquire(0ms, reason));
    // The first lock is freed 100 ms into a 5 s wait, so the second can only pass by retrying
    // during its wait.
    std::thread releaser([&] {
        std::this_thread::sleep_for(100ms);
        first.Release();
    });
    EXPECT_TRUE(second.Acquire(5000ms, reason)) << reason;
    releaser.join();
    second.Release();
}

TEST(FlockDataLock, AMissingDataRootIsAClearError)
{
    TempDir root;
    // For a root that does not exist, Acquire fails and its reason carries the system's text for
    // the missing directory.
    FlockDataLock lock(root.Path() / "absent");
    std::string reason;
    EXPECT_FALSE(lock.Acquire(10ms, reason));
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
}

TEST(PosixFileStorage, WritesNewFilesOnlyAndReportsTheSystemsReason)
{
    TempDir dir;
    PosixFileStorage storage;
    const auto file = dir.Path() / "a";
    const uint8_t bytes[] = {'h', 'i'};
    // These calls return 0 on success or the errno value; writing the same path again gives
    // EEXIST, so an existing file is never overwritten.
    EXPECT_EQ(storage.WriteNewFile(file, bytes), 0);
    EXPECT_EQ(storage.SyncFile(file), 0);
    EXPECT_EQ(storage.SyncFolder(dir.Path()), 0);
    EXPECT_EQ(storage.WriteNewFile(file, bytes), EEXIST);
    EXPECT_EQ(storage.SyncFile(dir.Path() / "absent"), ENOENT);
    // A missing parent folder is reported as ENOENT, not created.
    EXPECT_EQ(storage.WriteNewFile(dir.Path() / "no" / "a", bytes), ENOENT);
    EXPECT_EQ(ReadFileBounded(file, 10), std::vector<uint8_t>({'h', 'i'}));

}

TEST(DataRootServices, RemoveWhatAKilledWriteLeftAndServeTheLibrary)
{
    TempDir root;
    // The file ending in .tmp12_3 stands for what a killed atomic write leaves behind, beside a
    // finished file; the clean-up must remove the first and keep the second.
    std::filesystem::create_directories(root.Path() / "items" / "70");
    ASSERT_TRUE(WriteFileAtomically(root.Path() / "items" / "70" / "7000.tmp12_3", std::string_view("half")));
    ASSERT_TRUE(WriteFileAtomically(root.Path() / "items" / "70" / "7000", std::string_view("whole")));
    {
        // While this object lives it holds the root's lock, has run the clean-up, and serves
        // PosixFileStorage through FileStorage(); leaving the scope undoes all three, as the
        // checks after it show.
        DataRootServices services(root.Path(), 100ms);
        EXPECT_TRUE(services.CleanupError().empty());
        ASSERT_EQ(services.Removed().size(), 1u);
        EXPECT_FALSE(std::filesystem::exists(root.Path() / "items" / "70" / "7000.tmp12_3"));
        EXPECT_TRUE(HasDataLock());
        EXPECT_NE(dynamic_cast<PosixFileStorage*>(&FileStorage()), nullptr);

        // The library's writers take the lock: another process holding it
        // makes them wait, then say the data is in use.
        LockingChild other(root.Path());
        ASSERT_TRUE(other.Locked());
        // A guard constructed while another process holds the lock throws DataInUseError after its
        // wait.
        EXPECT_THROW(DataLockGuard guard, DataInUseError);
        other.Kill();
        EXPECT_NO_THROW(DataLockGuard guard);
    }
    EXPECT_FALSE(HasDataLock());
    EXPECT_EQ(dynamic_cast<PosixFileStorage*>(&FileStorage()), nullptr);

    // A root another writer holds: the temporaries wait for the next start.
    ASSERT_TRUE(WriteFileAtomically(root.Path() / "diaryindex.tmp1_1", std::string_view("half")));
    LockingChild other(root.Path());
    ASSERT_TRUE(other.Locked());
    // With the root locked elsewhere, construction still succeeds: the failure is recorded in
    // CleanupError() and the temporary is left in place.
    DataRootServices services(root.Path(), 50ms);
    EXPECT_NE(services.CleanupError().find("in use"), std::string::npos) << services.CleanupError();
    EXPECT_TRUE(std::filesystem::exists(root.Path() / "diaryindex.tmp1_1"));
}
