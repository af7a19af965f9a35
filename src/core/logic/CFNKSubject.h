#pragma once
// The common base of every logic object: an ordered list of observers,
// without duplicates and not owned, to which messages are offered.
//
// A subject belongs to one thread, the user-interface thread that made it
// (see IEventLoop.h): its observers are windows, so messages are offered,
// and observers attached and detached, on that thread only. A worker hands
// its result to that thread through the event loop (IEventLoop::Post);
// Notify, AddObserver and RemoveObserver end the process with a message
// when called from another thread, as the windows would otherwise be
// touched from two threads at once.

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CFNKObserver;

class CFNKSubject {
public:
    CFNKSubject();
    /// Lets every attached observer forget this subject.
    virtual ~CFNKSubject();
    CFNKSubject(const CFNKSubject&) = delete;
    CFNKSubject& operator=(const CFNKSubject&) = delete;

    /// Offers (code, data) to each observer in attach order and stops after
    /// the first one that reports the message handled. Only on the owning
    /// thread. An observer detached during the round (it may even have been
    /// destroyed) is skipped from then on; one attached during the round
    /// hears the next message. When an observer's handler destroys the
    /// subject itself (a nested event loop ran the shutdown), the round ends
    /// at once without touching it.
    virtual void Notify(int code, void* data = nullptr);
    /// Appends the observer unless it is attached already; the observer
    /// remembers this subject so that it can detach itself.
    virtual void AddObserver(CFNKObserver* observer);
    /// Unlinks the observer if it is attached and lets it forget this subject.
    virtual void RemoveObserver(CFNKObserver* observer);

    /// The attached observers in attach order.
    std::vector<CFNKObserver*> Observers() const;
    /// Whether the observer is attached now.
    bool IsAttached(const CFNKObserver* observer) const;

    /// A token that expires when this subject is destroyed. An operation
    /// that waits (a nested event loop, a question to the windows) takes
    /// one first and, when it has expired afterwards, returns without
    /// touching the subject.
    std::weak_ptr<const void> LifeToken() const { return m_life; }
    /// The thread the subject belongs to: the one that made it, until
    /// BindToCurrentThread.
    std::thread::id OwnerThread() const { return m_owner; }
    /// Hands the subject to the calling thread (made on one thread, used on
    /// another before any observer is attached).
    void BindToCurrentThread() { m_owner = std::this_thread::get_id(); }
    /// True on the owning thread.
    bool OnOwnerThread() const { return std::this_thread::get_id() == m_owner; }

protected:
    /// Ends the process with a message naming the operation when the caller
    /// is not on the owning thread.
    void RequireOwnerThread(const char* operation) const;

private:
    friend class CFNKObserver;
    void UnlinkOnly(CFNKObserver* observer);

    mutable std::mutex m_mutex;
    std::vector<CFNKObserver*> m_observers;
    std::thread::id m_owner;
    std::shared_ptr<const int> m_life;
};
