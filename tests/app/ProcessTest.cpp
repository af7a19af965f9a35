// The real program in separate processes (offscreen): the hand-over of a
// file to the running instance, two starts at the same moment, and SIGTERM.
#include "AppTestSupport.h"

#include "data/CFNKClientIdCodec.h"
#include "data/CFNKClientIdFile.h"
#include "data/DataPaths.h"
#include "install/DataInstaller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>

namespace {

using namespace apptest;

// Each test runs the built program as separate processes. Every process gets its own home, data
// and runtime folders under a temporary directory, so separate tests cannot see each other's
// instance or socket.
class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // If the program binary or the built resource file is missing, the test is skipped rather
        // than failed.
        program = QString::fromStdString((fs::path(VANTRELLE_BINARY_DIR) / "bin" / "vantrelle").string());
        if (!fs::exists(program.toStdString()))
            GTEST_SKIP() << "the program is not built";
        if (!fs::exists(BuiltShare() / "VantrelleRes.rcc"))
            GTEST_SKIP() << "the picture library is not built";
        home = dir.Path() / "home";
        runtime = dir.Path() / "runtime";
        fs::create_directories(home);
        fs::create_directories(runtime);
        // The runtime folder is made owner-only, since runtime directories are expected to be
        // private to the user.
        fs::permissions(runtime, fs::perms::owner_all);
        fnk::DataRoots roots;
        roots.shareDir = BuiltShare().string();
        roots.dataRoot = (home / "data" / "fennock").string();
        const auto paths = fnk::MakeDataPaths(roots);
        // The data root is laid out before any process starts. A non-zero check fails the setup.
        const auto laid = fnk::install::InstallDataRoot(paths);
        ASSERT_EQ(laid.check, 0);
        CFNKClientIdFile(paths.clientFile).Store("0123456789");
        dataRoot = roots.dataRoot;

        // The system environment is kept, but every XDG location points into the temporary home.
        // The offscreen platform lets the program run without a display.
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", QString::fromStdString(home.string()));
        env.insert("XDG_DATA_HOME", QString::fromStdString((home / "data").string()));
        env.insert("XDG_CONFIG_HOME", QString::fromStdString((home / "config").string()));
        env.insert("XDG_STATE_HOME", QString::fromStdString((home / "state").string()));
        env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
        env.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void TearDown() override
    {
        // Processes a test left running are killed here, so a failed assertion does not leave
        // strays behind.
        for (auto& p : processes)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
    }

    // The result of waitForStarted is ignored. A start that fails shows up later as a state or
    // exit-code mismatch. The QProcess stays owned by `processes` until the fixture ends.
    QProcess* Start(const QStringList& args)
    {
        processes.push_back(std::make_unique<QProcess>());
        QProcess* p = processes.back().get();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args);
        p->waitForStarted(10000);
        return p;
    }

    // Polls `done` every few milliseconds while pumping events, so QProcess state changes get
    // delivered. It checks once more after the deadline, so a condition met at the last moment
    // still counts.
    static bool WaitFor(const std::function<bool()>& done, int ms = 15000)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        return done();
    }

    // The expected path of the running instance's listening socket: a fixed prefix followed by the
    // user id.
    fs::path Socket() const { return runtime / ("secretFrame_Vantrelle-" + std::to_string(::getuid())); }

    /// Ends a running program with SIGTERM and returns its exit code.
    static int Terminate(QProcess* p)
    {
        ::kill(static_cast<pid_t>(p->processId()), SIGTERM);
        // -1000 means no exit within 15 s and -2000 means an abnormal exit. Real exit codes cannot
        // be told apart from these only by chance.
        if (!p->waitForFinished(15000))
            return -1000;
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -2000;
    }

    TempDir dir;
    fs::path home, runtime;
    std::string dataRoot;
    QString program;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> processes;
};

TEST_F(ProgramProcessTest, SecondInstanceHandsItsFileOverAndEnds)
{
    QProcess* first = Start({});
    // The socket file appearing is the sign that the first instance is ready to receive
    // hand-overs.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Socket()); })) << "the running instance never listened";

    fs::path free;
    // Only the first directory entry is used. Directory order is unspecified, so any one packaged
    // file will do.
    for (const auto& e : fs::directory_iterator(BuiltShare() / "content" / "free")) {
        free = e.path();
        break;
    }
    const fs::path copy = dir.Path() / "received free.fnk";
    fs::copy_file(free, copy);
    // The copied name contains a space, so the path reaches the second process as a single
    // argument.
    QProcess* second = Start({"open", QString::fromStdString(copy.string())});
    ASSERT_TRUE(second->waitForFinished(15000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(WaitFor([&] { return fs::exists(fs::path(dataRoot) / "FreeFennock" / "FreeFennock.fnk"); }))
        << "the running instance did not keep the handed-over package";
    EXPECT_EQ(first->state(), QProcess::Running);

    // A scratch file in the diary temp folder that is gone after SIGTERM proves that the shutdown
    // cleanup ran.
    std::ofstream(fs::path(dataRoot) / "diary" / "tmp" / "caltemp9.swf") << "scratch";
    EXPECT_EQ(Terminate(first), 0);
    EXPECT_FALSE(fs::exists(fs::path(dataRoot) / "diary" / "tmp" / "caltemp9.swf")) << "shutdown ran";
}

TEST_F(ProgramProcessTest, TwoStartsAtTheSameMomentLeaveExactlyOneRunning)
{
    QProcess* a = Start({});
    QProcess* b = Start({});
    ASSERT_TRUE(WaitFor([&] { return a->state() == QProcess::NotRunning || b->state() == QProcess::NotRunning; }));
    // The condition is always false, so this is simply a 300 ms pause. It gives the survivor time
    // to show that it stays up.
    WaitFor([] { return false; }, 300);
    QProcess* ended = a->state() == QProcess::NotRunning ? a : b;
    QProcess* running = ended == a ? b : a;
    EXPECT_EQ(ended->exitCode(), 0);
    ASSERT_EQ(running->state(), QProcess::Running) << "both ended";
    // A third start also ends at once, leaving the first alone.
    QProcess* c = Start({});
    ASSERT_TRUE(c->waitForFinished(15000));
    EXPECT_EQ(c->exitCode(), 0);
    EXPECT_EQ(running->state(), QProcess::Running);
    EXPECT_EQ(Terminate(running), 0);
}

TEST_F(ProgramProcessTest, KilledProgramLeavesNothingThatStopsTheNextStart)
{
    QProcess* first = Start({});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Socket()); }));
    // kill() sends SIGKILL, so no cleanup runs and the socket file is left behind.
    first->kill();
    first->waitForFinished(5000);
    ASSERT_TRUE(fs::exists(Socket())) << "a killed program leaves its socket file";
    auto listening = [&] {
        QLocalSocket probe;
        probe.connectToServer(QString::fromStdString(Socket().string()));
        // A connect that fails within 200 ms counts as nobody listening.
        return probe.waitForConnected(200);
    };
    EXPECT_FALSE(listening()) << "nobody answers on the stale socket";
    QProcess* next = Start({});
    EXPECT_TRUE(WaitFor(listening)) << "the next start did not become the running instance";
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_EQ(Terminate(next), 0);
}

} // namespace
