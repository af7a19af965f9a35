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
    // A collection that cannot write its indexes (a full disk) must not stop
    // the rest of the tear-down; its error is raised at the end.
    std::exception_ptr collectionError;
    if (CFNKCollection::Exists()) {
        try {
            CFNKCollection::Shutdown();
        } catch (...) {
            collectionError = std::current_exception();
        }
    }
    ProgramClock::Destroy();
    CFNKSettings::Destroy();
    CFNKClientIdFile::Destroy();
    CFNKEdition::Destroy();
    CollectionEnvironment::Reset();
    CFNKItemCache::Instance().Clear();
    if (collectionError)
        std::rethrow_exception(collectionError);
}
