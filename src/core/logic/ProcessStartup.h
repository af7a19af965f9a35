#pragma once
// The one start-up of the process-wide objects, the twin of the tear-down
// DestroyProcessObjects (ProcessTeardown.h). The program, the command-line
// tool and the tests all start through CreateProcessObjects, so the order
// and the paths are written once.
//
// Every path comes from fnk::DataPaths (MakeDataPaths over the roots); no
// caller joins a path by hand. The objects are made in this order:
//
//   1. the settings over "fennock.ini";
//   2. the collection library's configuration: its data paths, its file
//      service and image service, and the edition's period test for the
//      sheet information;
//   3. the edition over "fennock.const" and the client identity store over
//      "client.ini" (before the collection: loading the sheet information
//      asks the edition for its period);
//   4. the program clock, which hands the calendar today's year and month;
//   5. the collection (diary, closet catalogue, sheet information, loaded);
//   6. the calendar message exchanger with the Free package and trade paths;
//   7. the application controller with the network layer and the web-page
//      opener, and its download file and record;
//   8. the controllers of the windows: diary (handed the exchanger), closet
//      and today.
//
// The windows are made afterwards by the caller and attached with
// AttachWindow, which attaches one window to every logic object in the
// fixed subject order; attach the windows in the order calendar, diary,
// icon, closet. Destroy (or the destructor) tears everything down once:
// the windows' controllers, then DestroyProcessObjects, then the platform
// services. Windows may outlive the tear-down (observers and subjects
// unlink themselves) but must not call into the logic afterwards.
//
// The logic objects keep their process-wide accessors (Get/Instance) for
// the library code that needs them; windows should rather take the
// references this object hands out, so a test can hand a window another
// object.
//
// Program use (on the user-interface thread, which then owns every logic
// object; after the settings mutex and the installation check):
//
//   fnk::DataPaths paths = fnk::MakeDataPaths(fnk::FindDataRoots(shareDir));
//   ProcessServices services;
//   services.eventLoop = &uiLoop;   // the Qt loop (CFNKQtEventLoop)
//   services.imageService = std::make_unique<fnk::swf::CFNKMovieImageService>(paths.tempFolder);
//   services.network = std::make_unique<fnk::net::CFNKNetworkService>(uiLoop, progressView);
//   services.opener = std::make_unique<MyWebPageOpener>();
//   std::unique_ptr<ProcessObjects> world = CreateProcessObjects(paths, std::move(services));
//   world->AttachWindow(calendar); ... (diary, icon, closet)
//   ... run the event loop ...
//   world->Destroy();   // at exit or when the session ends; once only

#include "collection/CFNKFileService.h"
#include "collection/CFNKImageService.h"
#include "data/DataPaths.h"
#include "logic/IEventLoop.h"
#include "logic/NetworkInterface.h"
#include "logic/ProgramClock.h"
#include "logic/WebPageOpener.h"

#include <memory>
#include <vector>

class CFNKCalenderMessanger;
class CFNKClientIdFile;
class CFNKClosetController;
class CFNKCollection;
class CFNKController;
class CFNKDiaryController;
class CFNKEdition;
class CFNKObserver;
class CFNKSettings;
class CFNKSubject;
class CFNKTodayController;
struct CollectionPaths;

/// What the platform hands to the logic at start-up. The objects are owned
/// by the ProcessObjects made from them and outlive every logic object.
struct ProcessServices {
    /// Creates folders for the collection library; a StdFileService when none.
    std::unique_ptr<CFNKFileService> fileService;
    /// Draws thumbnails and day pictures. Optional: without one, the
    /// library raises null_exception where it needs a picture.
    std::unique_ptr<CFNKImageService> imageService;
    /// The exchanges with the service. Required.
    std::unique_ptr<NetworkInterface> network;
    /// Opens web pages in the browser. Required.
    std::unique_ptr<WebPageOpener> opener;
    /// The user-interface thread's event loop (not owned; it outlives the
    /// objects), through which the controller delivers results announced on
    /// worker threads. The same loop the network layer waits in.
    fnk::IEventLoop* eventLoop = nullptr;
    /// The clock's mode; by default ClockModeSource::Current (the installed
    /// edition and the real-date setting).
    ProgramClock::ModeSource clockMode;
    /// The real date; by default the local date of the system clock.
    ProgramClock::RealDateSource realDate;
};

/// The process-wide objects of one run, made by CreateProcessObjects.
/// Only one exists at a time.
class ProcessObjects {
public:
    ~ProcessObjects();
    ProcessObjects(const ProcessObjects&) = delete;
    ProcessObjects& operator=(const ProcessObjects&) = delete;

    /// The once-only tear-down: the windows' controllers, then
    /// DestroyProcessObjects (controller, exchanger, collection with its
    /// indexes written, clock, settings, client store, edition, library
    /// configuration), then the platform services. A second call does
    /// nothing. Everything is torn down even when writing an index fails;
    /// that first failure is raised afterwards. The destructor calls it and
    /// swallows the failure.
    void Destroy();
    bool IsDestroyed() const { return m_destroyed; }

    /// Attaches the window to every logic object, in the order of Subjects().
    void AttachWindow(CFNKObserver& window);
    /// Detaches the window from every logic object.
    void DetachWindow(CFNKObserver& window);
    /// The logic objects the windows observe: exchanger, application
    /// controller, diary, closet and today controllers. Empty once destroyed.
    std::vector<CFNKSubject*> Subjects();

    const fnk::DataPaths& Paths() const { return m_paths; }
    CFNKSettings& Settings();
    CFNKEdition& Edition();
    CFNKClientIdFile& ClientIds();
    ProgramClock& Clock();
    CFNKCollection& Collection();
    CFNKCalenderMessanger& Messanger();
    CFNKController& Controller();
    CFNKDiaryController& Diary();
    CFNKClosetController& Closet();
    CFNKTodayController& Today();
    CFNKFileService& FileService() { return *m_fileService; }
    /// The image service, or null when none was given.
    CFNKImageService* ImageService() { return m_imageService.get(); }

private:
    friend std::unique_ptr<ProcessObjects> CreateProcessObjects(const fnk::DataPaths&, ProcessServices);
    explicit ProcessObjects(const fnk::DataPaths& paths);
    void Require() const;

    fnk::DataPaths m_paths;
    bool m_destroyed = false;
    std::unique_ptr<CFNKFileService> m_fileService;
    std::unique_ptr<CFNKImageService> m_imageService;
    std::unique_ptr<CFNKDiaryController> m_diary;
    std::unique_ptr<CFNKClosetController> m_closet;
    std::unique_ptr<CFNKTodayController> m_today;
};

/// Makes the process-wide objects over the derived paths, in the order
/// given at the top of this file. Touches no file except by loading the
/// stores that exist (missing indexes start empty). Raises
/// null_exception when the network layer or the opener is missing,
/// std::logic_error while another ProcessObjects is alive, and whatever
/// loading a store raises (a damaged index); on any failure the objects
/// made so far are torn down before the error leaves.
std::unique_ptr<ProcessObjects> CreateProcessObjects(const fnk::DataPaths& paths, ProcessServices services);

/// The collection library's paths taken from the derived paths.
CollectionPaths CollectionPathsOf(const fnk::DataPaths& paths);
