/*
 * Builds package files for tests and runs the LogicWorld fixture's set-up and tear-down.
 * MakePackage turns PackageOptions into a plan of item records and images, and PackageWriter
 * produces the bytes; WritePackage and KeepDay put those bytes under the temporary root. SetUp
 * derives every data path from one temporary root, creates the folders, and gives fake image,
 * network and opener services to CreateProcessObjects while keeping raw pointers to them. It then
 * attaches the three scripted windows to the finished world; TearDown releases the windows before
 * the world.
 */
#include "LogicFixture.h"

#include "collection/CFNKItem.h"

#include <map>

namespace logictest {

namespace {

// Gives the listed clothing IDs distinct kinds. Any unlisted ID falls back to 400, the kind of
// 2001, and so shares its slot.
int32_t KindOf(int32_t id)
{
    static const std::map<int32_t, int32_t> kinds = {
        {2001, 400}, {2002, 380}, {2003, 390}, {2004, 370}, {2005, 360}, {2006, 350}};
    auto it = kinds.find(id);
    return it == kinds.end() ? 400 : it->second;
}

// Static because each ImageEntry holds only a span over these bytes, and the span must stay valid
// until PackageWriter::Write runs.
const std::vector<uint8_t>& ImageBytes()
{
    static const std::vector<uint8_t> bytes = {'F', 'W', 'S', 4, 30, 0, 0, 0, 1, 2, 3, 4};
    return bytes;
}

} // namespace

// A null item is recorded as -1 so each position in the recorded grid still matches the position
// in the window.
void CollectionWindow::OnFillItems(const std::vector<CFNKItem*>& items)
{
    std::vector<int32_t> ids;
    for (CFNKItem* item : items)
        ids.push_back(item ? item->GetItemID() : -1);
    m_s.gridItems.push_back(ids);
}

std::vector<uint8_t> MakePackage(const PackageOptions& options)
{
    using namespace fnk::package;
    PackagePlan plan;
    plan.id = options.id;
    plan.storedType = options.storedType;
    // Header version and text are set only for a non-empty message; a trade package also repeats
    // the message as its trailer.
    if (!options.message.empty()) {
        plan.headerVersion = "01";
        plan.headerText = options.message;
        if (options.storedType == kTypeTrade)
            plan.trailer = options.message;
    }
    // Order, base image and part all reuse the ID, and the slot equals the kind, so items with
    // distinct kinds land in distinct slots.
    auto addItem = [&](int32_t id, int32_t category, int32_t kind) {
        ItemRecord record;
        record.id = id;
        record.category = category;
        record.order = id;
        record.kind = kind;
        record.slot = kind;
        record.baseImage = id;
        record.parts.push_back(PartRecord{1, id, {}});
        plan.records.push_back(record);
        plan.images.push_back(ImageEntry{0, id, std::span<const uint8_t>(ImageBytes())});
    };
    // The body goes in first, with category 9 and kind 100, ahead of any clothing.
    if (options.withBody)
        addItem(kBodyId, 9, 100);
    for (int32_t id : options.clothing)
        addItem(id, options.clothingCategory, KindOf(id));
    return PackageWriter::Write(plan);
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // Parent folders are created first, so callers can write to fresh subfolders such as
    // "incoming".
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void LogicWorld::SetUp()
{
    namespace fs = std::filesystem;
    const fs::path root = m_root.Path();
    fnk::DataRoots roots;
    roots.shareDir = (root / "share").string();
    roots.dataRoot = (root / "data").string();
    roots.stateDir = (root / "state").string();
    roots.configFile = (root / "config" / "Vantrelle.conf").string();
    roots.desktopDir = (root / "desktop").string();
    m_paths = fnk::MakeDataPaths(roots);
    for (const std::string& folder : {m_paths.itemsFolder, m_paths.diaryFolder, m_paths.tempFolder,
                                      m_paths.freeFolder, m_paths.tradeFolder})
        fs::create_directories(folder);
    // The edition file is written only for a primary run; otherwise it stays absent.
    if (m_primary)
        std::ofstream(m_paths.editionFile) << "AppliKind=01\n";

    ProcessServices services;
    auto images = std::make_unique<FakeImageService>();
    auto network = std::make_unique<FakeNetwork>();
    auto opener = std::make_unique<FakeOpener>();
    // The raw pointers are taken before the moves below, because the local unique_ptrs are empty
    // afterwards.
    m_images = images.get();
    m_network = network.get();
    m_opener = opener.get();
    services.imageService = std::move(images);
    services.network = std::move(network);
    services.opener = std::move(opener);
    services.eventLoop = &m_loop;
    // These lambdas read the fixture's fields on each call, so a later SetRealDate or flag change
    // still reaches the program clock.
    services.clockMode = [this] { return ProgramClock::Mode{m_primary, m_realDateMode}; };
    services.realDate = [this] { return m_realDate; };
    m_world = CreateProcessObjects(m_paths, std::move(services));
    m_diary = &m_world->Diary();
    m_closet = &m_world->Closet();
    m_today = &m_world->Today();

    // As at start-up: the logic objects first, then the windows, each
    // window attached to every logic object.
    m_calendarWindow = std::make_unique<CalendarWindow>(m_script);
    m_collectionWindow = std::make_unique<CollectionWindow>(m_script);
    m_iconWindow = std::make_unique<IconWindow>(m_script);
    m_world->AttachWindow(*m_calendarWindow);
    m_world->AttachWindow(*m_collectionWindow);
    m_world->AttachWindow(*m_iconWindow);
}

void LogicWorld::TearDown()
{
    // Windows are released before the world, the reverse of the order in which they were made.
    m_calendarWindow.reset();
    m_collectionWindow.reset();
    m_iconWindow.reset();
    m_world.reset();
}

std::string LogicWorld::WritePackage(const std::string& name, const PackageOptions& options)
{
    const std::filesystem::path path = m_root.Path() / "incoming" / name;
    WriteBytes(path, MakePackage(options));
    return path.string();
}

void LogicWorld::StoreIdentity(const std::string& stored)
{
    // A failing ASSERT_TRUE returns only from this helper, so the calling test keeps running
    // unless it checks for fatal failures.
    ASSERT_TRUE(CFNKClientIdFile::Get().Store(stored));
}

void LogicWorld::KeepDay(int date, const std::string& message)
{
    PackageOptions options;
    options.id = std::to_string(date);
    options.message = message;
    // The package uses the date as its ID, carries a body and no clothing, and is read back before
    // being saved.
    const std::string path = WritePackage("keep" + options.id + ".fnk", options);
    auto character = CFNKCalenderMessanger::ReadCharacter(path);
    Collection().SaveCharacter(*character);
}

} // namespace logictest
