#include "ProgramObjects.h"

#include "CFNKMovieImageService.h"

#include "collection/CFNKCollection.h"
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
#include "logic/NetworkInterface.h"
#include "logic/ProcessTeardown.h"
#include "logic/ProgramClock.h"
#include "logic/WebPageOpener.h"

namespace fnk::app {

namespace {

class StandardProgramObjects : public ProgramObjects {
public:
    ~StandardProgramObjects() override { Destroy(); }

    void Create(const DataPaths& paths, std::unique_ptr<NetworkInterface> network,
                std::unique_ptr<WebPageOpener> opener) override
    {
        m_created = true;
        CollectionEnvironment::SetPaths(CollectionPaths::FromDataRoot(paths.roots.dataRoot));
        CollectionEnvironment::SetFileService(&m_files);
        m_images = std::make_unique<swf::CFNKMovieImageService>(paths.tempFolder);
        CollectionEnvironment::SetImageService(m_images.get());
        CFNKSettings::Create(paths.settingsFile);
        CFNKEdition::Create(paths.editionFile);
        CollectionEnvironment::SetMonthFilter([](int32_t key) { return CFNKEdition::Get().IsMonthInPeriod(key); });
        CFNKClientIdFile::Create(paths.clientFile);
        ProgramClock::Create(&ClockModeSource::Current);
        CFNKCollection::Create();
        CFNKCalenderMessanger::Create({paths.freePackage, paths.tradeFile});
        CFNKController::Create(std::move(network), std::move(opener), {paths.downloadFile, paths.downloadRecord});
        m_today = std::make_unique<CFNKTodayController>();
        m_diary = std::make_unique<CFNKDiaryController>(CFNKCalenderMessanger::Get());
        m_closet = std::make_unique<CFNKClosetController>();
    }

    std::vector<CFNKSubject*> Subjects() override
    {
        if (!m_created)
            return {};
        return {&CFNKCalenderMessanger::Get(), &CFNKController::Get(), m_today.get(), m_diary.get(), m_closet.get()};
    }

    void ShowToday() override
    {
        if (m_today)
            m_today->ShowToday();
    }

    void Destroy() override
    {
        if (!m_created)
            return;
        m_created = false;
        m_closet.reset();
        m_diary.reset();
        m_today.reset();
        DestroyProcessObjects();
        m_images.reset();
    }

private:
    bool m_created = false;
    StdFileService m_files;
    std::unique_ptr<swf::CFNKMovieImageService> m_images;
    std::unique_ptr<CFNKTodayController> m_today;
    std::unique_ptr<CFNKDiaryController> m_diary;
    std::unique_ptr<CFNKClosetController> m_closet;
};

} // namespace

std::unique_ptr<ProgramObjects> MakeProgramObjects() { return std::make_unique<StandardProgramObjects>(); }

} // namespace fnk::app
