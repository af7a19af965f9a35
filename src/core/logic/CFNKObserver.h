#pragma once
// An observer of logic objects. The logic never calls a window: it offers
// each message to the observers of a subject in attach order, and an
// observer that handled it stops the round (see CFNKSubject::Notify).

#include <atomic>
#include <mutex>
#include <vector>

class CFNKSubject;

class CFNKObserver {
public:
    CFNKObserver();
    /// Detaches from every subject still holding this observer.
    virtual ~CFNKObserver();
    CFNKObserver(const CFNKObserver&) = delete;
    CFNKObserver& operator=(const CFNKObserver&) = delete;

    /// Maps the code to its handler; codes without a handler are ignored.
    /// Implementations clear the handled flag first; a handler that wants
    /// the round to stop sets it.
    virtual void Dispatch(int code, void* data) = 0;
    virtual void SetHandled(bool handled);
    virtual bool GetHandled() const;

    /// The subjects this observer is attached to, in attach order.
    std::vector<CFNKSubject*> Subjects() const;

private:
    friend class CFNKSubject;
    void RememberSubject(CFNKSubject* subject);
    void ForgetSubject(CFNKSubject* subject);

    std::atomic<bool> m_handled{false};
    mutable std::mutex m_subjectsMutex;
    std::vector<CFNKSubject*> m_subjects;
};
