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

void DestroyProcessObjects()
{
    CFNKController::Destroy();
    CFNKCalenderMessanger::Destroy();
    if (CFNKCollection::Exists())
        CFNKCollection::Shutdown();
    ProgramClock::Destroy();
    CFNKSettings::Destroy();
    CFNKClientIdFile::Destroy();
    CFNKEdition::Destroy();
    CollectionEnvironment::Reset();
    CFNKItemCache::Instance().Clear();
}
