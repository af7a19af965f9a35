// The one start-up of the process-wide objects and its twin, the tear-down:
// every object made over the derived paths, the windows attached to every
// logic object, one world at a time, a failed start-up leaving nothing
// behind, and a tear-down that finishes even when an index cannot be
// written.

#include "LogicFixture.h"

#include "LibraryErrors.h"
#include "collection/CFNKFileService.h"
#include "collection/CollectionEnvironment.h"
#include "data/DataPaths.h"
#include "logic/ProcessStartup.h"
#include "logic/ProcessTeardown.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace logictest {
namespace {

namespace fs = std::filesystem;

fnk::DataPaths PathsUnder(const fs::path& root)
{
    fnk::DataRoots roots;
    roots.shareDir = (root / "share").string();
    roots.dataRoot = (root / "data").string();
    roots.stateDir = (root / "state").string();
    roots.configFile = (root / "config" / "Vantrelle.conf").string();
    roots.desktopDir = (root / "desktop").string();
    return fnk::MakeDataPaths(roots);
}

ProcessServices FakeServices()
{
    ProcessServices services;
    services.network = std::make_unique<FakeNetwork>();
    services.opener = std::make_unique<FakeOpener>();
    services.realDate = [] { return ProgramDate{2026, 7, 9}; };
    return services;
}

bool NoProcessObjects()
{
    return CFNKController::Find() == nullptr && CFNKCalenderMessanger::Find() == nullptr &&
           !CFNKCollection::Exists() && ProgramClock::Find() == nullptr && CFNKSettings::Find() == nullptr &&
           CFNKEdition::Find() == nullptr && CFNKClientIdFile::Find() == nullptr;
}

TEST(ProcessStartupTest, EveryObjectIsMadeOverTheDerivedPaths)
{
    TempDir dir;
    const fnk::DataPaths paths = PathsUnder(dir.Path());
    fs::create_directories(paths.diaryFolder);
    fs::create_directories(paths.itemsFolder);
    std::ofstream(paths.editionFile) << "AppliKind=01\n";

    auto world = CreateProcessObjects(paths, FakeServices());
    EXPECT_EQ(world->Settings().Path(), fs::path(paths.settingsFile));
    EXPECT_EQ(&world->Settings(), &CFNKSettings::Get());
    EXPECT_TRUE(world->Edition().IsPrimary()) << "the edition was not read from " << paths.editionFile;
    EXPECT_EQ(&world->ClientIds(), &CFNKClientIdFile::Get());
    EXPECT_EQ(&world->Collection(), &CFNKCollection::Instance());
    EXPECT_EQ(CollectionEnvironment::Paths().diaryIndexFile, paths.diaryIndex);
    EXPECT_EQ(CollectionEnvironment::Paths().itemsFolder, paths.itemsPrefix);
    EXPECT_EQ(&CollectionEnvironment::FileService(), &world->FileService());
    EXPECT_FALSE(CollectionEnvironment::HasImageService());
    // The trade file lies in the trade folder on the desktop, as the
    // installation lays it out, and the Free package in its own folder.
    EXPECT_EQ(world->Messanger().GetPaths().tradeFile, paths.tradeFile);
    EXPECT_EQ(world->Messanger().GetPaths().freePackage, paths.freePackage);
    EXPECT_EQ(world->Controller().GetPaths().downloadFile, paths.downloadFile);
    EXPECT_EQ(world->Controller().GetPaths().downloadRecord, paths.downloadRecord);
    // The clock exists before the exchanger, which opens on today's month
    // mapped into the primary edition's period.
    EXPECT_EQ(world->Clock().TodayNumber(), 20020331);
    EXPECT_EQ(world->Messanger().Display().MonthKey(), 20020300);
    // The diary controller shows months through the exchanger.
    EXPECT_EQ(world->Subjects(),
              (std::vector<CFNKSubject*>{&world->Messanger(), &world->Controller(), &world->Diary(), &world->Closet(),
                                         &world->Today()}));

    world->Destroy();
    EXPECT_TRUE(NoProcessObjects());
    EXPECT_TRUE(world->Subjects().empty());
    EXPECT_THROW(world->Messanger(), null_exception);
    EXPECT_NO_THROW(world->Destroy());
    // The tear-down wrote the stores.
    EXPECT_TRUE(fs::exists(paths.diaryIndex));
    EXPECT_TRUE(fs::exists(paths.categoryIndex));
    EXPECT_TRUE(fs::exists(paths.sheetInfo));
}

TEST(ProcessStartupTest, AWindowIsAttachedToEveryLogicObjectAndDetachedAgain)
{
    TempDir dir;
    auto world = CreateProcessObjects(PathsUnder(dir.Path()), FakeServices());
    Script script;
    CalendarWindow calendar(script);
    IconWindow icon(script);
    world->AttachWindow(calendar);
    world->AttachWindow(icon);
    for (CFNKSubject* subject : world->Subjects()) {
        EXPECT_TRUE(subject->IsAttached(&calendar));
        EXPECT_TRUE(subject->IsAttached(&icon));
    }
    // The diary controller attached itself to the exchanger first.
    const auto observers = world->Messanger().Observers();
    ASSERT_EQ(observers.size(), 3u);
    EXPECT_EQ(observers[1], &calendar);
    EXPECT_EQ(observers[2], &icon);

    world->DetachWindow(calendar);
    for (CFNKSubject* subject : world->Subjects()) {
        EXPECT_FALSE(subject->IsAttached(&calendar));
        EXPECT_TRUE(subject->IsAttached(&icon));
    }
    // Windows that outlive the tear-down are forgotten by it.
    world.reset();
    EXPECT_TRUE(icon.Subjects().empty());
}

TEST(ProcessStartupTest, OneWorldAtATimeAndTheNetworkIsRequired)
{
    TempDir dir;
    const fnk::DataPaths paths = PathsUnder(dir.Path());
    ProcessServices noNetwork = FakeServices();
    noNetwork.network.reset();
    EXPECT_THROW(CreateProcessObjects(paths, std::move(noNetwork)), null_exception);
    ProcessServices noOpener = FakeServices();
    noOpener.opener.reset();
    EXPECT_THROW(CreateProcessObjects(paths, std::move(noOpener)), null_exception);
    EXPECT_TRUE(NoProcessObjects());

    auto world = CreateProcessObjects(paths, FakeServices());
    EXPECT_THROW(CreateProcessObjects(paths, FakeServices()), std::logic_error);
    EXPECT_NO_THROW(world->Messanger());
    world.reset();
    // Once the first is gone, another may start.
    EXPECT_NO_THROW(CreateProcessObjects(paths, FakeServices()));
}

TEST(ProcessStartupTest, AFailedStartUpLeavesNothingBehind)
{
    TempDir dir;
    const fnk::DataPaths paths = PathsUnder(dir.Path());
    // The exchanger asks the clock for today's month, after the settings,
    // the stores and the clock were made; the clock cannot tell.
    ProcessServices services = FakeServices();
    services.realDate = []() -> ProgramDate { throw std::runtime_error("no clock"); };
    EXPECT_THROW(CreateProcessObjects(paths, std::move(services)), std::runtime_error);
    EXPECT_TRUE(NoProcessObjects());
    EXPECT_THROW(CollectionEnvironment::FileService(), null_exception);
    // Nothing stays marked alive: the next start-up succeeds.
    EXPECT_NO_THROW(CreateProcessObjects(paths, FakeServices()));
}

TEST(ProcessStartupTest, TheTearDownFinishesWhenAnIndexCannotBeWritten)
{
    TempDir dir;
    const fnk::DataPaths paths = PathsUnder(dir.Path());
    auto world = CreateProcessObjects(paths, FakeServices());
    // The diary folder cannot take the index: it does not exist and its
    // place is taken by a file.
    fs::create_directories(paths.roots.dataRoot);
    std::ofstream(paths.diaryFolder) << "not a folder";
    EXPECT_THROW(world->Destroy(), generic_exception);
    EXPECT_TRUE(NoProcessObjects());
    EXPECT_TRUE(world->IsDestroyed());
}

} // namespace
} // namespace logictest
