/*
 * Runs the network layer's timers, posted tasks and waits on Qt's event loop. Every QTimer is a
 * child of one context object and is kept in a map under an increasing id.
 */
#include "QtNetworkEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace fnk::app {

QtNetworkEventLoop::QtNetworkEventLoop() : m_context(std::make_unique<QObject>()) {}

QtNetworkEventLoop::~QtNetworkEventLoop()
{
    for (auto& [id, timer] : m_timers)
        delete timer;
}

net::INetworkEventLoop::TimerId QtNetworkEventLoop::StartTimer(std::chrono::milliseconds period,
                                                               std::function<void()> tick)
{
    const TimerId id = m_nextId++;
    auto* timer = new QTimer(m_context.get());
    timer->setInterval(static_cast<int>(period.count()));
    QObject::connect(timer, &QTimer::timeout, m_context.get(), std::move(tick));
    m_timers[id] = timer;
    timer->start();
    return id;
}

void QtNetworkEventLoop::StopTimer(TimerId id)
{
    const auto it = m_timers.find(id);
    // An unknown or already stopped id is ignored.
    if (it == m_timers.end())
        return;
    it->second->stop();
    it->second->deleteLater(); // the tick calling StopTimer may still run
    m_timers.erase(it);
}

void QtNetworkEventLoop::Post(std::function<void()> task)
{
    QMetaObject::invokeMethod(m_context.get(), std::move(task), Qt::QueuedConnection);
}

void QtNetworkEventLoop::RunUntil(const std::function<bool()>& done)
{
    QEventLoop loop;
    // done is checked before each wait, and WaitForMoreEvents blocks until an event arrives. So
    // done must become true through something an event delivers, such as a posted task or a timer
    // tick.
    while (!done())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace fnk::app
