/*
 * Tests NamedLock, a lock tied to a file of the given name inside a given folder. Other processes
 * see it through the flock command-line tool, which OtherProcessTakes runs through the shell. The
 * tests fork children to show three things: the lock is exclusive both within a process and across
 * processes, a program that a holder starts does not keep it, and a holder killed outright leaves
 * it free. Other tests check that Acquire blocks until release, that an unusable folder reports an
 * error, and that RuntimeFolder falls back when XDG_RUNTIME_DIR is relative.
 */
#include "LockFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using fnk::app::NamedLock;

namespace {

/// Exit status of `flock -n PATH true`: 0 when another process could take the lock.
int OtherProcessTakes(const std::string& path)
{
    const std::string command = "flock -n '" + path + "' true";
    const int status = std::system(command.c_str());
    // A command killed by a signal gives -1 rather than an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedLock, OneHolderAtATimeWithinAndAcrossProcesses)
{
    TempDir dir;
    NamedLock first("__odl_tsl_vantrelle", dir.Path().string());
    NamedLock second("__odl_tsl_vantrelle", dir.Path().string());
    ASSERT_TRUE(first.TryAcquire()) << first.Error();
    EXPECT_FALSE(second.TryAcquire());
    // A held lock makes TryAcquire fail while Error stays empty, which separates busy from broken.
    EXPECT_TRUE(second.Error().empty()) << "being held elsewhere is no error";
    EXPECT_TRUE(NamedLock::IsHeldElsewhere("__odl_tsl_vantrelle", dir.Path().string()));
    // flock -n exits nonzero when it can't take the lock at once, so nonzero here means this
    // process's lock is visible to others.
    EXPECT_NE(OtherProcessTakes(first.Path()), 0);

    first.Release();
    EXPECT_FALSE(NamedLock::IsHeldElsewhere("__odl_tsl_vantrelle", dir.Path().string()));
    EXPECT_EQ(OtherProcessTakes(first.Path()), 0);
    EXPECT_TRUE(second.TryAcquire());
}

/// True once the process runs the program whose name is given (it has exec'ed).
bool Runs(pid_t pid, const std::string& program)
{
    // The loop makes up to 200 tries 10 ms apart, about 2 s, because the forked child only shows
    // the new program's name after its exec.
    for (int i = 0; i < 200; ++i) {
        char buffer[256] = {};
        const std::string path = "/proc/" + std::to_string(pid) + "/cmdline";
        if (FILE* f = std::fopen(path.c_str(), "r")) {
            const size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
            std::fclose(f);
            // Arguments in cmdline are separated by NUL bytes, so std::string(buffer) holds just
            // the first one, the program name.
            if (n > 0 && std::string(buffer).find(program) != std::string::npos)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(NamedLock, ChildProcessesDoNotInheritIt)
{
    TempDir dir;
    int channel[2];
    // The pipe carries the grandchild's pid from the holder back to the test.
    ASSERT_EQ(::pipe(channel), 0);
    // A holder that starts a long-lived program (as the program starts a
    // browser) and then dies without giving the lock up.
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    // Children leave through _exit, so the forked copy of the test never runs the parent's exit
    // handlers or the rest of the test.
    if (holder == 0) {
        NamedLock lock("__odl_tsl_vantrelle", dir.Path().string());
        if (!lock.TryAcquire())
            ::_exit(2);
        const pid_t browser = ::fork();
        if (browser == 0) {
            ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The holder reports the grandchild and then exits without calling Release.
        [[maybe_unused]] auto n = ::write(channel[1], &browser, sizeof browser);
        ::_exit(0);
    }
    pid_t browser = 0;
    ASSERT_EQ(::read(channel[0], &browser, sizeof browser), static_cast<ssize_t>(sizeof browser));
    int status = 0;
    ::waitpid(holder, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The check waits until the grandchild runs sleep. At that point a lock the grandchild took
    // over from the holder would still be held.
    ASSERT_TRUE(Runs(browser, "sleep"));
    // This is measured while the grandchild is still alive and only checked after cleanup, so a
    // failed expectation still kills it.
    const int takes = OtherProcessTakes((dir.Path() / "__odl_tsl_vantrelle").string());
    ::kill(browser, SIGKILL);
    ::close(channel[0]);
    ::close(channel[1]);
    EXPECT_EQ(takes, 0) << "the started program inherited the lock";
}

TEST(NamedLock, KilledHolderLeavesNoStaleLock)
{
    TempDir dir;
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedLock held("__odl_tsl_vantrelle", dir.Path().string());
        // The child reports over the pipe whether it got the lock, then blocks in pause until it
        // is killed.
        const char ok = held.TryAcquire() ? 'y' : 'n';
        [[maybe_unused]] auto n = ::write(ready[1], &ok, 1);
        ::pause();
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 'y');
    NamedLock mine("__odl_tsl_vantrelle", dir.Path().string());
    EXPECT_FALSE(mine.TryAcquire());
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_TRUE(mine.TryAcquire()) << "the kernel drops the lock of a dead holder";
    ::close(ready[0]);
    ::close(ready[1]);
}

TEST(NamedLock, AcquireWaitsForTheHolder)
{
    TempDir dir;
    auto holder = std::make_unique<NamedLock>("__odl_tsl_vantrelle_exit", dir.Path().string());
    ASSERT_TRUE(holder->TryAcquire());
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        holder->Release();
    });
    NamedLock waiter("__odl_tsl_vantrelle_exit", dir.Path().string());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(waiter.Acquire());
    // The holder releases after 100 ms, so a wait of at least 50 ms shows Acquire actually
    // blocked.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    release.join();
}

TEST(NamedLock, UnusableFolderIsAnError)
{
    NamedLock lock("__odl_tsl_vantrelle", "/nonexistent-folder-for-locks");
    EXPECT_FALSE(lock.TryAcquire());
    EXPECT_FALSE(lock.Error().empty());
    // Acquire also returns false instead of waiting forever when the folder can't be used.
    EXPECT_FALSE(lock.Acquire());
}

TEST(RuntimeFolder, FallsBackToAPrivateFolderWithoutXdgRuntimeDir)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "relative/dir", 1);
    const std::string folder = fnk::app::RuntimeFolder();
    // The old value is restored before the assertion, so a failure can't leak the changed
    // environment into later tests.
    if (saved)
        ::setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(folder, "/tmp/vantrelle-" + std::to_string(::getuid()));
}

} // namespace
