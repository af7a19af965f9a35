// vantrelle-tool dress: the closet without a window. The character kept on
// a day is made current in the calendar exchanger, and each action runs
// through the same logic objects the closet and the calendar use: putting
// an item on goes through the closet controller's put-on (as a double-click
// in the closet), taking one off and undoing through the exchanger.
//
// The three index files (diary index, category index, sheet information)
// are worked on as scratch copies, because the collection writes them when
// it is torn down; only a successful --keep moves them over the real ones,
// so a run without --keep, or one that fails, leaves the data root as it
// was.
#include "ToolCommand.h"

#include "CFNKMovieImageService.h"
#include "MovieGuiApp.h"

#include "AtomicFile.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCatalogue.h"
#include "collection/CFNKItemPart.h"
#include "collection/CollectionEnvironment.h"
#include "collection/CollectionPaths.h"
#include "collection/StdFileService.h"
#include "data/CFNKEdition.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CalendarMath.h"
#include "logic/ClockModeSource.h"
#include "logic/ProcessTeardown.h"
#include "logic/ProgramClock.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "--data ROOT --date YYYYMMDD [--keep] ACTION...: dresses the character kept on that day, each ACTION "
    "being on:ID (put the item on, as a double-click in the closet), off:ID (take it off) or undo; prints one "
    "JSON line per action with the worn items; --keep writes the dressed character back to its day";

int Usage(const std::string& why = {})
{
    if (!why.empty())
        std::cerr << "dress: " << why << "\n";
    std::cerr << "usage: vantrelle-tool dress " << kUsage << "\n";
    return 2;
}

struct Action {
    enum Kind { kOn, kOff, kUndo } kind = kUndo;
    int32_t id = 0;
    std::string text;
};

bool ParseInt(std::string_view text, int32_t& out)
{
    if (text.empty() || text.size() > 11)
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::optional<Action> ParseAction(const std::string& text)
{
    Action action;
    action.text = text;
    if (text == "undo")
        return action;
    const bool on = text.rfind("on:", 0) == 0;
    const bool off = text.rfind("off:", 0) == 0;
    if (!on && !off)
        return std::nullopt;
    action.kind = on ? Action::kOn : Action::kOff;
    if (!ParseInt(std::string_view(text).substr(on ? 3 : 4), action.id))
        return std::nullopt;
    return action;
}

/// The closet category (0 to 8) that lists the item, or -1.
int CategoryOf(int32_t id)
{
    CFNKItemCatalogue& catalogue = CFNKCollection::Instance().Catalogue();
    for (int category = 0; category < CFNKItemCatalogue::kCategoryCount; ++category)
        if (catalogue.IndexMap(category).count(id) != 0)
            return category;
    return -1;
}

std::string StateLine(const Action& action, const CFNKCalenderMessanger& messanger)
{
    std::ostringstream o;
    o << "{\"action\": \"" << tool::JsonEscape(action.text) << "\", \"worn\": [";
    bool first = true;
    for (CFNKItem* item : messanger.Current()->GetOutfit().GetItems()) {
        if (!item)
            continue;
        o << (first ? "" : ", ") << "{\"id\": " << item->GetItemID() << ", \"kind\": " << item->GetKind()
          << ", \"slot\": " << item->GetSlot() << ", \"part\": ";
        if (const CFNKItemPart* part = item->GetSelectedPart())
            o << part->GetKey();
        else
            o << "null";
        o << "}";
        first = false;
    }
    o << "], \"canUndo\": " << (messanger.CanUndoDressing() ? "true" : "false") << "}";
    return o.str();
}

/// A private folder beside the diary, removed with everything in it.
class ScratchFolder {
public:
    explicit ScratchFolder(const fs::path& parent)
    {
        std::error_code ec;
        fs::create_directories(parent, ec);
        std::string pattern = (parent / "dress-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a scratch folder in " + parent.string());
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

/// Copies a file into the scratch folder when it exists.
void CopyIfPresent(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    if (!fs::exists(from, ec))
        return;
    if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
        throw std::runtime_error("cannot copy " + from.string() + ": " + ec.message());
}

/// The process-wide objects the calendar and the closet use, over the data
/// root with the index files redirected to scratch copies.
class DressWorld {
public:
    DressWorld(const fs::path& root, const CollectionPaths& real, const fs::path& scratch)
    {
        CollectionPaths paths = real;
        paths.diaryIndexFile = (scratch / "diaryindex").string();
        paths.categoryIndexFile = (scratch / "categoryindex").string();
        paths.sheetInfoFile = (scratch / "sheetinfo").string();
        CopyIfPresent(real.diaryIndexFile, paths.diaryIndexFile);
        CopyIfPresent(real.categoryIndexFile, paths.categoryIndexFile);
        CopyIfPresent(real.sheetInfoFile, paths.sheetInfoFile);
        CollectionEnvironment::SetPaths(paths);
        CollectionEnvironment::SetFileService(&m_files);
        CollectionEnvironment::SetImageService(&m_images);
        CFNKEdition::Create(root / "fennock.const");
        CollectionEnvironment::SetMonthFilter([](int32_t key) { return CFNKEdition::Get().IsMonthInPeriod(key); });
        ProgramClock::Create(&ClockModeSource::Current);
        CFNKCollection::Create();
        CFNKCalenderMessanger::Create({(root / "FreeFennock" / "FreeFennock.fnk").string(),
                                       (root / "trade" / "Fennock.trd").string()});
    }
    ~DressWorld()
    {
        try {
            DestroyProcessObjects();
        } catch (const std::exception&) {
            // Only the scratch copies are written here.
        }
    }
    /// Tears the objects down now, raising the first write failure.
    void Finish()
    {
        CFNKCalenderMessanger::Destroy();
        CFNKCollection::Shutdown();
    }

private:
    StdFileService m_files;
    fnk::swf::CFNKMovieImageService m_images;
};

int Run(const tool::Args& args)
{
    std::string root, dateText;
    bool keep = false;
    std::vector<Action> actions;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--data" || a == "--date") {
            if (++i >= args.size())
                return Usage(a + " needs a value");
            (a == "--data" ? root : dateText) = args[i];
        } else if (a == "--keep") {
            keep = true;
        } else if (auto action = ParseAction(a)) {
            actions.push_back(*action);
        } else {
            return Usage("\"" + a + "\" is neither an option nor an action");
        }
    }
    int32_t date = 0;
    if (root.empty() || dateText.size() != 8 || !ParseInt(dateText, date))
        return Usage();
    if (actions.empty())
        return Usage("no action given");
    if (!fnk::IsValidDate(date)) {
        std::cerr << "dress: " << dateText << " is not a date\n";
        return 1;
    }
    if (!fs::is_directory(root)) {
        std::cerr << "dress: no data root at " << root << "\n";
        return 1;
    }

    const CollectionPaths real = CollectionPaths::FromDataRoot(root);
    ScratchFolder scratch(fs::path(real.diaryFolder) / "tmp");
    fnk::swf::MovieGuiApp::EnsureInstance();
    DressWorld world(root, real, scratch.Path());

    CFNKCollection& collection = CFNKCollection::Instance();
    if (!collection.HasDate(date)) {
        std::cerr << "dress: the diary keeps no day " << dateText << "\n";
        return 1;
    }
    // Every item to put on must be in a closet category before anything
    // is applied.
    for (const Action& action : actions) {
        if (action.kind != Action::kOn)
            continue;
        const int category = CategoryOf(action.id);
        if (category < 0) {
            std::cerr << "dress: the closet holds no item " << action.id << "\n";
            return 1;
        }
        if (category == CFNKItemCatalogue::kTrash) {
            std::cerr << "dress: item " << action.id << " is in the trash\n";
            return 1;
        }
    }

    CFNKCalenderMessanger& messanger = CFNKCalenderMessanger::Get();
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    const bool unread = collection.GetDayYMD(year, month, day)->GetMessageFlag();
    messanger.ShowDay(year, month, day);
    if (messanger.Current() == nullptr) {
        std::cerr << "dress: the day " << dateText << " cannot be shown\n";
        return 1;
    }
    CFNKClosetController closet;
    for (const Action& action : actions) {
        switch (action.kind) {
        case Action::kOn: {
            closet.SelectCategory(CategoryOf(action.id));
            const std::vector<CFNKItem*> items = closet.CurrentItems();
            int number = 0;
            for (size_t i = 0; i < items.size() && number == 0; ++i)
                if (items[i] && items[i]->GetItemID() == action.id)
                    number = static_cast<int>(i) + 1;
            if (number == 0) {
                std::cerr << "dress: item " << action.id << " cannot be read from the closet\n";
                return 1;
            }
            closet.PutOn(number);
            break;
        }
        case Action::kOff: {
            CFNKItem* worn = messanger.Current()->GetOutfit().FindItem(action.id);
            if (worn == nullptr) {
                std::cerr << "dress: item " << action.id << " is not worn\n";
                return 1;
            }
            if (worn->GetCategory() == CFNKItemCatalogue::kBody) {
                std::cerr << "dress: item " << action.id << " is the body and stays on\n";
                return 1;
            }
            messanger.SetItem(action.id);
            break;
        }
        case Action::kUndo:
            messanger.UndoDressing();
            break;
        }
        std::cout << StateLine(action, messanger) << "\n" << std::flush;
    }
    if (!keep)
        return 0;

    // Showing the day marked its message read; the day is kept as it was
    // but for the dressing.
    messanger.SetCharacterValue(unread ? 1 : 0);
    messanger.KeepCurrentCharacter();
    world.Finish();
    // The day file is in place; the indexes that name it follow.
    for (const auto& [name, target] : {std::pair{"diaryindex", real.diaryIndexFile},
                                       std::pair{"categoryindex", real.categoryIndexFile},
                                       std::pair{"sheetinfo", real.sheetInfoFile}}) {
        const fs::path from = scratch.Path() / name;
        std::error_code ec;
        if (!fs::exists(from, ec))
            continue;
        fs::rename(from, target, ec);
        if (ec) {
            std::cerr << "dress: " << target << " cannot be replaced: " << ec.message() << "\n";
            return 1;
        }
    }
    return 0;
}

const tool::ToolCommandRegistration kRegistration("dress", kUsage, Run);

} // namespace
