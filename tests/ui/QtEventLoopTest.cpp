// The Qt event loop of the user-interface thread: results of worker
// threads reach the observers (windows) on the GUI thread, timers tick and
// stop, and a window closed while the loop waits for a worker is not
// reached by the worker's result.

#include "CFNKQtEventLoop.h"

#include "logic/CFNKObserver.h"
#include "logic/CFNKSubject.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using fnk::ui::CFNKQtEventLoop;
using namespace std::chrono_literals;

class QtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "test_ui";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};

const testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

/// A window observing a logic object: notes the thread of every message.
class ObservingWindow : public QWidget, public CFNKObserver {
public:
    explicit ObservingWindow(std::vector<int>& heard) : m_heard(heard) { setWindowTitle("observer"); }
    void Dispatch(int code, void*) override
    {
        SetHandled(false);
        onGuiThread.push_back(QThread::currentThread() == qApp->thread());
        m_heard.push_back(code);
    }
    std::vector<bool> onGuiThread;

private:
    std::vector<int>& m_heard;
};

/// Runs the loop until done holds, or fails after five seconds.
void RunUntil(CFNKQtEventLoop& loop, const std::function<bool()>& done)
{
    bool expired = false;
    const auto timer = loop.StartTimer(5s, [&] { expired = true; });
    loop.RunUntil([&] { return expired || done(); });
    loop.StopTimer(timer);
    ASSERT_FALSE(expired) << "the loop did not reach the expected state in time";
}

TEST(QtEventLoop, AWorkersResultReachesTheWindowsOnTheGuiThread)
{
    CFNKQtEventLoop loop;
    CFNKSubject subject; // made on the GUI thread, which owns it
    std::vector<int> heard;
    ObservingWindow first(heard), second(heard);
    subject.AddObserver(&first);
    subject.AddObserver(&second);

    std::atomic<bool> workerDone{false};
    std::thread worker([&] {
        EXPECT_NE(QThread::currentThread(), qApp->thread());
        for (int code = 1; code <= 3; ++code)
            loop.Post([&subject, code] { subject.Notify(code); });
        workerDone = true;
    });
    RunUntil(loop, [&] { return heard.size() == 6; });
    worker.join();
    EXPECT_TRUE(workerDone);
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 2, 2, 3, 3}));
    for (const ObservingWindow* w : {&first, &second})
        EXPECT_EQ(w->onGuiThread, (std::vector<bool>{true, true, true}));
}

TEST(QtEventLoop, AWindowClosedWhileWaitingForAWorkerIsNotReached)
{
    CFNKQtEventLoop loop;
    CFNKSubject subject;
    std::vector<int> heard;
    auto closing = std::make_unique<ObservingWindow>(heard);
    ObservingWindow staying(heard);
    subject.AddObserver(closing.get());
    subject.AddObserver(&staying);
    closing->show();

    // The worker answers only after the window was closed by the user
    // (here a timer) while the loop waited.
    std::atomic<bool> closed{false};
    bool delivered = false;
    std::thread worker([&] {
        while (!closed)
            std::this_thread::sleep_for(1ms);
        loop.Post([&] {
            subject.Notify(42);
            delivered = true;
        });
    });
    QTimer::singleShot(20, [&] {
        closing.reset();
        closed = true;
    });
    RunUntil(loop, [&] { return delivered; });
    worker.join();
    EXPECT_EQ(closing, nullptr);
    EXPECT_EQ(heard, std::vector<int>{42});
    EXPECT_EQ(staying.onGuiThread, std::vector<bool>{true});
    EXPECT_EQ(subject.Observers(), std::vector<CFNKObserver*>{&staying});
}

TEST(QtEventLoop, TimersTickUntilStoppedEvenFromTheirOwnTick)
{
    CFNKQtEventLoop loop;
    int ticks = 0;
    CFNKQtEventLoop::TimerId id = 0;
    id = loop.StartTimer(5ms, [&] {
        if (++ticks == 3)
            loop.StopTimer(id);
    });
    RunUntil(loop, [&] { return ticks >= 3; });
    // No tick after the stop.
    bool later = false;
    QTimer::singleShot(40, [&] { later = true; });
    RunUntil(loop, [&] { return later; });
    EXPECT_EQ(ticks, 3);
    loop.StopTimer(id); // stopping twice is harmless
    loop.StopTimer(999);
}

} // namespace
