#include "logic/ProcessStartup.h"

#include "LibraryErrors.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKFileService.h"
#include "collection/CFNKImageService.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"
#include "collection/CollectionPaths.h"
#include "collection/StdFileService.h"
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKController.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CFNKTodayController.h"
#include "logic/ClockModeSource.h"
#include "logic/ProcessTeardown.h"

#include <atomic>
#include <stdexcept>

namespace {

/// Set while a ProcessObjects is alive: the process-wide objects exist once.
std::atomic<bool> g_alive{false};

} // namespace

CollectionPaths CollectionPathsOf(const fnk::DataPaths& paths)
{
    CollectionPaths p;
    p.itemsFolder = paths.itemsPrefix;
    p.categoryIndexFile = paths.categoryIndex;
    p.diaryFolder = paths.diaryPrefix;
    p.diaryIndexFile = paths.diaryIndex;
    p.sheetInfoFile = paths.sheetInfo;
    return p;
}

ProcessObjects::ProcessObjects(const fnk::DataPaths& paths) : m_paths(paths) {}

ProcessObjects::~ProcessObjects()
{
    try {
        Destroy();
    } catch (...) {
        // The tear-down finished; an index that could not be written has
        // no one left to tell.
    }
}

void ProcessObjects::Destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_today.reset();
    m_closet.reset();
    m_diary.reset();
    std::exception_ptr failure;
    try {
        DestroyProcessObjects();
    } catch (...) {
        failure = std::current_exception();
    }
    // The library no longer holds the services (its configuration was
    // reset above), so they can go now.
    m_imageService.reset();
    m_fileService.reset();
    g_alive.store(false);
    if (failure)
        std::rethrow_exception(failure);
}

void ProcessObjects::Require() const
{
    if (m_destroyed)
        throw null_exception();
}

std::vector<CFNKSubject*> ProcessObjects::Subjects()
{
    if (m_destroyed)
        return {};
    return {&Messanger(), &Controller(), m_diary.get(), m_closet.get(), m_today.get()};
}

void ProcessObjects::AttachWindow(CFNKObserver& window)
{
    for (CFNKSubject* subject : Subjects())
        subject->AddObserver(&window);
}

void ProcessObjects::DetachWindow(CFNKObserver& window)
{
    for (CFNKSubject* subject : Subjects())
        subject->RemoveObserver(&window);
}

CFNKSettings& ProcessObjects::Settings()
{
    Require();
    return CFNKSettings::Get();
}

CFNKEdition& ProcessObjects::Edition()
{
    Require();
    return CFNKEdition::Get();
}

CFNKClientIdFile& ProcessObjects::ClientIds()
{
    Require();
    return CFNKClientIdFile::Get();
}

ProgramClock& ProcessObjects::Clock()
{
    Require();
    return ProgramClock::Get();
}

CFNKCollection& ProcessObjects::Collection()
{
    Require();
    return CFNKCollection::Instance();
}

CFNKCalenderMessanger& ProcessObjects::Messanger()
{
    Require();
    return CFNKCalenderMessanger::Get();
}

CFNKController& ProcessObjects::Controller()
{
    Require();
    return CFNKController::Get();
}

CFNKDiaryController& ProcessObjects::Diary()
{
    Require();
    return *m_diary;
}

CFNKClosetController& ProcessObjects::Closet()
{
    Require();
    return *m_closet;
}

CFNKTodayController& ProcessObjects::Today()
{
    Require();
    return *m_today;
}

std::unique_ptr<ProcessObjects> CreateProcessObjects(const fnk::DataPaths& paths, ProcessServices services)
{
    if (!services.network || !services.opener)
        throw null_exception();
    if (g_alive.exchange(true))
        throw std::logic_error("the process-wide objects exist already");

    std::unique_ptr<ProcessObjects> world(new ProcessObjects(paths));
    try {
        // Pieces left behind by code that made some objects by hand (a
        // tool command, a test) are replaced, not shared.
        DestroyProcessObjects();

        // 1. Settings.
        CFNKSettings::Create(paths.settingsFile);

        // 2. The collection library's configuration and platform services.
        world->m_fileService =
            services.fileService ? std::move(services.fileService) : std::make_unique<StdFileService>();
        world->m_imageService = std::move(services.imageService);
        CollectionEnvironment::SetPaths(CollectionPathsOf(paths));
        CollectionEnvironment::SetFileService(world->m_fileService.get());
        CollectionEnvironment::SetImageService(world->m_imageService.get());
        CollectionEnvironment::SetMonthFilter([](int32_t key) { return CFNKEdition::Get().IsMonthInPeriod(key); });

        // 3. Edition and client identity store.
        CFNKEdition::Create(paths.editionFile);
        CFNKClientIdFile::Create(paths.clientFile);

        // 4. Today, for the calendar's first month.
        ProgramClock::Create(services.clockMode ? std::move(services.clockMode)
                                                : ProgramClock::ModeSource(&ClockModeSource::Current),
                             std::move(services.realDate));

        // 5. The stores.
        CFNKCollection::Create();

        // 6. The calendar message exchanger.
        CFNKCalenderMessanger& messanger = CFNKCalenderMessanger::Create({paths.freePackage, paths.tradeFile});

        // 7. The application controller with its network layer.
        CFNKController::Create(std::move(services.network), std::move(services.opener),
                               {paths.downloadFile, paths.downloadRecord}, services.eventLoop);

        // 8. The windows' controllers; the diary controller attaches to the
        // exchanger before any window does.
        world->m_diary = std::make_unique<CFNKDiaryController>(messanger);
        world->m_closet = std::make_unique<CFNKClosetController>();
        world->m_today = std::make_unique<CFNKTodayController>();
    } catch (...) {
        try {
            world->Destroy();
        } catch (...) {
            // The start-up failure is the one to report.
        }
        throw;
    }
    return world;
}
