#pragma once
// The common base of every logic object: an ordered list of observers,
// without duplicates and not owned, to which messages are offered.

#include <mutex>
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
    /// the first one that reports the message handled. Runs on the caller's
    /// thread. An observer detached during the round (it may even have been
    /// destroyed) is skipped from then on; one attached during the round
    /// hears the next message.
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

private:
    friend class CFNKObserver;
    void UnlinkOnly(CFNKObserver* observer);

    mutable std::mutex m_mutex;
    std::vector<CFNKObserver*> m_observers;
};
