#pragma once
// A whole logic world on a temporary data root, made by the program's own
// start-up (CreateProcessObjects): collection, edition, settings, client
// identity, program clock, the exchanger and the controllers, with a fake
// network and web-page opener and scripted observers standing in for the
// windows.

#include "TempDir.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "collection/CFNKImageService.h"
#include "collection/CFNKItemCache.h"
#include "collection/CollectionEnvironment.h"
#include "collection/PackageWriter.h"
#include "data/CFNKClientIdFile.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalendarObserver.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKCollectionObserver.h"
#include "logic/CFNKController.h"
#include "logic/CFNKControllerObserver.h"
#include "logic/CFNKDiaryController.h"
#include "logic/CFNKTodayController.h"
#include "logic/MessageCodes.h"
#include "logic/NetworkInterface.h"
#include "logic/PlainEventLoop.h"
#include "logic/ProcessStartup.h"
#include "logic/ProgramClock.h"
#include "logic/WebPageOpener.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <utility>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace logictest {

/// An image service that writes small fixed pictures and counts calls.
class FakeImageService : public CFNKImageService {
public:
    void ConvertThumbnail(std::istream&, std::ostream& out) override
    {
        ++thumbnails;
        out << "BMthumb";
    }
    void RenderDayPicture(CFNKOutfit&, std::ostream& out) override
    {
        ++dayPictures;
        out << "BMdayA";
    }
    void RenderDayAnimation(CFNKOutfit&, std::ostream& out) override
    {
        ++dayAnimations;
        out << "BMdayB";
    }
    int thumbnails = 0;
    int dayPictures = 0;
    int dayAnimations = 0;
};

/// A network layer that records bodies and answers from its fields.
class FakeNetwork : public NetworkInterface {
public:
    std::optional<std::string> RegisterClient(const std::string& body) override
    {
        registerBodies.push_back(body);
        auto answer = registerAnswer;
        Wait();
        return answer;
    }
    bool ModifyClient(const std::string& body) override
    {
        modifyBodies.push_back(body);
        const bool result = modifyResult;
        Wait();
        return result;
    }
    std::optional<std::string> CompleteCalendars(const std::string& body) override
    {
        completionBodies.push_back(body);
        auto answer = completionAnswer;
        Wait();
        return answer;
    }
    bool StartDownload(const std::string& body, const std::filesystem::path& target,
                       DownloadHandlers handlers) override
    {
        downloadBodies.push_back(body);
        downloadTarget = target;
        pending = std::move(handlers);
        return true;
    }

    std::optional<std::string> registerAnswer;
    bool modifyResult = true;
    std::optional<std::string> completionAnswer;
    std::vector<std::string> registerBodies, modifyBodies, completionBodies, downloadBodies;
    std::filesystem::path downloadTarget;
    DownloadHandlers pending;
    /// What the user-interface thread's loop does while an exchange waits
    /// (a window closed, the session ended). Runs once and may destroy
    /// this object: the answer is taken before.
    std::function<void()> duringWait;

private:
    void Wait()
    {
        if (auto events = std::exchange(duringWait, nullptr))
            events();
    }
};

class FakeOpener : public WebPageOpener {
public:
    bool OpenWebPage(const std::string& address) override
    {
        opened.push_back(address);
        return true;
    }
    std::vector<std::string> opened;
};

/// The answers the scripted windows give and everything they heard.
struct Script {
    std::deque<std::string> saveDates;   ///< answers to 11001, in turn; none left: cancel
    bool overwrite = true;               ///< answer to 11101
    bool closeUnsaved = true;            ///< answer to 11102
    bool showFreeNow = true;             ///< answer to 10401
    bool emptyFreePath = false;          ///< 10311: empty the path
    std::vector<int> codes;              ///< every code heard, in order
    std::vector<std::string> texts;      ///< texts of 10006 and 12001
    std::vector<fnk::SavePeriod> periods;
    std::vector<fnk::DiaryDay> days;     ///< 10007 data
    std::vector<int> selectedMonths;     ///< 20101 data (collection side)
    std::vector<std::vector<int>> availableMonths;
    std::vector<std::vector<int32_t>> gridItems; ///< item IDs of each 10003
    std::vector<int> categories;         ///< 10004 data
    std::vector<std::string> clientIds;  ///< 10601 data
    std::vector<bool> shownWithCharacter;///< 10001: with a character or none
    std::vector<int> dressCounts;        ///< 10005 data
    /// What happens while the calendar window waits for the user's answer
    /// to a question (11001, 11101, 11102, 10401), given the code; runs once.
    std::function<void(int)> duringQuestion;

    void WaitForAnswer(int code)
    {
        if (auto events = std::exchange(duringQuestion, nullptr))
            events(code);
    }

    size_t Count(int code) const
    {
        size_t n = 0;
        for (int c : codes)
            n += c == code;
        return n;
    }
};

class CalendarWindow : public CFNKCalendarObserver {
public:
    explicit CalendarWindow(Script& s) : m_s(s) {}
    void Dispatch(int code, void* data) override
    {
        if (code == fnk::msg::kShowCharacter || code == fnk::msg::kShowRefused || code == fnk::msg::kAskSaveDate ||
            code == fnk::msg::kSaveDateOutside || code == fnk::msg::kAskOverwrite ||
            code == fnk::msg::kAskCloseUnsaved || code == fnk::msg::kAskShowFreePackage ||
            code == fnk::msg::kFreePackageWaiting || code == fnk::msg::kFileTakenIn ||
            code == fnk::msg::kShowMessageText || code == fnk::msg::kDressingChanged ||
            code == fnk::msg::kTradeFileWritten || code == fnk::msg::kCheckFilePath ||
            code == fnk::msg::kSaveFailed || code == fnk::msg::kCharacterStored ||
            code == fnk::msg::kHideCalendar || code == fnk::msg::kShowCalendar ||
            code == fnk::msg::kDressCounter)
            m_s.codes.push_back(code);
        if (code == fnk::msg::kDressCounter && data)
            m_s.dressCounts.push_back(*static_cast<const int*>(data));
        CFNKCalendarObserver::Dispatch(code, data);
    }
    void OnShowCharacter(CFNKCharacter* c) override { m_s.shownWithCharacter.push_back(c != nullptr); }
    void OnShowMessageText(const std::string& text) override { m_s.texts.push_back(text); }
    void OnAskSaveDate(std::string& date) override
    {
        m_s.WaitForAnswer(fnk::msg::kAskSaveDate);
        if (!m_s.saveDates.empty()) {
            date = m_s.saveDates.front();
            m_s.saveDates.pop_front();
        }
    }
    void OnSaveDateOutside(const fnk::SavePeriod& p) override { m_s.periods.push_back(p); }
    void OnAskOverwrite(bool& b) override
    {
        m_s.WaitForAnswer(fnk::msg::kAskOverwrite);
        b = m_s.overwrite;
    }
    void OnAskCloseUnsaved(bool& b) override
    {
        m_s.WaitForAnswer(fnk::msg::kAskCloseUnsaved);
        b = m_s.closeUnsaved;
    }
    void OnAskShowFreePackage(bool& b) override
    {
        m_s.WaitForAnswer(fnk::msg::kAskShowFreePackage);
        b = m_s.showFreeNow;
    }
    void OnCheckFilePath(std::string& path) override
    {
        if (m_s.emptyFreePath)
            path.clear();
    }
    void OnFileTakenIn(const std::string& path) override { m_s.texts.push_back(path); }

private:
    Script& m_s;
};

class CollectionWindow : public CFNKCollectionObserver {
public:
    explicit CollectionWindow(Script& s) : m_s(s) {}
    void Dispatch(int code, void* data) override
    {
        if (code == fnk::msg::kMonthRefresh || code == fnk::msg::kFillItems || code == fnk::msg::kSelectCategory ||
            code == fnk::msg::kSetDay || code == fnk::msg::kClearMonth || code == fnk::msg::kAvailableMonths ||
            code == fnk::msg::kSelectMonth || code == fnk::msg::kMonthCompleted ||
            code == fnk::msg::kHideCollectionWindow || code == fnk::msg::kShowCollectionWindow)
            m_s.codes.push_back(code);
        CFNKCollectionObserver::Dispatch(code, data);
    }
    void OnFillItems(const std::vector<CFNKItem*>& items) override;
    void OnSelectCategory(int c) override { m_s.categories.push_back(c); }
    void OnSetDay(const fnk::DiaryDay& d) override { m_s.days.push_back(d); }
    void OnAvailableMonths(const std::vector<int>& m) override { m_s.availableMonths.push_back(m); }
    void OnSelectMonth(int n) override { m_s.selectedMonths.push_back(n); }

private:
    Script& m_s;
};

class IconWindow : public CFNKControllerObserver {
public:
    explicit IconWindow(Script& s) : m_s(s) {}
    void Dispatch(int code, void* data) override
    {
        if (code == fnk::msg::kClientIdReceived || code == fnk::msg::kClientIdRefused ||
            code == fnk::msg::kDownloadFailed || code == fnk::msg::kRegistrationFailed ||
            code == fnk::msg::kCompletionFailed)
            m_s.codes.push_back(code);
        CFNKControllerObserver::Dispatch(code, data);
    }
    void OnNewClientId(const std::string& id) override { m_s.clientIds.push_back(id); }

private:
    Script& m_s;
};

/// Item IDs of the test packages.
constexpr int32_t kBodyId = 1000;
constexpr int32_t kGlassesId = 2001;
constexpr int32_t kHairId = 2002;

/// A package file built with the collection's writer.
struct PackageOptions {
    std::string id = "20020415";
    int32_t storedType = 0;
    std::string message;                 ///< header text shown as a message when not empty
    std::vector<int32_t> clothing;       ///< clothing item IDs (category 0, distinct slots)
    bool withBody = true;
    int32_t clothingCategory = 0;

    PackageOptions& Type(int32_t t) { storedType = t; return *this; }
    PackageOptions& Message(std::string m) { message = std::move(m); return *this; }
    PackageOptions& Clothing(std::vector<int32_t> ids) { clothing = std::move(ids); return *this; }
    PackageOptions& NoBody() { withBody = false; return *this; }
};
/// Options for a package with the ID.
inline PackageOptions Pkg(std::string id)
{
    PackageOptions options;
    options.id = std::move(id);
    return options;
}
std::vector<uint8_t> MakePackage(const PackageOptions& options);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

class LogicWorld : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Writes a package under the temporary root and returns its path.
    std::string WritePackage(const std::string& name, const PackageOptions& options);
    /// Sets the real date the program clock maps.
    void SetRealDate(int year, int month, int day) { m_realDate = {year, month, day}; }
    /// Writes a valid identity into client.ini.
    void StoreIdentity(const std::string& stored = "0123456789");
    /// The data root (every per-user file lies under it).
    std::string Root() const { return m_paths.roots.dataRoot; }
    CFNKCalenderMessanger& Messanger() { return CFNKCalenderMessanger::Get(); }
    CFNKCollection& Collection() { return CFNKCollection::Instance(); }
    /// Keeps a plain character for a day straight through the collection.
    void KeepDay(int date, const std::string& message = {});

    TempDir m_root;
    fnk::DataPaths m_paths;
    fnk::PlainEventLoop m_loop; ///< the user-interface thread's loop: the test's thread
    Script m_script;
    std::unique_ptr<ProcessObjects> m_world;
    FakeImageService* m_images = nullptr;
    FakeNetwork* m_network = nullptr;
    FakeOpener* m_opener = nullptr;
    ProgramDate m_realDate{2026, 4, 15};
    bool m_realDateMode = false;
    bool m_primary = false;
    CFNKDiaryController* m_diary = nullptr;
    CFNKClosetController* m_closet = nullptr;
    CFNKTodayController* m_today = nullptr;
    std::unique_ptr<CalendarWindow> m_calendarWindow;
    std::unique_ptr<CollectionWindow> m_collectionWindow;
    std::unique_ptr<IconWindow> m_iconWindow;
};

} // namespace logictest
