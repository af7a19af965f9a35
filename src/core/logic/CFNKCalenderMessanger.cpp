#include "logic/CFNKCalenderMessanger.h"

#include "AtomicFile.h"
#include "LibraryErrors.h"
#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKItemCatalogue.h"
#include "collection/CFNKItemCollection.h"
#include "collection/CFNKPackage.h"
#include "collection/PackageFormat.h"
#include "data/CFNKEdition.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CalendarMath.h"
#include "logic/LogicText.h"
#include "logic/MessageCodes.h"
#include "logic/MessageData.h"
#include "logic/ProgramClock.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace {

std::unique_ptr<CFNKCalenderMessanger> g_messanger;

// A window answers the date question once per user action; a script or a
// broken window that keeps answering wrong dates must not hang the program.
constexpr int kMaxDateQuestions = 1000;

// Equal but for the message flag.
bool SameCharacter(const CFNKCharacter& a, const CFNKCharacter& b)
{
    std::vector<int32_t> ia = a.GetOutfit().ItemIds();
    std::vector<int32_t> ib = b.GetOutfit().ItemIds();
    std::sort(ia.begin(), ia.end());
    std::sort(ib.begin(), ib.end());
    return a.GetID() == b.GetID() && a.GetMessage() == b.GetMessage() && ia == ib;
}

std::string IdOfDate(int date)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08d", date);
    return text;
}

void SplitDate(int date, int& year, int& month)
{
    year = date / 10000;
    month = date / 100 % 100;
}

} // namespace

CFNKCalenderMessanger::CFNKCalenderMessanger(Paths paths) : m_paths(std::move(paths))
{
    if (ProgramClock* clock = ProgramClock::Find()) {
        const ProgramDate today = clock->Today();
        m_display.SetYearMonth(today.year, today.month);
    }
}

CFNKCalenderMessanger::~CFNKCalenderMessanger() = default;

void CFNKCalenderMessanger::ShowDay(int year, int month, int day)
{
    CFNKCharacter* kept = CFNKCollection::Instance().GetDayYMD(year, month, day);
    if (kept == nullptr)
        throw std::runtime_error("diary: no character kept for " + std::to_string(fnk::MakeDate(year, month, day)));
    MakeCurrentAndShow(year, month, std::make_unique<CFNKCharacter>(*kept), kept);
}

void CFNKCalenderMessanger::ShowCharacter(int year, int month, std::unique_ptr<CFNKCharacter> character)
{
    if (!character)
        throw null_exception();
    MakeCurrentAndShow(year, month, std::move(character), nullptr);
}

void CFNKCalenderMessanger::MakeCurrentAndShow(int year, int month, std::unique_ptr<CFNKCharacter> character,
                                               CFNKCharacter* diaryCopy)
{
    m_current = std::move(character);
    m_currentSource.clear();
    m_display.SetYearMonth(year, month);
    if (m_display.MustCloseFirst()) {
        Notify(fnk::msg::kShowRefused);
        return;
    }
    const std::weak_ptr<const void> life = LifeToken();
    Notify(fnk::msg::kShowCharacter, m_current.get());
    RaiseCalendar(life);
    if (!life.expired())
        ShowUnreadMessage(diaryCopy);
}

void CFNKCalenderMessanger::RaiseCalendar(const std::weak_ptr<const void>& life)
{
    // The sheet that now plays the character comes up (its message, if
    // any, is shown over it); a hidden calendar would play it unseen.
    if (!life.expired() && m_current)
        Notify(fnk::msg::kShowCalendar);
}

void CFNKCalenderMessanger::ShowUnreadMessage(CFNKCharacter* alsoMark)
{
    if (!m_current || !m_current->GetMessageFlag())
        return;
    // Marked read before it is sent: a window that opens the same day
    // again from inside its handler must not see it a second time.
    m_current->SetMessageFlag(false);
    if (alsoMark)
        alsoMark->SetMessageFlag(false);
    std::string text = m_current->GetMessage();
    Notify(fnk::msg::kShowMessageText, &text);
}

void CFNKCalenderMessanger::ShowMessage()
{
    std::string text = RequireCurrent().GetMessage();
    Notify(fnk::msg::kShowMessageText, &text);
}

void CFNKCalenderMessanger::SetCharacterValue(int n)
{
    RequireCurrent().SetMessageFlag(n != 0);
}

void CFNKCalenderMessanger::SaveToDiary()
{
    if (!m_current) {
        OpenDiary();
        return;
    }
    CFNKCharacter& character = *m_current;
    const std::string previousId = character.GetID();
    const bool free = IsFree(character);
    // Every question waits for the user. Meanwhile the exchanger may be torn
    // down (the session ended) or the character replaced; either ends the
    // save without touching what is gone.
    const std::weak_ptr<const void> life = LifeToken();
    auto stillHere = [&] { return !life.expired() && m_current.get() == &character; };
    if (free) {
        const CFNKEdition& edition = CFNKEdition::Get();
        int chosen = 0;
        for (int asked = 0;; ++asked) {
            if (asked == kMaxDateQuestions)
                return;
            std::string answer;
            Notify(fnk::msg::kAskSaveDate, &answer);
            if (!stillHere() || answer.empty())
                return;
            const int date = fnk::LeadingNumber(answer);
            fnk::SavePeriod period{edition.StartDate(), edition.EndDate()};
            if (IsKeepableDate(date)) {
                chosen = date;
                break;
            }
            Notify(fnk::msg::kSaveDateOutside, &period);
            if (!stillHere())
                return;
        }
        character.SetID(IdOfDate(chosen));
    } else if (!IsKeepableDate(DateOf(character))) {
        // A received character whose ID names no day of the edition's
        // period (a damaged or foreign trade file) would be kept under a
        // date no diary page shows, or under date 0.
        Notify(fnk::msg::kSaveFailed);
        return;
    }

    const bool overwrite = ConfirmOverwrite();
    if (!stillHere())
        return;
    if (!overwrite) {
        character.SetID(previousId);
        return;
    }
    try {
        StoreCharacter();
    } catch (const std::exception&) {
        if (!stillHere())
            return;
        if (free && IsFree(character))
            character.SetID(previousId);
        Notify(fnk::msg::kSaveFailed);
        return;
    }
    if (life.expired())
        return;
    if (free) {
        // Only now that the day is kept may the window delete the received
        // package: a failed save must not lose it.
        std::string path = m_paths.freePackage;
        Notify(fnk::msg::kFileTakenIn, &path);
    }
}

void CFNKCalenderMessanger::OpenDiary()
{
    int year = m_display.Year();
    int month = m_display.Month();
    if (m_current && !IsFree(*m_current)) {
        const int date = DateOf(*m_current);
        if (date / 100 % 100 >= 1 && date / 100 % 100 <= 12)
            SplitDate(date, year, month);
    }
    m_display.SetYearMonth(year, month);
    if (m_diaryController)
        m_diaryController->ShowMonth(year, month);
    CheckMonthComplete(year, month);
}

void CFNKCalenderMessanger::CheckMonthComplete(int year, int month)
{
    CFNKCollection& collection = CFNKCollection::Instance();
    const int monthKey = fnk::MakeDate(year, month, 0);
    // Only months of the edition's period have a diary page; marks of other
    // months would be dropped at the next start and congratulated again.
    if (!CFNKEdition::Get().IsMonthInPeriod(monthKey))
        return;
    CFNKSheetInfo& sheet = collection.SheetInfo();
    // The second state byte records that the month was completed; the
    // first stays 0 so that the month is reported as complete to the
    // service (see CFNKDiaryController::CompletedMonths).
    if (sheet.GetState(monthKey, 1) != 0)
        return;
    const int offered = fnk::DaysOffered(month);
    int kept = 0;
    for (int day = 1; day <= offered; ++day)
        if (collection.HasDayYMD(year, month, day))
            ++kept;
    if (offered == 0 || kept != offered)
        return;
    sheet.SetState(monthKey, 0, 1);
    Notify(fnk::msg::kMonthCompleted);
}

void CFNKCalenderMessanger::SelectItem(CFNKItem* item)
{
    CFNKCharacter& character = RequireCurrent();
    if (item == nullptr)
        throw null_exception();
    const std::vector<int32_t> before = character.GetOutfit().ItemIds();
    character.PutOn(item);
    // 10008 goes out in every display state: the sheet must show the
    // dressing that SAVE and the trade file will keep.
    Notify(fnk::msg::kDressingChanged, &character);
    // The dressing counter: how many worn items the new one pushed off.
    int pushedOff = 0;
    for (int32_t id : before)
        if (!character.GetOutfit().Contains(id))
            ++pushedOff;
    if (pushedOff != 0)
        Notify(fnk::msg::kDressCounter, &pushedOff);
}

void CFNKCalenderMessanger::SetItem(int itemId)
{
    CFNKCharacter& character = RequireCurrent();
    if (CFNKItem* item = character.GetOutfit().FindItem(itemId))
        character.TakeOff(item);
    Notify(fnk::msg::kDressingChanged, &character);
}

void CFNKCalenderMessanger::ResetItems()
{
    CFNKCharacter& character = RequireCurrent();
    std::unique_ptr<CFNKOutfit> outfit = character.GetOutfit().Clone();
    for (CFNKItem* item : character.GetOutfit().GetItems())
        if (item && item->GetCategory() != CFNKItemCatalogue::kBody)
            outfit->RemoveItem(item->GetItemID());
    character.SetOutfit(std::move(outfit));
    Notify(fnk::msg::kDressingChanged, &character);
}

void CFNKCalenderMessanger::OpenCharacterFile(const std::string& path)
{
    using namespace fnk::package;
    const int32_t type = CFNKPackage::CheckType(path);
    switch (type) {
    case kTypeCharacter:
    case kTypeFree:
    case kTypeTrade: {
        std::unique_ptr<CFNKCharacter> character = ReadCharacter(path);
        // The file of the current character opened again: its message has
        // been read already, though a trade file always reads as unread.
        if (m_current && m_currentSource == path && !m_current->GetMessageFlag() &&
            SameCharacter(*m_current, *character))
            character->SetMessageFlag(false);
        if (type != kTypeFree) {
            int year = 0, month = 0;
            SplitDate(DateOf(*character), year, month);
            m_display.SetYearMonth(year, month);
        }
        m_current = std::move(character);
        m_currentSource = path;
        const std::weak_ptr<const void> life = LifeToken();
        Notify(fnk::msg::kShowCharacter, m_current.get());
        RaiseCalendar(life);
        if (!life.expired())
            ShowUnreadMessage(nullptr);
        break;
    }
    case kTypeItems: {
        CFNKPackage package;
        package.Read(path);
        std::unique_ptr<CFNKItemCollection> items = package.MakeItemSet();
        if (items)
            CFNKCollection::Instance().AddItems(*items);
        break;
    }
    case kTypeUnreadable:
        throw std::runtime_error("package: " + path + ": the file cannot be read");
    default:
        throw std::runtime_error("package: " + path + ": unknown package type " + std::to_string(type));
    }
}

void CFNKCalenderMessanger::WriteTradeFile()
{
    CFNKCharacter& character = RequireCurrent();
    // The file is made in memory first and then replaces the old one at
    // once, so a failure never leaves a cut-off trade file behind.
    std::ostringstream out(std::ios::binary);
    try {
        CFNKPackage package;
        package.WriteTrade(character, out);
    } catch (const std::exception&) {
        fnk::ThrowCode(fnk::kErrWrite);
    }
    if (!out || !fnk::WriteFileAtomically(m_paths.tradeFile, out.str()))
        fnk::ThrowCode(fnk::kErrWrite);
    Notify(fnk::msg::kTradeFileWritten);
}

void CFNKCalenderMessanger::LoadPackageFile(const std::string& path, bool announce)
{
    if (path.empty())
        FNK_INTERNAL_ERROR(fnk::kErrPackageLoad);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        throw std::runtime_error("package: " + path + ": cannot be opened");
    const int32_t type = CFNKPackage::CheckType(path);
    if (type == fnk::package::kTypeUnreadable)
        throw std::runtime_error("package: " + path + ": the file cannot be read");
    if (type == fnk::package::kTypeFree) {
        TakeInFreePackage(path, announce, false);
    } else if (type == fnk::package::kTypeItems) {
        OpenCharacterFile(path);
        if (announce) {
            std::string taken = path;
            Notify(fnk::msg::kFileTakenIn, &taken);
        }
    } else {
        // A day's package, a trade file or something else altogether: the
        // user who opened it hears that it was not taken in.
        throw std::runtime_error("package: " + path + ": neither a Free package nor an item set (type " +
                                 std::to_string(type) + ")");
    }
}

void CFNKCalenderMessanger::TakeInFreePackage(const std::string& path, bool announce, bool alreadyAgreed)
{
    std::error_code ec;
    const bool same = std::filesystem::equivalent(path, m_paths.freePackage, ec) && !ec;
    if (!same) {
        auto bytes = fnk::ReadFileBounded(path, fnk::package::kMaxPackageFileSize);
        if (!bytes)
            FNK_INTERNAL_ERROR(fnk::kErrPackageLoad);
        std::filesystem::create_directories(std::filesystem::path(m_paths.freePackage).parent_path(), ec);
        if (!fnk::WriteFileAtomically(m_paths.freePackage, std::span<const uint8_t>(*bytes)))
            FNK_INTERNAL_ERROR(fnk::kErrPackageLoad);
    }
    const std::weak_ptr<const void> life = LifeToken();
    if (announce) {
        std::string taken = path;
        Notify(fnk::msg::kFileTakenIn, &taken);
        if (life.expired())
            return;
    }
    if (!alreadyAgreed) {
        if (m_display.MustCloseFirst()) {
            Notify(fnk::msg::kFreePackageWaiting);
            return;
        }
        bool show = false;
        Notify(fnk::msg::kAskShowFreePackage, &show);
        if (life.expired() || !show)
            return;
    }
    OpenCharacterFile(m_paths.freePackage);
}

void CFNKCalenderMessanger::OpenFreePackage()
{
    OpenCharacterFile(m_paths.freePackage);
}

void CFNKCalenderMessanger::OfferFreePackage(const std::string& path, bool announce)
{
    if (m_display.MustCloseFirst()) {
        Notify(fnk::msg::kFreePackageWaiting);
        return;
    }
    bool show = false;
    const std::weak_ptr<const void> life = LifeToken();
    Notify(fnk::msg::kAskShowFreePackage, &show);
    if (life.expired() || !show)
        return;
    if (CFNKPackage::CheckType(path) == fnk::package::kTypeFree)
        TakeInFreePackage(path, announce, true);
    else
        LoadPackageFile(path, announce);
}

void CFNKCalenderMessanger::StoreCharacter()
{
    const std::weak_ptr<const void> life = LifeToken();
    StoreOnly();
    if (!life.expired())
        OpenDiary();
}

void CFNKCalenderMessanger::KeepCurrentCharacter()
{
    const std::weak_ptr<const void> life = LifeToken();
    StoreOnly();
    if (!life.expired())
        CheckMonthComplete(m_display.Year(), m_display.Month());
}

void CFNKCalenderMessanger::StoreOnly()
{
    CFNKCharacter& character = RequireCurrent();
    CFNKCollection::Instance().SaveCharacter(character);
    const std::weak_ptr<const void> life = LifeToken();
    Notify(fnk::msg::kCharacterStored, &character);
    if (life.expired() || m_current.get() != &character)
        return;
    int year = 0, month = 0;
    SplitDate(DateOf(character), year, month);
    m_display.SetYearMonth(year, month);
}

bool CFNKCalenderMessanger::Close()
{
    if (m_current && !ConfirmCloseUnsaved())
        return false;
    m_display.Close();
    m_current.reset();
    m_currentSource.clear();
    Notify(fnk::msg::kHideCalendar);
    return true;
}

void CFNKCalenderMessanger::ShowMonth(int monthNumber)
{
    int year = 0, month = 0;
    fnk::MonthOfNumber(monthNumber, year, month);
    m_display.SetYearMonth(year, month);
}

bool CFNKCalenderMessanger::HasFreePackage()
{
    std::string path = m_paths.freePackage;
    Notify(fnk::msg::kCheckFilePath, &path);
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

bool CFNKCalenderMessanger::ConfirmCloseUnsaved()
{
    if (!m_current)
        return true;
    const CFNKCharacter* kept = KeptDayOfCurrent();
    if (kept && *kept == *m_current)
        return true;
    bool close = true;
    const std::weak_ptr<const void> life = LifeToken();
    Notify(fnk::msg::kAskCloseUnsaved, &close);
    return close && !life.expired();
}

bool CFNKCalenderMessanger::ConfirmOverwrite()
{
    if (!m_current)
        return true;
    const int date = DateOf(*m_current);
    if (date <= 0 || !CFNKCollection::Instance().HasDate(date))
        return true;
    const CFNKCharacter* kept = KeptDayOfCurrent();
    if (kept && *kept == *m_current)
        return true;
    bool overwrite = true;
    const std::weak_ptr<const void> life = LifeToken();
    Notify(fnk::msg::kAskOverwrite, &overwrite);
    return overwrite && !life.expired();
}

bool CFNKCalenderMessanger::CanUndoDressing() const
{
    return m_current && m_current->CanUndo();
}

void CFNKCalenderMessanger::UndoDressing()
{
    CFNKCharacter& character = RequireCurrent();
    character.Undo();
    Notify(fnk::msg::kDressingChanged, &character);
}

void CFNKCalenderMessanger::ClearCurrent()
{
    m_current.reset();
    m_currentSource.clear();
}

CFNKCharacter& CFNKCalenderMessanger::RequireCurrent() const
{
    if (!m_current)
        throw null_exception();
    return *m_current;
}

CFNKCharacter* CFNKCalenderMessanger::KeptDayOfCurrent() const
{
    if (!m_current)
        return nullptr;
    const int date = DateOf(*m_current);
    CFNKCollection& collection = CFNKCollection::Instance();
    if (date <= 0 || !collection.HasDate(date))
        return nullptr;
    try {
        return collection.Diary().GetDay(date);
    } catch (const std::exception&) {
        // An unreadable day file counts as a different character: the
        // user is asked rather than having the day replaced silently.
        return nullptr;
    }
}

std::unique_ptr<CFNKCharacter> CFNKCalenderMessanger::ReadCharacter(const std::string& path)
{
    CFNKPackage package;
    package.Read(path);
    auto character = std::make_unique<CFNKCharacter>();
    package.MakeCharacter(*character);
    return character;
}

bool CFNKCalenderMessanger::IsKeepableDate(int date)
{
    // The period test alone would let 20020230 through.
    const CFNKEdition& edition = CFNKEdition::Get();
    return fnk::IsValidDate(date) && edition.StartDate() <= date && date <= edition.EndDate();
}

bool CFNKCalenderMessanger::IsFree(const CFNKCharacter& character)
{
    return character.GetOutfit().GetType() == fnk::package::kTypeFree;
}

int CFNKCalenderMessanger::DateOf(const CFNKCharacter& character)
{
    return CFNKDiary::DateOfId(character.GetID());
}

CFNKCalenderMessanger& CFNKCalenderMessanger::Create(Paths paths)
{
    g_messanger = std::make_unique<CFNKCalenderMessanger>(std::move(paths));
    return *g_messanger;
}

CFNKCalenderMessanger& CFNKCalenderMessanger::Get()
{
    if (!g_messanger)
        throw null_exception();
    return *g_messanger;
}

CFNKCalenderMessanger* CFNKCalenderMessanger::Find()
{
    return g_messanger.get();
}

void CFNKCalenderMessanger::Destroy()
{
    g_messanger.reset();
}
