/*
 * Keeps the observer's half of the link with its subjects. The subject list sits behind a mutex
 * and is edited only through the friend CFNKSubject. The handled flag is atomic, and a subject
 * reads it right after Dispatch.
 */
#include "logic/CFNKObserver.h"

#include "logic/CFNKSubject.h"

#include <algorithm>

CFNKObserver::CFNKObserver() = default;

CFNKObserver::~CFNKObserver()
{
    std::vector<CFNKSubject*> subjects;
    {
        std::lock_guard<std::mutex> lock(m_subjectsMutex);
        // Swapped out under the lock and unlinked afterwards, so no subject's mutex is taken while
        // this one is held.
        subjects.swap(m_subjects);
    }
    // A subject must not keep a pointer to an observer that is gone.
    for (CFNKSubject* subject : subjects)
        subject->UnlinkOnly(this);
}

void CFNKObserver::SetHandled(bool handled)
{
    m_handled.store(handled);
}

bool CFNKObserver::GetHandled() const
{
    return m_handled.load();
}

std::vector<CFNKSubject*> CFNKObserver::Subjects() const
{
    std::lock_guard<std::mutex> lock(m_subjectsMutex);
    return m_subjects;
}

void CFNKObserver::RememberSubject(CFNKSubject* subject)
{
    std::lock_guard<std::mutex> lock(m_subjectsMutex);
    if (std::find(m_subjects.begin(), m_subjects.end(), subject) == m_subjects.end())
        m_subjects.push_back(subject);
}

void CFNKObserver::ForgetSubject(CFNKSubject* subject)
{
    std::lock_guard<std::mutex> lock(m_subjectsMutex);
    m_subjects.erase(std::remove(m_subjects.begin(), m_subjects.end(), subject), m_subjects.end());
}
