// Whole flows through the calendar message exchanger and the closet and
// diary controllers, with scripted windows on a temporary data root.

#include "LogicFixture.h"

#include "AtomicFile.h"
#include "LibraryErrors.h"
#include "collection/CFNKCategory.h"
#include "collection/CFNKItem.h"
#include "collection/CFNKPackage.h"
#include "data/RequestBodies.h"
#include "logic/CalendarMath.h"

#include <algorithm>
#include <functional>

namespace logictest {
namespace {

using namespace fnk::msg;
using Codes = std::vector<int>;

// Returns the worn item IDs in outfit order. The tests expect kBodyId first, followed by any
// clothing from the package.
std::vector<int32_t> OutfitIds(const CFNKCharacter& c)
{
    return c.GetOutfit().ItemIds();
}

// Lists a category's item IDs in order-number order, read straight from the collection singleton.
// The closet tests use it to check how items move between category 0 and category 8.
std::vector<int32_t> CategoryIds(int category)
{
    std::vector<int32_t> ids;
    for (CFNKItem* item : CFNKCollection::Instance().GetCategory(category)->ItemsByOrderNumber())
        ids.push_back(item->GetItemID());
    return ids;
}

TEST_F(LogicWorld, OpeningAPackageShowsItsCharacterAndItsMessage)
{
    const std::string path = WritePackage("day.fnk", Pkg("20020415").Message("hello").Clothing({2001}));
    Messanger().OpenCharacterFile(path);
    // One open sends exactly three codes in this order, and the message text is sent last, after
    // the character and the calendar.
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar, kShowMessageText}));
    EXPECT_EQ(m_script.texts, std::vector<std::string>{"hello"});
    ASSERT_NE(Messanger().Current(), nullptr);
    EXPECT_EQ(Messanger().Current()->GetID(), "20020415");
    // Showing the message clears the flag. That is why reopening the same file later shows no
    // text.
    EXPECT_FALSE(Messanger().Current()->GetMessageFlag());
    EXPECT_EQ(OutfitIds(*Messanger().Current()), (std::vector<int32_t>{kBodyId, 2001}));
    // The month key comes from the character's ID: 20020415 gives year 2002 and month 4, which is
    // 20020400.
    EXPECT_EQ(Messanger().Display().MonthKey(), 20020400);
}

TEST_F(LogicWorld, OpeningAFileThatCannotBeReadSaysSoAndShowsNothing)
{
    // Nothing is ever written at this path, so the open must fail.
    const std::string path = (m_root.Path() / "gone.fnk").string();
    try {
        Messanger().OpenCharacterFile(path);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // Only a substring of the error text is checked, so the rest of the wording may change.
        EXPECT_NE(std::string(e.what()).find("cannot be read"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Messanger().Current(), nullptr);
    // The failure happens before any window is told anything, and no current character is left
    // behind.
    EXPECT_TRUE(m_script.codes.empty());
}

TEST_F(LogicWorld, AFreeCharacterIsKeptOnAChosenDateInsideThePeriodOnly)
{
    const std::string free = WritePackage("free.fnk", Pkg("00000000").Clothing({2001}));
    // Loading as Free copies the file to the exchanger's own free package path. The exists check
    // below relies on that copy.
    Messanger().LoadPackageFile(free, true);
    // With true, the file is taken in first, then the user is asked whether to show it now. The
    // scripted answer lets the character and calendar follow.
    EXPECT_EQ(m_script.codes, (Codes{kFileTakenIn, kAskShowFreePackage, kShowCharacter, kShowCalendar}));
    EXPECT_EQ(m_script.texts, std::vector<std::string>{free});
    EXPECT_TRUE(std::filesystem::exists(Messanger().GetPaths().freePackage));
    ASSERT_NE(Messanger().Current(), nullptr);
    EXPECT_TRUE(CFNKCalenderMessanger::IsFree(*Messanger().Current()));

    m_script.codes.clear();
    m_script.texts.clear();
    // These are scripted answers to the date prompt. 20020331 is one day before the period starts
    // on 20020401, so it is refused and the prompt repeats. 20020401 is then accepted.
    m_script.saveDates = {"20020331", "20020401"};
    Messanger().SaveToDiary();
    // After storing, the diary opens on the chosen month with its one kept day. The final
    // kFileTakenIn carries the free package path again, as the texts check shows.
    EXPECT_EQ(m_script.codes, (Codes{kAskSaveDate, kSaveDateOutside, kAskSaveDate, kCharacterStored,
                                     kAvailableMonths, kSelectMonth, kClearMonth, kSetDay, kShowCollectionWindow,
                                     kFileTakenIn}));
    ASSERT_EQ(m_script.periods.size(), 1u);
    EXPECT_EQ(m_script.periods[0].first, 20020401);
    EXPECT_EQ(m_script.periods[0].last, 20030331);
    // Only the free package path reaches texts. The refused date and the accepted date are not
    // recorded there.
    EXPECT_EQ(m_script.texts, std::vector<std::string>{Messanger().GetPaths().freePackage});
    EXPECT_TRUE(Collection().HasDate(20020401));
    EXPECT_FALSE(Collection().HasDate(20020331));
    // The accepted date becomes the current character's ID, so it is no longer Free.
    EXPECT_EQ(Messanger().Current()->GetID(), "20020401");
    ASSERT_EQ(m_script.days.size(), 1u);
    EXPECT_EQ(m_script.days[0].date, 20020401);
    // The day's cell index is computed the same way as DiaryCellIndex for 2002/4/1, so the test
    // follows the library's cell layout.
    EXPECT_EQ(m_script.days[0].cellIndex, fnk::DiaryCellIndex(2002, 4, 1));
}

TEST_F(LogicWorld, AKeptDayIsOverwrittenOnlyAfterTheUserAgrees)
{
    KeepDay(20020415);
    // The serial identifies the stored copy. A successful overwrite must replace it with a higher
    // one.
    const int32_t firstSerial = Collection().Diary().Index().at(20020415).serial;
    Messanger().OpenCharacterFile(WritePackage("dressed.fnk", Pkg("20020415").Clothing({2001})));

    m_script.codes.clear();
    // The user declines: only the question is sent, and the stored day keeps its serial.
    m_script.overwrite = false;
    Messanger().SaveToDiary();
    EXPECT_EQ(m_script.codes, Codes{kAskOverwrite});
    EXPECT_EQ(Collection().Diary().Index().at(20020415).serial, firstSerial);

    m_script.codes.clear();
    // The user agrees: the question comes first, then the store. The new serial is greater and the
    // stored outfit now includes 2001.
    m_script.overwrite = true;
    Messanger().SaveToDiary();
    ASSERT_GE(m_script.codes.size(), 2u);
    EXPECT_EQ(m_script.codes[0], kAskOverwrite);
    EXPECT_EQ(m_script.codes[1], kCharacterStored);
    EXPECT_GT(Collection().Diary().Index().at(20020415).serial, firstSerial);
    EXPECT_EQ(OutfitIds(*Collection().GetDayYMD(2002, 4, 15)), (std::vector<int32_t>{kBodyId, 2001}));

    // The same character kept as it is: nothing to ask.
    m_script.codes.clear();
    Messanger().SaveToDiary();
    // Count tallies codes anywhere in the list, so the order of the other codes does not matter
    // here.
    EXPECT_EQ(m_script.Count(kAskOverwrite), 0u);
    EXPECT_EQ(m_script.Count(kCharacterStored), 1u);
}

TEST_F(LogicWorld, CompletingAMonthCongratulatesOnceAndForAll)
{
    // This keeps April 1 to 29, one day short of April's 30 days.
    for (int day = 1; day <= 29; ++day)
        KeepDay(fnk::MakeDate(2002, 4, day));
    // Opening the diary with an incomplete month must not congratulate.
    Messanger().OpenDiary();
    EXPECT_EQ(m_script.Count(kMonthCompleted), 0u);

    // A package with no clothing is enough to fill the last day of April.
    Messanger().OpenCharacterFile(WritePackage("last.fnk", Pkg("20020430")));
    Messanger().SaveToDiary();
    // Saving the 30th completes April and congratulates exactly once.
    EXPECT_EQ(m_script.Count(kMonthCompleted), 1u);
    // These are the two sheet-state values for month key 20020400 that a completed month leaves
    // behind.
    EXPECT_EQ(Collection().SheetInfo().GetState(20020400, 0), 0);
    EXPECT_EQ(Collection().SheetInfo().GetState(20020400, 1), 1);

    // Saving the same day again and reopening the diary do not repeat the congratulation.
    Messanger().SaveToDiary();
    Messanger().OpenDiary();
    EXPECT_EQ(m_script.Count(kMonthCompleted), 1u);

    // The mark outlives a restart of the collection.
    CFNKCollection::Shutdown();
    // The singleton is recreated from the data root, so the mark must come from what was written
    // to disk.
    CFNKCollection::Create();
    Messanger().OpenDiary();
    EXPECT_EQ(m_script.Count(kMonthCompleted), 1u);
    // CompletedMonths is static and reads the saved marks, giving one entry, April 2002.
    const auto months = CFNKDiaryController::CompletedMonths();
    ASSERT_EQ(months.size(), 1u);
    EXPECT_EQ(months[0].year, 2002);
    EXPECT_EQ(months[0].month, 4);
}

TEST_F(LogicWorld, ATradeFileIsWrittenAndReopenedWithItsMessage)
{
    Messanger().OpenCharacterFile(WritePackage("day.fnk", Pkg("20030315").Message("hi").Clothing({2001})));
    // The trade file is written to a fixed path from GetPaths, not to the opened file's path.
    Messanger().WriteTradeFile();
    EXPECT_EQ(m_script.Count(kTradeFileWritten), 1u);
    const std::string trade = Messanger().GetPaths().tradeFile;
    ASSERT_TRUE(std::filesystem::exists(trade));
    // CheckType reads the written file back and must classify it as a trade package.
    EXPECT_EQ(CFNKPackage::CheckType(trade), fnk::package::kTypeTrade);

    // The display is moved to May 2002 first, so the check below proves that reopening the file
    // moves it to March 2003, taken from the ID.
    Messanger().Display().SetYearMonth(2002, 5);
    m_script.codes.clear();
    m_script.texts.clear();
    Messanger().OpenCharacterFile(trade);
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar, kShowMessageText}));
    EXPECT_EQ(m_script.texts, std::vector<std::string>{"hi"});
    // The flag is cleared again once the text has been shown.
    EXPECT_FALSE(Messanger().Current()->GetMessageFlag());
    EXPECT_EQ(Messanger().Current()->GetID(), "20030315");
    EXPECT_EQ(Messanger().Display().MonthKey(), 20030300);
    EXPECT_EQ(OutfitIds(*Messanger().Current()), (std::vector<int32_t>{kBodyId, 2001}));

    // Read once, the message is not shown again when the file is reopened.
    m_script.codes.clear();
    Messanger().OpenCharacterFile(trade);
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar}));

    // Another Fennock mailed under the same name is news again.
    WriteBytes(trade, MakePackage(Pkg("20030316").Type(3).Message("new")));
    m_script.codes.clear();
    Messanger().OpenCharacterFile(trade);
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar, kShowMessageText}));
}

TEST_F(LogicWorld, AFailedTradeWriteKeepsTheOlderFile)
{
    const std::string trade = Messanger().GetPaths().tradeFile;
    // Seeds the trade path with known bytes so the test can see whether the failed write replaced
    // them.
    ASSERT_TRUE(fnk::WriteFileAtomically(trade, std::string_view("older trade file")));
    // A character without a body cannot be traded.
    Messanger().OpenCharacterFile(WritePackage("nobody.fnk", Pkg("20020415").NoBody()));
    try {
        Messanger().WriteTradeFile();
        ADD_FAILURE() << "writing a character without a body succeeded";
    } catch (const generic_exception& e) {
        // The failure is reported as a generic_exception carrying kErrWrite, not as a
        // runtime_error.
        EXPECT_EQ(e.GetCode(), fnk::kErrWrite);
    }
    // The 1024-byte bound is larger than the seeded text, so a partial or replaced file would show
    // up in the comparison.
    auto bytes = fnk::ReadFileBounded(trade, 1024);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "older trade file");
    // No success message is sent when the write throws.
    EXPECT_EQ(m_script.Count(kTradeFileWritten), 0u);
}

TEST_F(LogicWorld, TheClosetTrashesAndRestoresFromTheHighestNumberDown)
{
    const std::string items = WritePackage(
        "items.fnk", Pkg("00000000").Type(2).Clothing({2001, 2002, 2003, 2004, 2005}).NoBody());
    Messanger().LoadPackageFile(items, true);
    // The load records only the file's path in texts.
    EXPECT_EQ(m_script.texts, std::vector<std::string>{items});

    m_closet->SelectCategory(0);
    // Selecting a category reports its number and refills the grid in order-number order.
    EXPECT_EQ(m_script.categories, std::vector<int>{0});
    ASSERT_FALSE(m_script.gridItems.empty());
    EXPECT_EQ(m_script.gridItems.back(), (std::vector<int32_t>{2001, 2002, 2003, 2004, 2005}));

    // Positions are 1-based grid numbers. 4 is 2004 and 2 is 2002, and the repeated 4 moves
    // nothing more. The higher number goes first, so category 8 lists 2004 before 2002.
    m_closet->MoveToTrash({4, 2, 4});
    EXPECT_EQ(m_script.gridItems.back(), (std::vector<int32_t>{2001, 2003, 2005}));
    EXPECT_EQ(CategoryIds(8), (std::vector<int32_t>{2004, 2002}));

    m_closet->SelectCategory(8);
    EXPECT_EQ(m_script.gridItems.back(), (std::vector<int32_t>{2004, 2002}));
    // These are positions in the trash grid. Both items go back, so the grid is left empty.
    m_closet->RestoreFromTrash({1, 2});
    EXPECT_TRUE(m_script.gridItems.back().empty());
    // The restored items take back their order numbers, and category 0 reads 2001 to 2005 again.
    EXPECT_EQ(CategoryIds(0), (std::vector<int32_t>{2001, 2002, 2003, 2004, 2005}));
    // The last code sent is kFillItems, which refreshes the grid.
    EXPECT_EQ(m_script.codes.back(), kFillItems);
}

TEST_F(LogicWorld, TheClosetPutsTheNumberedItemOnTheCalendarsCharacter)
{
    // This load only fills the closet with three items. The character comes from the day file
    // opened next.
    Messanger().LoadPackageFile(
        WritePackage("items.fnk", Pkg("00000000").Type(2).Clothing({2001, 2002, 2003}).NoBody()),
        false);
    Messanger().OpenCharacterFile(WritePackage("day.fnk", Pkg("20020415")));
    m_closet->SelectCategory(0);
    m_script.codes.clear();
    // PutOn takes a 1-based grid number, so 3 is 2003. It sends a single kDressingChanged and
    // records an undo step.
    m_closet->PutOn(3);
    EXPECT_EQ(m_script.codes, Codes{kDressingChanged});
    EXPECT_EQ(OutfitIds(*Messanger().Current()), (std::vector<int32_t>{kBodyId, 2003}));
    EXPECT_TRUE(Messanger().CanUndoDressing());

    // Numbers outside the list change nothing.
    m_closet->PutOn(0);
    // In a three-item list, 0 and 4 are out of range and change nothing.
    m_closet->PutOn(4);
    EXPECT_EQ(OutfitIds(*Messanger().Current()), (std::vector<int32_t>{kBodyId, 2003}));

    // One undo removes 2003 and leaves only the body. This shows that the two refused numbers
    // added no undo steps of their own.
    Messanger().UndoDressing();
    EXPECT_EQ(OutfitIds(*Messanger().Current()), std::vector<int32_t>{kBodyId});
}

TEST_F(LogicWorld, AnItemThatPushesAnotherOffIsCounted)
{
    // 2007 is worn in the same place as 2001.
    Messanger().LoadPackageFile(WritePackage("items.fnk", Pkg("00000000").Type(2).Clothing({2007}).NoBody()),
                                false);
    Messanger().OpenCharacterFile(WritePackage("day.fnk", Pkg("20020415").Clothing({2001})));
    m_closet->SelectCategory(0);
    m_script.codes.clear();
    m_closet->PutOn(1);
    // Pushing 2001 off adds kDressCounter after kDressingChanged and reports a count of 1.
    EXPECT_EQ(m_script.codes, (Codes{kDressingChanged, kDressCounter}));
    EXPECT_EQ(m_script.dressCounts, std::vector<int>{1});
    EXPECT_EQ(OutfitIds(*Messanger().Current()), (std::vector<int32_t>{kBodyId, 2007}));

    // Wearing it again pushes nothing off: no count.
    m_script.codes.clear();
    m_closet->PutOn(1);
    EXPECT_EQ(m_script.codes, Codes{kDressingChanged});

    // The sheet follows the dressing whatever is on show.
    Messanger().Display().SetState(CFNKCalendarDisplay::kFreeShown);
    m_script.codes.clear();
    // ResetItems strips everything but the body and still sends one kDressingChanged.
    Messanger().ResetItems();
    EXPECT_EQ(m_script.codes, Codes{kDressingChanged});
    EXPECT_EQ(OutfitIds(*Messanger().Current()), std::vector<int32_t>{kBodyId});
}

TEST_F(LogicWorld, TheDiaryControllerSendsAMonthWithItsKeptDays)
{
    for (int date : {20020401, 20020415, 20020430, 20020501})
        KeepDay(date);
    m_diary->SelectMonth(fnk::MonthNumber(2002, 4));
    // The sheet is cleared before the days are set: one kSetDay for each kept April day, in date
    // order.
    EXPECT_EQ(m_script.codes, (Codes{kSelectMonth, kClearMonth, kSetDay, kSetDay, kSetDay}));
    // MonthNumber(2002, 4) is 12, the number the window receives.
    EXPECT_EQ(m_script.selectedMonths, std::vector<int>{12});
    ASSERT_EQ(m_script.days.size(), 3u);
    const int dates[] = {20020401, 20020415, 20020430};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_script.days[i].date, dates[i]);
        // The day number is the date modulo 100, for example 20020430 % 100 = 30.
        EXPECT_EQ(m_script.days[i].cellIndex, fnk::DiaryCellIndex(2002, 4, dates[i] % 100));
        ASSERT_NE(m_script.days[i].character, nullptr);
        EXPECT_EQ(m_script.days[i].character->GetID(), std::to_string(dates[i]));
    }
    // Selecting a month in the diary also moves the application's month to match.
    EXPECT_EQ(Messanger().Display().MonthKey(), 20020400);

    m_diary->ListAvailableMonths();
    ASSERT_EQ(m_script.availableMonths.size(), 1u);
    std::vector<int> expected;
    // Month numbers 12 to 23 are April 2002 to March 2003. That is the same twelve months as the
    // period 20020401 to 20030331, since ShowMonth(22) gives February 2003.
    for (int n = 12; n <= 23; ++n)
        expected.push_back(n);
    EXPECT_EQ(m_script.availableMonths[0], expected);

    m_script.codes.clear();
    // The day number refers to the selected month, so 15 shows the kept 20020415 through the
    // exchanger.
    m_diary->ShowKeptDay(15);
    EXPECT_EQ(m_script.codes, (Codes{kShowCharacter, kShowCalendar}));
    EXPECT_EQ(Messanger().Current()->GetID(), "20020415");
}

// The exchanger's edge cases: a setup, an action and the codes the windows
// hear during the action.
struct EdgeCase {
    // The name is used both as the printed parameter and as the test name, so it must be unique
    // within each suite.
    const char* name;
    // This is optional. It receives the script so a case can set its answers before the action. A
    // null setup is skipped.
    std::function<void(LogicWorld&, Script&)> setup;
    std::function<void(LogicWorld&)> action;
    // This is the exact code list sent during the action only, compared as a whole.
    Codes expected;
    // This is optional and runs after the code comparison to check state.
    std::function<void(LogicWorld&)> check;
};

// Test names carry the case's name, not a dump of its bytes.
void PrintTo(const EdgeCase& edge, std::ostream* os)
{
    *os << edge.name;
}

class ExchangerEdgeTest : public LogicWorld, public ::testing::WithParamInterface<EdgeCase> {
public:
    // testing::Test declares TestBody pure virtual, so this gives the class a body. The class
    // TEST_P generates overrides it with a call to Run.
    void TestBody() override {}
    void Run()
    {
        const EdgeCase& edge = GetParam();
        // Setup runs before the code list is cleared, so codes from opening files or keeping days
        // do not count against expected.
        if (edge.setup)
            edge.setup(*this, m_script);
        m_script.codes.clear();
        edge.action(*this);
        EXPECT_EQ(m_script.codes, edge.expected);
        if (edge.check)
            edge.check(*this);
    }
    // Short accessors for the case lambdas. Run passes *this, so the downcast from LogicWorld&
    // inside each lambda refers to this object.
    CFNKCalenderMessanger& M() { return Messanger(); }
    std::string Package(const std::string& name, const PackageOptions& o) { return WritePackage(name, o); }
    void Keep(int date, const std::string& message = {}) { KeepDay(date, message); }
    FakeImageService& Images() { return *m_images; }
};

TEST_P(ExchangerEdgeTest, Runs)
{
    Run();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExchangerEdgeTest,
    ::testing::Values(
        EdgeCase{"ShowDayWhileADayIsOnShowIsRefusedButReplacesTheCharacter",
                 [](LogicWorld& w, Script&) {
                     // The day is kept with a message before another character is opened, so the
                     // current character starts as 20020420.
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.Keep(20020415, "greeting");
                     t.M().OpenCharacterFile(t.Package("other.fnk", Pkg("20020420")));
                     // This state is set after the open, so it is what ShowDay finds.
                     t.M().Display().SetState(CFNKCalendarDisplay::kFreeShown);
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().ShowDay(2002, 4, 15); },
                 Codes{kShowRefused},
                 [](LogicWorld& w) {
                     // Even though ShowDay was refused, the current character is now the kept day,
                     // not 20020420.
                     EXPECT_EQ(static_cast<ExchangerEdgeTest&>(w).M().Current()->GetID(), "20020415");
                 }},
        EdgeCase{"AFreePackageWhileACharacterIsOnShowIsAnnouncedAndWaits",
                 [](LogicWorld& w, Script&) {
                     // With a dated character on show, a Free package is taken in but not shown.
                     static_cast<ExchangerEdgeTest&>(w).M().Display().SetState(CFNKCalendarDisplay::kDatedShown);
                 },
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().LoadPackageFile(t.Package("free.fnk", Pkg("00000000")), true);
                 },
                 Codes{kFileTakenIn, kFreePackageWaiting},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // No current character is set, yet the exchanger reports a waiting Free
                     // package.
                     EXPECT_EQ(t.M().Current(), nullptr);
                     EXPECT_TRUE(t.M().HasFreePackage());
                 }},
        EdgeCase{"ASavingDateOneDayAfterThePeriodIsRefusedAndAskedAgain",
                 [](LogicWorld& w, Script& s) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OpenCharacterFile(t.Package("free.fnk", Pkg("00000000")));
                     // 20030401 is one day after the period ends on 20030331. No scripted date is
                     // left for the second prompt, so the save ends there, as in
                     // AnEmptyDateCancelsSaving.
                     s.saveDates = {"20030401"};
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SaveToDiary(); },
                 Codes{kAskSaveDate, kSaveDateOutside, kAskSaveDate},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // The refused date is never applied, and the character stays Free.
                     EXPECT_EQ(t.M().Current()->GetID(), "00000000");
                     EXPECT_TRUE(CFNKCalenderMessanger::IsFree(*t.M().Current()));
                 }},
        EdgeCase{"ADateThatIsNoDayIsRefusedThoughInsideThePeriod",
                 [](LogicWorld& w, Script& s) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OpenCharacterFile(t.Package("free.fnk", Pkg("00000000")));
                     // February 2002 has no 30th, so this answer is refused with the same code
                     // used for dates outside the period.
                     s.saveDates = {"20020230"};
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SaveToDiary(); },
                 Codes{kAskSaveDate, kSaveDateOutside, kAskSaveDate}, nullptr},
        EdgeCase{"ATradeFileWithAnUnreadMessageShowsItOnce",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // The trade file is written directly with an unread message, skipping
                     // WriteTradeFile.
                     WriteBytes(t.M().GetPaths().tradeFile,
                                MakePackage(Pkg("20020501").Type(3).Message("yo")));
                 },
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // The first open shows the text and clears the flag. The second open sends
                     // only the character and calendar.
                     t.M().OpenCharacterFile(t.M().GetPaths().tradeFile);
                     t.M().OpenCharacterFile(t.M().GetPaths().tradeFile);
                 },
                 Codes{kShowCharacter, kShowCalendar, kShowMessageText, kShowCharacter, kShowCalendar},
                 [](LogicWorld& w) {
                     EXPECT_FALSE(static_cast<ExchangerEdgeTest&>(w).M().Current()->GetMessageFlag());
                 }},
        EdgeCase{"TheFailureMovieLetsAnotherDayBeShown",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.Keep(20020415);
                     // These two display settings set up the state in which ShowDay goes ahead and
                     // ends in kFailureShown.
                     t.M().Display().SetShown(true, true);
                     t.M().Display().SetFennockShown(false);
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().ShowDay(2002, 4, 15); },
                 (Codes{kShowCharacter, kShowCalendar}),
                 [](LogicWorld& w) {
                     EXPECT_EQ(static_cast<ExchangerEdgeTest&>(w).M().Display().State(),
                               CFNKCalendarDisplay::kFailureShown);
                 }},
        EdgeCase{"AReceivedCharacterDatedAfterThePeriodIsNotKept",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // A received character dated 20030401 falls after the period, so no date is
                     // asked for and the save fails outright.
                     t.M().OpenCharacterFile(t.Package("late.trd", Pkg("20030401").Type(3)));
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SaveToDiary(); },
                 Codes{kSaveFailed},
                 [](LogicWorld&) { EXPECT_TRUE(CFNKCollection::Instance().Diary().Index().empty()); }},
        EdgeCase{"AReceivedCharacterWithoutADateIsNotKept",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // Unlike an undated Free package, which prompts for a date, an undated
                     // received character fails at once and nothing is kept.
                     t.M().OpenCharacterFile(t.Package("undated.trd", Pkg("00000000").Type(3)));
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SaveToDiary(); },
                 Codes{kSaveFailed},
                 [](LogicWorld&) { EXPECT_TRUE(CFNKCollection::Instance().Diary().Index().empty()); }},
        EdgeCase{"AKeptDaysUnreadMessageIsShownOnlyTheFirstTime",
                 [](LogicWorld& w, Script&) { static_cast<ExchangerEdgeTest&>(w).Keep(20020415, "once"); },
                 [](LogicWorld& w) {
                     // The message is kept with the day. The first ShowDay shows it, and the
                     // second finds it already read.
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().ShowDay(2002, 4, 15);
                     t.M().ShowDay(2002, 4, 15);
                 },
                 Codes{kShowCharacter, kShowCalendar, kShowMessageText, kShowCharacter, kShowCalendar}, nullptr},
        EdgeCase{"AnEmptyDateCancelsSaving",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // No saveDates are scripted, so the one prompt gets no date and nothing is
                     // stored.
                     t.M().OpenCharacterFile(t.Package("free.fnk", Pkg("00000000")));
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SaveToDiary(); },
                 Codes{kAskSaveDate},
                 [](LogicWorld&) { EXPECT_TRUE(CFNKCollection::Instance().Diary().Index().empty()); }},
        EdgeCase{"SavingWithoutACharacterOpensTheDiary", nullptr,
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SaveToDiary(); },
                 Codes{kAvailableMonths, kSelectMonth, kClearMonth, kShowCollectionWindow}, nullptr},
        EdgeCase{"AFailedSaveSendsSaveFailedAndKeepsTheFreePackage",
                 [](LogicWorld& w, Script& s) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().LoadPackageFile(t.Package("free.fnk", Pkg("00000000")), false);
                     // Removing the image service makes the store fail after a valid date has been
                     // given.
                     CollectionEnvironment::SetImageService(nullptr);
                     s.saveDates = {"20020501"};
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SaveToDiary(); },
                 Codes{kAskSaveDate, kSaveFailed},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // The failure leaves the kept free package file and the undated current
                     // character as they were.
                     EXPECT_TRUE(std::filesystem::exists(t.M().GetPaths().freePackage));
                     EXPECT_EQ(t.M().Current()->GetID(), "00000000");
                 }},
        EdgeCase{"AFreePackageTheUserDoesNotWantNowIsKeptUnshown",
                 [](LogicWorld&, Script& s) { s.showFreeNow = false; },
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().LoadPackageFile(t.Package("free.fnk", Pkg("00000000")), false);
                 },
                 Codes{kAskShowFreePackage},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     EXPECT_EQ(t.M().Current(), nullptr);
                     // The file is still copied to the free package path even though kFileTakenIn
                     // is not sent in this branch.
                     EXPECT_TRUE(std::filesystem::exists(t.M().GetPaths().freePackage));
                 }},
        EdgeCase{"ClosingAnUnkeptCharacterAsksAndMayStayOpen",
                 [](LogicWorld& w, Script& s) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OpenCharacterFile(t.Package("day.fnk", Pkg("20020415")));
                     // The scripted answer refuses to close an unsaved character.
                     s.closeUnsaved = false;
                 },
                 [](LogicWorld& w) { EXPECT_FALSE(static_cast<ExchangerEdgeTest&>(w).M().Close()); },
                 Codes{kAskCloseUnsaved},
                 [](LogicWorld& w) { EXPECT_NE(static_cast<ExchangerEdgeTest&>(w).M().Current(), nullptr); }},
        EdgeCase{"ClosingAKeptCharacterAsksNothing",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.Keep(20020415);
                     // ShowDay makes the kept day current. The state is then set to kDatedShown to
                     // match a dated character on show.
                     t.M().ShowDay(2002, 4, 15);
                     t.M().Display().SetState(CFNKCalendarDisplay::kDatedShown);
                 },
                 [](LogicWorld& w) { EXPECT_TRUE(static_cast<ExchangerEdgeTest&>(w).M().Close()); },
                 Codes{kHideCalendar},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     EXPECT_EQ(t.M().Current(), nullptr);
                     // Closing a kept day sends only kHideCalendar and resets the display to
                     // kNothingShown.
                     EXPECT_EQ(t.M().Display().State(), CFNKCalendarDisplay::kNothingShown);
                 }},
        EdgeCase{"HasFreePackageFollowsTheWindowsAnswerAndTheFile",
                 [](LogicWorld&, Script& s) { s.emptyFreePath = true; },
                 [](LogicWorld& w) { EXPECT_FALSE(static_cast<ExchangerEdgeTest&>(w).M().HasFreePackage()); },
                 Codes{kCheckFilePath}, nullptr}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// The remaining operations of the exchanger and the messages each sends.
INSTANTIATE_TEST_SUITE_P(
    Operations, ExchangerEdgeTest,
    ::testing::Values(
        EdgeCase{"ShowMessageSendsTheTextAgain",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // Opening the file already showed the message once and cleared its flag.
                     t.M().OpenCharacterFile(t.Package("day.fnk", Pkg("20020415").Message("again")));
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().ShowMessage(); },
                 Codes{kShowMessageText},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     EXPECT_EQ(t.M().Current()->GetMessage(), "again");
                     EXPECT_FALSE(t.M().Current()->GetMessageFlag());
                 }},
        EdgeCase{"SetCharacterValueMarksTheMessageUnread",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OpenCharacterFile(t.Package("day.fnk", Pkg("20020415").Message("unread")));
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SetCharacterValue(1); },
                 Codes{},
                 [](LogicWorld& w) {
                     EXPECT_TRUE(static_cast<ExchangerEdgeTest&>(w).M().Current()->GetMessageFlag());
                 }},
        EdgeCase{"SetItemTakesTheWornItemOff",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OpenCharacterFile(t.Package("day.fnk", Pkg("20020415").Clothing({2001})));
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().SetItem(2001); },
                 Codes{kDressingChanged},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     EXPECT_EQ(OutfitIds(*t.M().Current()), std::vector<int32_t>{kBodyId});
                     EXPECT_TRUE(t.M().CanUndoDressing());
                 }},
        EdgeCase{"OpenFreePackageShowsTheKeptFreePackage",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // The package is placed at the free path directly, so OpenFreePackage has no
                     // copy step and sends no kFileTakenIn.
                     WriteBytes(t.M().GetPaths().freePackage, MakePackage(Pkg("00000000")));
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().OpenFreePackage(); },
                 (Codes{kShowCharacter, kShowCalendar}),
                 [](LogicWorld& w) {
                     EXPECT_TRUE(CFNKCalenderMessanger::IsFree(*static_cast<ExchangerEdgeTest&>(w).M().Current()));
                 }},
        EdgeCase{"OfferFreePackageAsksOnceAndTakesItIn", nullptr,
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // Here the question comes before kFileTakenIn, the reverse of LoadPackageFile
                     // with true.
                     t.M().OfferFreePackage(t.Package("offered.fnk", Pkg("00000000")), true);
                 },
                 Codes{kAskShowFreePackage, kFileTakenIn, kShowCharacter, kShowCalendar},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     EXPECT_TRUE(std::filesystem::exists(t.M().GetPaths().freePackage));
                     EXPECT_TRUE(CFNKCalenderMessanger::IsFree(*t.M().Current()));
                 }},
        EdgeCase{"OfferFreePackageWhileACharacterIsOnShowOnlySaysSo",
                 [](LogicWorld& w, Script&) {
                     // A dated character on show makes OfferFreePackage send only
                     // kFreePackageWaiting and leave nothing current.
                     static_cast<ExchangerEdgeTest&>(w).M().Display().SetState(CFNKCalendarDisplay::kDatedShown);
                 },
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OfferFreePackage(t.Package("offered.fnk", Pkg("00000000")), true);
                 },
                 Codes{kFreePackageWaiting},
                 [](LogicWorld& w) {
                     EXPECT_EQ(static_cast<ExchangerEdgeTest&>(w).M().Current(), nullptr);
                 }},
        EdgeCase{"StoreCharacterKeepsTheDayAndOpensItsMonth",
                 [](LogicWorld& w, Script&) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OpenCharacterFile(t.Package("day.fnk", Pkg("20020510")));
                     // The display is moved to August 2002 so the check shows that storing
                     // switches it to the stored day's month, 20020500.
                     t.M().Display().SetYearMonth(2002, 8);
                 },
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().StoreCharacter(); },
                 Codes{kCharacterStored, kAvailableMonths, kSelectMonth, kClearMonth, kSetDay, kShowCollectionWindow},
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     EXPECT_TRUE(CFNKCollection::Instance().HasDate(20020510));
                     EXPECT_EQ(t.M().Display().MonthKey(), 20020500);
                 }},
        EdgeCase{"ShowMonthSetsTheApplicationsMonth", nullptr,
                 [](LogicWorld& w) { static_cast<ExchangerEdgeTest&>(w).M().ShowMonth(22); },
                 Codes{},
                 [](LogicWorld& w) {
                     EXPECT_EQ(static_cast<ExchangerEdgeTest&>(w).M().Display().MonthKey(), 20030200);
                 }},
        EdgeCase{"ConfirmingWithoutAKeptDayAsksOnlyAboutClosing",
                 [](LogicWorld& w, Script& s) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     t.M().OpenCharacterFile(t.Package("day.fnk", Pkg("20020415")));
                     s.closeUnsaved = false;
                 },
                 [](LogicWorld& w) {
                     auto& t = static_cast<ExchangerEdgeTest&>(w);
                     // With no kept day for 20020415 there is nothing to overwrite, so
                     // ConfirmOverwrite returns true without asking.
                     EXPECT_TRUE(t.M().ConfirmOverwrite());
                     // ConfirmCloseUnsaved asks once and returns the scripted refusal.
                     EXPECT_FALSE(t.M().ConfirmCloseUnsaved());
                 },
                 Codes{kAskCloseUnsaved}, nullptr}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST_F(LogicWorld, OperationsWithoutTheirObjectsRaise)
{
    // With no current character, ShowMessage and WriteTradeFile throw null_exception.
    EXPECT_THROW(Messanger().ShowMessage(), null_exception);
    EXPECT_THROW(Messanger().WriteTradeFile(), null_exception);
    EXPECT_THROW(Messanger().SelectItem(nullptr), null_exception);
    // No day 16 was kept. Only some std::exception is required here.
    EXPECT_THROW(Messanger().ShowDay(2002, 4, 16), std::exception);
    try {
        // An empty path fails as a package-load error, not as a read error.
        Messanger().LoadPackageFile("", false);
        ADD_FAILURE() << "an empty path was accepted";
    } catch (const generic_exception& e) {
        EXPECT_EQ(e.GetCode(), fnk::kErrPackageLoad);
    }
    // A file that does not exist raises a runtime_error.
    EXPECT_THROW(Messanger().LoadPackageFile(Root() + "/missing.fnk", false), std::runtime_error);
    // A day's package handed over as a Free one is not silently dropped.
    const std::string day = WritePackage("day.fnk", Pkg("20020415"));
    EXPECT_THROW(Messanger().LoadPackageFile(day, true), std::runtime_error);
    EXPECT_TRUE(std::filesystem::exists(day));
    // The day file is left in place and no free package copy is made.
    EXPECT_FALSE(std::filesystem::exists(Messanger().GetPaths().freePackage));
    CFNKCalenderMessanger::Destroy();
    // After Destroy, Get throws instead of returning an empty exchanger.
    EXPECT_THROW(CFNKCalenderMessanger::Get(), null_exception);
    // The diary controller outlived the exchanger it shows days with.
    EXPECT_THROW(m_diary->ShowKeptDay(15), null_exception);
    EXPECT_THROW(m_diary->Show(), null_exception);
}

} // namespace
} // namespace logictest
