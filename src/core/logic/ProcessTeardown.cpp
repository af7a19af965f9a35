/*
 * Tears down the process-wide singletons in dependency order, and holds back a failed collection
 * shutdown until every later object is gone.
 */
#include "ProcessTeardown.h"

#include "collection/CFNKCollection.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKController.h"
#include "logic/ProgramClock.h"

#include <exception>

void DestroyProcessObjects()
{
    CFNKController::Destroy();
    CFNKCalenderMessanger::Destroy();
    // Only one exception from Shutdown is kept; rethrowing it at the end lets the caller see the
    // failure without leaving the clock, settings or caches alive.
    std::exception_ptr failure;
    if (CFNKCollection::Exists()) {
        try {
            CFNKCollection::Shutdown();
        } catch (...) {
            // The collection is gone all the same; the rest must go too.
            failure = std::current_exception();
        }
    }
    ProgramClock::Destroy();
    CFNKSettings::Destroy();
    CFNKClientIdFile::Destroy();
    CFNKEdition::Destroy();
    CollectionEnvironment::Reset();
    // The item cache is cleared rather than destroyed, so Instance() still reaches it after the
    // environment reset.
    CFNKItemCache::Instance().Clear();
    if (failure)
        std::rethrow_exception(failure);
}
