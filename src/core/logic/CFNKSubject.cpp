#include "logic/CFNKSubject.h"

#include "logic/CFNKObserver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CFNKSubject::CFNKSubject() : m_owner(std::this_thread::get_id()), m_life(std::make_shared<const int>(0)) {}

void CFNKSubject::RequireOwnerThread(const char* operation) const
{
    if (OnOwnerThread())
        return;
    // A programming error that would let a worker run window code: stop
    // here, where the caller is on the stack, rather than crash later.
    std::fprintf(stderr, "vantrelle: %s called off the thread that owns the logic object\n", operation);
    std::fflush(stderr);
    std::abort();
}

CFNKSubject::~CFNKSubject()
{
    std::vector<CFNKObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observers.swap(m_observers);
    }
    for (CFNKObserver* observer : observers)
        observer->ForgetSubject(this);
}

void CFNKSubject::Notify(int code, void* data)
{
    RequireOwnerThread("Notify");
    // The round walks a copy, and the lock is not held while observers run,
    // so a handler may notify in turn or attach and detach observers (a
    // window closing itself). An observer detached during the round, and
    // perhaps destroyed, is neither called nor asked for its flag any more;
    // one attached during the round waits for the next.
    //
    // A handler may wait in a nested event loop (a modal question), during
    // which anything can happen, even the destruction of this subject: the
    // round then ends without touching it.
    const std::weak_ptr<const void> life = LifeToken();
    const std::vector<CFNKObserver*> observers = Observers();
    for (CFNKObserver* observer : observers) {
        if (!IsAttached(observer))
            continue;
        observer->Dispatch(code, data);
        if (life.expired())
            return;
        if (IsAttached(observer) && observer->GetHandled())
            break;
    }
}

bool CFNKSubject::IsAttached(const CFNKObserver* observer) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

void CFNKSubject::AddObserver(CFNKObserver* observer)
{
    RequireOwnerThread("AddObserver");
    if (observer == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end())
            return;
        m_observers.push_back(observer);
    }
    observer->RememberSubject(this);
}

void CFNKSubject::RemoveObserver(CFNKObserver* observer)
{
    RequireOwnerThread("RemoveObserver");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it == m_observers.end())
            return;
        m_observers.erase(it);
    }
    observer->ForgetSubject(this);
}

std::vector<CFNKObserver*> CFNKSubject::Observers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_observers;
}

void CFNKSubject::UnlinkOnly(CFNKObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}
