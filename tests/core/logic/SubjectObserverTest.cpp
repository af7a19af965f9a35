// The message bus: attach order, no duplicates, the handled stop, observers
// and subjects forgetting each other, and the routing of every code of the
// three observer interfaces to its handler.

#include "logic/CFNKCalendarObserver.h"
#include "logic/CFNKCollectionObserver.h"
#include "logic/CFNKControllerObserver.h"
#include "logic/CFNKSubject.h"
#include "logic/MessageCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Observer that logs name:code for each message it receives. When built with handles set, it marks
// the message handled so the subject stops the round there.
class Recorder : public CFNKObserver {
public:
    Recorder(std::vector<std::string>& log, std::string name, bool handles)
        : m_log(log), m_name(std::move(name)), m_handles(handles) {}
    void Dispatch(int code, void*) override
    {
        // The handled flag lives on the observer, and the subject reads it after Dispatch.
        // Clearing it first keeps an earlier message's value from deciding this round.
        SetHandled(false);
        m_log.push_back(m_name + ":" + std::to_string(code));
        if (m_handles)
            SetHandled(true);
    }

private:
    // Held by reference, so the log must outlive every Recorder writing to it.
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_handles;
};

TEST(SubjectTest, NotifiesInAttachOrderAndStopsAtTheFirstThatHandled)
{
    std::vector<std::string> log;
    Recorder a(log, "a", false), b(log, "b", true), c(log, "c", false);
    CFNKSubject subject;
    subject.AddObserver(&a);
    subject.AddObserver(&b);
    subject.AddObserver(&c);
    // a does not handle and b does, so c never hears code 7.
    subject.Notify(7);
    EXPECT_EQ(log, (std::vector<std::string>{"a:7", "b:7"}));
}

TEST(SubjectTest, AttachingTwiceKeepsOneEntryAndTheFirstPlace)
{
    std::vector<std::string> log;
    Recorder a(log, "a", false), b(log, "b", false);
    CFNKSubject subject;
    subject.AddObserver(&a);
    subject.AddObserver(&b);
    // Adding a again is ignored: a keeps its first place, and the subject appears once in a's list
    // of subjects.
    subject.AddObserver(&a);
    subject.Notify(1);
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1"}));
    EXPECT_EQ(a.Subjects(), std::vector<CFNKSubject*>{&subject});
}

TEST(SubjectTest, RemovingUnlinksBothSidesAndIgnoresStrangers)
{
    std::vector<std::string> log;
    Recorder a(log, "a", false), stranger(log, "s", false);
    CFNKSubject first, second;
    first.AddObserver(&a);
    second.AddObserver(&a);
    // Removing an observer that was never attached changes nothing.
    first.RemoveObserver(&stranger);
    // Removal clears the link on both sides: first loses a, and a keeps only second.
    first.RemoveObserver(&a);
    EXPECT_TRUE(first.Observers().empty());
    EXPECT_EQ(a.Subjects(), std::vector<CFNKSubject*>{&second});
    first.Notify(3);
    second.Notify(4);
    EXPECT_EQ(log, std::vector<std::string>{"a:4"});
}

TEST(SubjectTest, ADestroyedObserverLeavesEverySubject)
{
    std::vector<std::string> log;
    CFNKSubject first, second;
    Recorder stays(log, "stays", false);
    {
        // gone's destructor at the end of this block detaches it from both subjects. first is left
        // empty, and second delivers only to stays.
        Recorder gone(log, "gone", false);
        first.AddObserver(&gone);
        second.AddObserver(&gone);
        second.AddObserver(&stays);
    }
    EXPECT_TRUE(first.Observers().empty());
    second.Notify(5);
    EXPECT_EQ(log, std::vector<std::string>{"stays:5"});
}

TEST(SubjectTest, ADestroyedSubjectIsForgottenByItsObservers)
{
    std::vector<std::string> log;
    Recorder a(log, "a", false);
    CFNKSubject kept;
    kept.AddObserver(&a);
    {
        // The subject's destructor at the end of this block drops it from a's list of subjects,
        // leaving only kept.
        CFNKSubject gone;
        gone.AddObserver(&a);
        EXPECT_EQ(a.Subjects().size(), 2u);
    }
    EXPECT_EQ(a.Subjects(), std::vector<CFNKSubject*>{&kept});
}

TEST(SubjectTest, AnObserverMayDetachItselfDuringTheRound)
{
    std::vector<std::string> log;
    CFNKSubject subject;
    struct Leaver : CFNKObserver {
        CFNKSubject* subject = nullptr;
        std::vector<std::string>* log = nullptr;
        void Dispatch(int code, void*) override
        {
            SetHandled(false);
            log->push_back("leaver:" + std::to_string(code));
            // The leaver removes itself while the round is running. after still hears code 1, and
            // by code 2 the leaver is no longer attached.
            subject->RemoveObserver(this);
        }
    } leaver;
    leaver.subject = &subject;
    leaver.log = &log;
    Recorder after(log, "after", false);
    subject.AddObserver(&leaver);
    subject.AddObserver(&after);
    subject.Notify(1);
    subject.Notify(2);
    EXPECT_EQ(log, (std::vector<std::string>{"leaver:1", "after:1", "after:2"}));
}

TEST(SubjectTest, ObserversDestroyedDuringTheRoundAreNotCalled)
{
    // A window that closes another one, or itself, while a message is
    // delivered: the round must not touch the destroyed observers.
    std::vector<std::string> log;
    CFNKSubject subject;
    auto later = std::make_unique<Recorder>(log, "later", false);
    struct SelfDeleting : CFNKObserver {
        std::vector<std::string>* log = nullptr;
        void Dispatch(int code, void*) override
        {
            SetHandled(true);
            log->push_back("self:" + std::to_string(code));
            // The observer frees itself inside Dispatch, so the round must not read its flag or
            // call it again afterwards.
            delete this;
        }
    };
    struct Closer : CFNKObserver {
        std::unique_ptr<Recorder>* victim = nullptr;
        std::vector<std::string>* log = nullptr;
        void Dispatch(int code, void*) override
        {
            SetHandled(false);
            log->push_back("closer:" + std::to_string(code));
            // This destroys the observer attached right after the closer before the round reaches
            // it, so later never logs anything.
            victim->reset();
        }
    } closer;
    closer.victim = &later;
    closer.log = &log;
    auto* self = new SelfDeleting;
    self->log = &log;
    Recorder last(log, "last", false);
    subject.AddObserver(&closer);
    subject.AddObserver(later.get());
    subject.AddObserver(self);
    subject.AddObserver(&last);
    subject.Notify(1);
    subject.Notify(2);
    // The self-deleting observer reported handled, but its flag died with
    // it: the round goes on to the last observer.
    EXPECT_EQ(log, (std::vector<std::string>{"closer:1", "self:1", "last:1", "closer:2", "last:2"}));
    // Both freed observers left the subject's list. Only closer and last remain, in attach order.
    EXPECT_EQ(subject.Observers(), (std::vector<CFNKObserver*>{&closer, &last}));
}

TEST(SubjectTest, ASubjectDestroyedByAHandlerEndsTheRound)
{
    // A handler that waits in a nested event loop, during which the session
    // ends and the logic object is torn down.
    std::vector<std::string> log;
    auto subject = std::make_unique<CFNKSubject>();
    struct TearsDown : CFNKObserver {
        std::unique_ptr<CFNKSubject>* subject = nullptr;
        std::vector<std::string>* log = nullptr;
        void Dispatch(int code, void*) override
        {
            SetHandled(false);
            log->push_back("tears-down:" + std::to_string(code));
            // This destroys the subject from inside its own Notify. The round must stop without
            // touching the freed subject, so after never hears code 1.
            subject->reset();
        }
    } tearsDown;
    tearsDown.subject = &subject;
    tearsDown.log = &log;
    Recorder after(log, "after", false);
    subject->AddObserver(&tearsDown);
    subject->AddObserver(&after);
    subject->Notify(1);
    EXPECT_EQ(subject, nullptr);
    EXPECT_EQ(log, std::vector<std::string>{"tears-down:1"});
    // The subject's destructor cleared the back-links of both observers, including the one the
    // round never reached.
    EXPECT_TRUE(after.Subjects().empty());
    EXPECT_TRUE(tearsDown.Subjects().empty());
}

// Every handler records its own name; the tables below say which code must
// reach which handler, and a code of another interface must reach none.
class NamedCalendar : public CFNKCalendarObserver {
public:
    std::vector<std::string> heard;
    void OnShowWindow() override { heard.push_back("show"); }
    void OnHideWindow() override { heard.push_back("hide"); }
    // A null character still reaches this handler and is logged as no-character.
    void OnShowCharacter(CFNKCharacter* c) override { heard.push_back(c ? "character" : "no-character"); }
    void OnSelectMonth(int n) override { heard.push_back("month" + std::to_string(n)); }
    void OnShowMessageText(const std::string& t) override { heard.push_back("text:" + t); }
    void OnTradeFileWriting() override { heard.push_back("trade-writing"); }
    void OnTradeFileWritten() override { heard.push_back("trade-written"); }
    void OnCheckFilePath(std::string& p) override { heard.push_back("check:" + p); }
    void OnAskSaveDate(std::string&) override { heard.push_back("ask-date"); }
    void OnSaveDateOutside(const fnk::SavePeriod& p) override
    {
        heard.push_back("outside" + std::to_string(p.first) + "-" + std::to_string(p.last));
    }
    void OnAskOverwrite(bool&) override { heard.push_back("ask-overwrite"); }
    void OnAskCloseUnsaved(bool&) override { heard.push_back("ask-close"); }
    void OnAskShowFreePackage(bool&) override { heard.push_back("ask-free"); }
    void OnFreePackageWaiting() override { heard.push_back("free-waiting"); }
    void OnSaveFailed() override { heard.push_back("save-failed"); }
    void OnShowRefused() override { heard.push_back("refused"); }
    void OnFreeLoadFailed() override { heard.push_back("free-load-failed"); }
    void OnDiarySaveFailed() override { heard.push_back("diary-save-failed"); }
    void OnFileTakenIn(const std::string& p) override { heard.push_back("taken:" + p); }
    void OnDressingChanged(CFNKCharacter*) override { heard.push_back("dressing"); }
};

struct Route {
    int code;
    std::string handler; ///< empty: no handler may run
};

TEST(ObserverInterfaceTest, CalendarCodesReachTheirHandlers)
{
    using namespace fnk::msg;
    std::string text = "T";
    fnk::SavePeriod period{20020401, 20030331};
    bool flag = false;
    int month = 12;
    // Each row pairs a code and the log entry it must produce with the pointer passed as data. The
    // pointed-to type is what the handler takes: int for the month, string for text and paths,
    // SavePeriod for the period, and bool for the yes-or-no questions.
    const std::vector<std::pair<Route, void*>> table = {
        {{kShowCalendar, "show"}, nullptr},
        {{kHideCalendar, "hide"}, nullptr},
        {{kShowCharacter, "no-character"}, nullptr},
        {{kSelectMonth, "month12"}, &month},
        {{kShowMessageText, "text:T"}, &text},
        {{kTradeFileWriting, "trade-writing"}, nullptr},
        {{kTradeFileWritten, "trade-written"}, nullptr},
        {{kCheckFilePath, "check:T"}, &text},
        {{kAskSaveDate, "ask-date"}, &text},
        {{kSaveDateOutside, "outside20020401-20030331"}, &period},
        {{kAskOverwrite, "ask-overwrite"}, &flag},
        {{kAskCloseUnsaved, "ask-close"}, &flag},
        {{kAskShowFreePackage, "ask-free"}, &flag},
        {{kFreePackageWaiting, "free-waiting"}, nullptr},
        {{kSaveFailed, "save-failed"}, nullptr},
        {{kShowRefused, "refused"}, nullptr},
        {{kFreeLoadFailed, "free-load-failed"}, nullptr},
        {{kDiarySaveFailed, "diary-save-failed"}, nullptr},
        {{kFileTakenIn, "taken:T"}, &text},
        // Codes of other interfaces, and data-carrying codes without data.
        {{kClientIdReceived, ""}, &text},
        {{kMonthCompleted, ""}, nullptr},
        {{kCharacterStored, ""}, nullptr},
        {{kShowMessageText, ""}, nullptr},
        {{kAskOverwrite, ""}, nullptr},
        {{kDressingChanged, ""}, nullptr},
    };
    for (const auto& [route, data] : table) {
        // A new observer per row, so heard holds only what this one code produced.
        NamedCalendar observer;
        observer.Dispatch(route.code, data);
        const std::vector<std::string> expected =
            route.handler.empty() ? std::vector<std::string>{} : std::vector<std::string>{route.handler};
        EXPECT_EQ(observer.heard, expected) << "code " << route.code;
        // None of these handlers sets the handled flag, so Dispatch leaves it false for routed and
        // unrouted codes alike.
        EXPECT_FALSE(observer.GetHandled()) << "code " << route.code;
    }
}

class NamedController : public CFNKControllerObserver {
public:
    std::vector<std::string> heard;
    void OnExchangeStarted() override { heard.push_back("started"); }
    void OnExchangeEnded() override { heard.push_back("ended"); }
    void OnUnreachedSlot() override { heard.push_back("unreached"); }
    void OnCalendarRefresh() override { heard.push_back("refresh"); }
    void OnNewClientId(const std::string& id) override { heard.push_back("id:" + id); }
    void OnDailyDownloadFailed() override { heard.push_back("download-failed"); }
    void OnRegistrationFailed() override { heard.push_back("registration-failed"); }
    void OnCompletionFailed() override { heard.push_back("completion-failed"); }
    void OnClientIdRefused() override { heard.push_back("refused"); }
};

TEST(ObserverInterfaceTest, ControllerCodesReachTheirHandlers)
{
    using namespace fnk::msg;
    std::string id = "0123456789";
    // kClientIdReceived reaches OnNewClientId only with a string. Without data it reaches nothing
    // here, and in the calendar table above it reaches nothing even with a string.
    const std::vector<std::pair<Route, void*>> table = {
        {{kExchangeStarted, "started"}, nullptr},       {{kExchangeEnded, "ended"}, nullptr},
        {{kCalendarRefresh, "refresh"}, nullptr},       {{kClientIdReceived, "id:0123456789"}, &id},
        {{kDownloadFailed, "download-failed"}, nullptr}, {{kRegistrationFailed, "registration-failed"}, nullptr},
        {{kCompletionFailed, "completion-failed"}, nullptr}, {{kClientIdRefused, "refused"}, nullptr},
        {{kClientIdReceived, ""}, nullptr},             {{kShowCharacter, ""}, nullptr},
        {{kMonthCompleted, ""}, nullptr},
    };
    for (const auto& [route, data] : table) {
        NamedController observer;
        observer.Dispatch(route.code, data);
        const std::vector<std::string> expected =
            route.handler.empty() ? std::vector<std::string>{} : std::vector<std::string>{route.handler};
        EXPECT_EQ(observer.heard, expected) << "code " << route.code;
    }
}

// Collection observer that logs each handler with a short form of its argument, such as a count or
// an index.
class NamedCollection : public CFNKCollectionObserver {
public:
    std::vector<std::string> heard;
    void OnMonthRefresh() override { heard.push_back("month-refresh"); }
    void OnFillItems(const std::vector<CFNKItem*>& items) override
    {
        heard.push_back("fill" + std::to_string(items.size()));
    }
    void OnSelectCategory(int c) override { heard.push_back("category" + std::to_string(c)); }
    void OnSetDay(const fnk::DiaryDay& d) override { heard.push_back("day" + std::to_string(d.cellIndex)); }
    void OnClearMonth() override { heard.push_back("clear"); }
    void OnAvailableMonths(const std::vector<int>& m) override { heard.push_back("months" + std::to_string(m.size())); }
    void OnSelectMonth(int n) override { heard.push_back("month" + std::to_string(n)); }
    void OnShowRefused() override { heard.push_back("refused"); }
    void OnMonthCompleted() override { heard.push_back("complete"); }
    void OnHideWindow() override { heard.push_back("hide"); }
    void OnShowWindow() override { heard.push_back("show"); }
};

TEST(ObserverInterfaceTest, CollectionCodesReachTheirHandlers)
{
    using namespace fnk::msg;
    // Three null item pointers: OnFillItems only counts them, giving fill3.
    std::vector<CFNKItem*> items(3, nullptr);
    int n = 4;
    // cellIndex is 16 here, and the handler logs it as day16.
    fnk::DiaryDay day{nullptr, 20020415, 16};
    std::vector<int> months = {12, 13};
    // kSelectMonth and kShowRefused are routed in the calendar table too, so one code can reach a
    // handler in more than one interface. kShowCharacter, routed for the calendar, reaches nothing
    // here.
    const std::vector<std::pair<Route, void*>> table = {
        {{kMonthRefresh, "month-refresh"}, nullptr}, {{kFillItems, "fill3"}, &items},
        {{kSelectCategory, "category4"}, &n},        {{kSetDay, "day16"}, &day},
        {{kClearMonth, "clear"}, nullptr},           {{kAvailableMonths, "months2"}, &months},
        {{kSelectMonth, "month4"}, &n},              {{kShowRefused, "refused"}, nullptr},
        {{kMonthCompleted, "complete"}, nullptr},    {{kHideCollectionWindow, "hide"}, nullptr},
        {{kShowCollectionWindow, "show"}, nullptr},  {{kShowCharacter, ""}, nullptr},
        {{kFillItems, ""}, nullptr},                 {{kSetDay, ""}, nullptr},
    };
    for (const auto& [route, data] : table) {
        NamedCollection observer;
        observer.Dispatch(route.code, data);
        const std::vector<std::string> expected =
            route.handler.empty() ? std::vector<std::string>{} : std::vector<std::string>{route.handler};
        EXPECT_EQ(observer.heard, expected) << "code " << route.code;
    }
}

} // namespace
