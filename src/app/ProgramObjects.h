#pragma once
// The process-wide objects of a running program over one data root, made
// in start-up order and torn down once.

#include "data/DataPaths.h"

#include <memory>
#include <vector>

class NetworkInterface;
class WebPageOpener;
class CFNKImageService;
class CFNKFileService;
class CFNKSubject;

namespace fnk {
class IEventLoop;
}

namespace fnk::app {

class ProgramObjects {
public:
    virtual ~ProgramObjects() = default;
    /// Configures the collection library with the paths and makes the
    /// shared objects, the client identity store and the edition, and hands
    /// the library its file and image services; results announced on
    /// worker threads reach the logic through eventLoop. Raises on failure.
    virtual void Create(const DataPaths& paths, std::unique_ptr<NetworkInterface> network,
                        std::unique_ptr<WebPageOpener> opener, IEventLoop* eventLoop) = 0;
    /// Tears them down; only the first call does anything.
    virtual void Destroy() = 0;
    /// Every logic object the windows observe, in attach order (empty
    /// before Create and after Destroy).
    virtual std::vector<CFNKSubject*> Subjects() = 0;
    /// Shows the day's Fennock, or starts its download (the controller of
    /// the current day).
    virtual void ShowToday() = 0;
};

/// The program's own objects: a std::filesystem file service and the movie
/// engine's image service.
std::unique_ptr<ProgramObjects> MakeProgramObjects();

} // namespace fnk::app
