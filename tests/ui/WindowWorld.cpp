/*
 * Builds the whole program world on a temporary root and takes it down again. SetUp lays out the
 * folders, derives the data paths, resets the collection environment and then creates the process
 * objects in dependency order: edition, settings, clock, collection, client id file, exchanger,
 * and a controller whose network answers every completion and whose opener records pages. The
 * diary and closet controllers and the scripted prompter come last. TearDown unhooks the prompter
 * and drops both controllers before DestroyProcessObjects. WritePackage builds packages from fixed
 * shape movies and item kinds, and KeepDay reads one back and saves it straight into the
 * collection.
 */
#include "WindowWorld.h"

#include "CFNKMovieImageService.h"
#include "CFNKSoundPlayer.h"
#include "SwfShapeBuilder.h"
#include "SwfWriter.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"
#include "collection/PackageWriter.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalenderMessanger.h"
#include "data/CFNKClientIdFile.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKController.h"
#include "logic/NetworkInterface.h"
#include "logic/WebPageOpener.h"
#include "logic/CFNKDiaryController.h"
#include "logic/ClockModeSource.h"
#include "logic/ProcessTeardown.h"
#include "logic/ProgramClock.h"

#include <fstream>
#include <map>

namespace windowtest {

namespace {

namespace fs = std::filesystem;
using namespace fnk::package;
using fnk::swf::SwfShapeBuilder;
using fnk::swf::SwfWriter;

// Item movies are drawn on the composer's 280 x 318 canvas (in twips).
std::vector<uint8_t> ShapeMovie(fnk::swf::Rgba colour, int left, int top, int right, int bottom)
{
    // Bounds run x-min, x-max, y-min, y-max in twips, twenty to a pixel, so the canvas is 0..5600
    // by 0..6360.
    SwfWriter w(6, {0, 280 * 20, 0, 318 * 20}, 12);
    SwfShapeBuilder b;
    // For example, the glasses rectangle 115..165 by 70..82 becomes 2300..3300 by 1400..1640
    // twips.
    b.Rectangle({left * 20, right * 20, top * 20, bottom * 20}, b.AddSolidFill(colour), 0);
    // One shape at depth 1 in a single frame is the whole movie.
    w.Timeline().Place(1, w.DefineShape(b.Build()));
    w.Timeline().ShowFrame();
    return w.Finish(true);
}

const std::map<int32_t, std::vector<uint8_t>>& Movies()
{
    // Built once on the first call and kept for the program, so the spans that WritePackage takes
    // into these bytes stay valid.
    static const std::map<int32_t, std::vector<uint8_t>> movies = {
        {kBodyId, ShapeMovie({240, 190, 150, 255}, 100, 40, 180, 300)},
        {kShirtId, ShapeMovie({40, 90, 200, 255}, 95, 110, 185, 200)},
        {kGlassesId, ShapeMovie({20, 20, 20, 255}, 115, 70, 165, 82)},
        {kGogglesId, ShapeMovie({200, 30, 30, 255}, 110, 66, 170, 86)},
    };
    return movies;
}

struct ItemKind {
    int32_t category, kind;
};
// The kind doubles as the slot in WritePackage. Glasses and goggles share kind 400 and category 7,
// so they compete for one place.
const std::map<int32_t, ItemKind> kKinds = {
    {kBodyId, {9, 100}}, {kShirtId, {1, 210}}, {kGlassesId, {7, 400}}, {kGogglesId, {7, 400}}};

/// The service answers every completion report with a code.
class AnsweringNetwork : public NetworkInterface {
public:
    std::optional<std::string> RegisterClient(const std::string&) override { return std::nullopt; }
    bool ModifyClient(const std::string&) override { return false; }
    // Registration yields nothing and downloads never start. Only the completion report gets a
    // code.
    std::optional<std::string> CompleteCalendars(const std::string&) override { return std::string("code1"); }
    bool StartDownload(const std::string&, const std::filesystem::path&, DownloadHandlers) override { return false; }
};

class RecordingOpener : public WebPageOpener {
public:
    bool OpenWebPage(const std::string& address) override
    {
        // Keeps every address for m_openedPages and always reports success.
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace

int ScriptedPrompter::ShowMessage(QWidget*, int messageId, fnk::ui::MessageForm form, const QString& appended)
{
    shown.push_back({messageId, form, appended});
    // Answers are used front first, and an empty queue gives 1. For example, with answers {2, 0}
    // the calls return 2, 0, then 1.
    if (answers.empty())
        return 1;
    const int answer = answers.front();
    answers.pop_front();
    return answer;
}

std::optional<fnk::ui::SaveDateChoice::Selection> ScriptedPrompter::AskSaveDate(
    QWidget*, bool, fnk::ui::SaveDateChoice::Selection initial)
{
    // Each initial selection is recorded even when the answer is a cancel. A queued nullopt
    // cancels as well.
    dateInitials.push_back(initial);
    if (dates.empty())
        return std::nullopt;
    auto answer = dates.front();
    dates.pop_front();
    return answer;
}

void WindowWorld::SetUp()
{
    const fs::path root = m_root.Path();
    for (const char* folder : {"items", "diary", "diary/tmp", "FreeFennock", "image/common", "sound", "desktop"})
        fs::create_directories(root / folder);
    std::ofstream(root / "guide.html") << "<html><body>guide</body></html>\n";

    fnk::DataRoots roots;
    roots.dataRoot = root.string();
    roots.shareDir = (root / "share").string();
    roots.stateDir = (root / "state").string();
    roots.configFile = (root / "config" / "Vantrelle.conf").string();
    roots.desktopDir = (root / "desktop").string();
    m_paths = fnk::MakeDataPaths(roots);

    // The cache and environment are cleared before the new paths are set, so nothing from an
    // earlier root is kept.
    CFNKItemCache::Instance().Clear();
    CollectionEnvironment::Reset();
    CollectionEnvironment::SetPaths(CollectionPaths::FromDataRoot(root));
    CollectionEnvironment::SetFileService(&m_files);
    m_images = std::make_unique<fnk::swf::CFNKMovieImageService>();
    CollectionEnvironment::SetImageService(m_images.get());
    CFNKEdition::Create(root / "fennock.const");
    // The filter asks the edition created on the line above.
    CollectionEnvironment::SetMonthFilter([](int32_t key) { return CFNKEdition::Get().IsMonthInPeriod(key); });
    CFNKSettings::Destroy();
    CFNKSettings::Create(root / "fennock.ini");
    ProgramClock::Create(&ClockModeSource::Current, [] { return ProgramDate{2026, 10, 15}; });
    CFNKCollection::Create();
    CFNKClientIdFile::Destroy();
    CFNKClientIdFile::Create(root / "client.ini");
    // A failed assertion here ends SetUp early, leaving later objects uncreated.
    ASSERT_TRUE(CFNKClientIdFile::Get().Store("0123456789"));
    CFNKCalenderMessanger::Create({m_paths.freePackage, m_paths.tradeFile});
    auto opener = std::make_unique<RecordingOpener>();
    // The pointer is taken before ownership moves into the controller, and it points into the
    // opener the controller now holds.
    m_openedPages = &opener->opened;
    CFNKController::Create(std::make_unique<AnsweringNetwork>(), std::move(opener),
                           {m_paths.downloadFile, m_paths.downloadRecord});
    // The diary controller is given the exchanger, so the exchanger has to be created first.
    m_diary = std::make_unique<CFNKDiaryController>(CFNKCalenderMessanger::Get());
    m_closet = std::make_unique<CFNKClosetController>();
    CFNKSoundPlayer::Instance().SetFolder(QString::fromStdString(m_paths.soundFolder));
    CFNKSoundPlayer::Instance().ClearPlayed();
    fnk::ui::UserPrompter::Set(&m_prompter);
}

void WindowWorld::TearDown()
{
    // The prompter is unset before anything else goes, so no code is left pointing at m_prompter.
    fnk::ui::UserPrompter::Set(nullptr);
    m_closet.reset();
    m_diary.reset();
    DestroyProcessObjects();
    m_images.reset();
}

std::string WindowWorld::WritePackage(const std::string& id, const std::vector<int32_t>& clothing,
                                      const std::string& message)
{
    PackagePlan plan;
    plan.id = id;
    // Only the id "00000000" makes a Free package, and a header is written only when a message is
    // given.
    plan.storedType = id == "00000000" ? kTypeFree : kTypeCharacter;
    if (!message.empty()) {
        plan.headerVersion = "01";
        plan.headerText = message;
    }
    // The body always comes first. Duplicates in the clothing are kept, and kKinds.at throws
    // std::out_of_range for an unknown id.
    std::vector<int32_t> ids = {kBodyId};
    ids.insert(ids.end(), clothing.begin(), clothing.end());
    for (int32_t itemId : ids) {
        const ItemKind kind = kKinds.at(itemId);
        ItemRecord record;
        record.id = itemId;
        record.category = kind.category;
        record.order = itemId;
        record.kind = kind.kind;
        record.slot = kind.kind;
        record.baseImage = itemId;
        // Part keys 1 to 4 all refer to the item's own image.
        for (int32_t key = 1; key <= 4; ++key)
            record.parts.push_back(PartRecord{key, itemId, {}});
        plan.records.push_back(record);
        plan.images.push_back(ImageEntry{0, itemId, std::span<const uint8_t>(Movies().at(itemId))});
    }
    // The package for a given id is always written to incoming/<id>.fnk, so writing the same id
    // again overwrites the file.
    const fs::path path = m_root.Path() / "incoming" / (id + ".fnk");
    fs::create_directories(path.parent_path());
    const std::vector<uint8_t> bytes = PackageWriter::Write(plan);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

void WindowWorld::KeepDay(int date, const std::string& message)
{
    // The day is always dressed in the shirt. The read character is dereferenced without a check.
    auto character = CFNKCalenderMessanger::ReadCharacter(WritePackage(std::to_string(date), {kShirtId}, message));
    CFNKCollection::Instance().SaveCharacter(*character);
}

void WindowWorld::SetSounds(bool on)
{
    ASSERT_TRUE(CFNKSettings::Get().WriteSound(on ? 1 : 0));
}

} // namespace windowtest
