/*
 * Wraps the process-wide objects behind ProgramObjects. Create fills a ProcessServices bundle and
 * hands it to CreateProcessObjects, and the other methods forward to the result while it exists.
 * Destroy resets the pointer even when teardown raises, so the destructor's later Destroy, or any
 * other call, finds nothing left to do.
 */
#include "ProgramObjects.h"

#include "CFNKMovieImageService.h"

#include "logic/CFNKTodayController.h"
#include "logic/NetworkInterface.h"
#include "logic/ProcessStartup.h"
#include "logic/WebPageOpener.h"

namespace fnk::app {

namespace {

/// The program's objects through the one start-up of the process-wide
/// objects, with the movie engine's image service.
class StandardProgramObjects : public ProgramObjects {
public:
    ~StandardProgramObjects() override { Destroy(); }

    void Create(const DataPaths& paths, std::unique_ptr<NetworkInterface> network,
                std::unique_ptr<WebPageOpener> opener, IEventLoop* eventLoop) override
    {
        ProcessServices services;
        // The image service keeps its files in the data root's temporary folder. The network and
        // opener are moved in, while the event loop stays owned by the caller.
        services.imageService = std::make_unique<swf::CFNKMovieImageService>(paths.tempFolder);
        services.network = std::move(network);
        services.opener = std::move(opener);
        services.eventLoop = eventLoop;
        m_objects = CreateProcessObjects(paths, std::move(services));
    }

    void Destroy() override
    {
        if (!m_objects)
            return;
        try {
            m_objects->Destroy();
        } catch (...) {
            m_objects.reset();
            throw;
        }
        m_objects.reset();
    }

    std::vector<CFNKSubject*> Subjects() override { return m_objects ? m_objects->Subjects() : std::vector<CFNKSubject*>{}; }

    void ShowToday() override
    {
        if (m_objects)
            m_objects->Today().ShowToday();
    }

private:
    std::unique_ptr<ProcessObjects> m_objects;
};

} // namespace

std::unique_ptr<ProgramObjects> MakeProgramObjects() { return std::make_unique<StandardProgramObjects>(); }

} // namespace fnk::app
