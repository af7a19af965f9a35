#include "CFNKQtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

namespace fnk::ui {

CFNKQtEventLoop::CFNKQtEventLoop() : m_context(std::make_unique<QObject>()) {}

CFNKQtEventLoop::~CFNKQtEventLoop()
{
    // The timers are children of the context and go with it.
    m_timers.clear();
}

IEventLoop::TimerId CFNKQtEventLoop::StartTimer(std::chrono::milliseconds period, std::function<void()> tick)
{
    const TimerId id = m_nextId++;
    auto* timer = new QTimer(m_context.get());
    timer->setInterval(static_cast<int>(period.count()));
    QObject::connect(timer, &QTimer::timeout, m_context.get(), [tick = std::move(tick)] { tick(); });
    m_timers[id] = timer;
    timer->start();
    return id;
}

void CFNKQtEventLoop::StopTimer(TimerId id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    QTimer* timer = it->second;
    m_timers.erase(it);
    timer->stop();
    // The tick may be the caller: the timer goes once its signal has returned.
    timer->deleteLater();
}

void CFNKQtEventLoop::Post(std::function<void()> task)
{
    // A queued call is posted to the context's thread and is safe from any
    // thread.
    QMetaObject::invokeMethod(m_context.get(), [task = std::move(task)] { task(); }, Qt::QueuedConnection);
}

void CFNKQtEventLoop::RunUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

} // namespace fnk::ui
