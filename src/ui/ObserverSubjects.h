#pragma once
// Finding a window's logic objects among the subjects it observes: a window
// is attached to the exchanger and the controllers at start-up and tells
// them apart by their type.

#include "logic/CFNKObserver.h"
#include "logic/CFNKSubject.h"

namespace fnk::ui {

/// The first subject of type Subject the observer is attached to, or null.
template <typename Subject>
Subject* FindSubject(const CFNKObserver& observer)
{
    for (CFNKSubject* subject : observer.Subjects())
        if (auto* found = dynamic_cast<Subject*>(subject))
            return found;
    return nullptr;
}

/// Detaches the observer from every subject of type Subject.
template <typename Subject>
void DetachFromSubjects(CFNKObserver& observer)
{
    for (CFNKSubject* subject : observer.Subjects())
        if (auto* found = dynamic_cast<Subject*>(subject))
            found->RemoveObserver(&observer);
}

} // namespace fnk::ui
