// Operations that wait (an exchange in a nested event loop, a question to
// the windows) while the loop runs anything: a window closed meanwhile no
// longer hears the outcome, and a tear-down meanwhile ends the operation
// without touching the objects that are gone (run under ASan to see).

#include "LogicFixture.h"

#include "data/CFNKClientIdCodec.h"
#include "data/RequestBodies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace logictest {
namespace {

using namespace fnk::msg;

class WaitSafetyTest : public LogicWorld {
public:
    Script& S() { return m_script; }
    CFNKCalenderMessanger& M() { return Messanger(); }
    std::string Package(const std::string& name, const PackageOptions& o) { return WritePackage(name, o); }
    void Keep(int date) { KeepDay(date); }

protected:
    /// The icon window closed by the user while the loop waits.
    void CloseIconWindow() { m_iconWindow.reset(); }
    /// The session ended while the loop waits: the program's tear-down.
    void EndSession()
    {
        m_world->Destroy();
        m_network = nullptr;
    }
};

TEST_F(WaitSafetyTest, AWindowClosedDuringTheRegistrationNoLongerHearsItsOutcome)
{
    Script other;
    IconWindow stays(other);
    m_world->AttachWindow(stays);
    m_network->registerAnswer = CFNKClientIdCodec::Encode("00A1B2C3D4");
    m_network->duringWait = [this] { CloseIconWindow(); };
    EXPECT_TRUE(CFNKController::Get().SendQuestionnaire());
    // The identity was stored; the window still open heard it, the closed
    // one did not.
    EXPECT_TRUE(CFNKController::IsRegistered(fnk::RequestBodies::EncodedClientId(CFNKClientIdFile::Get())));
    EXPECT_EQ(other.clientIds, std::vector<std::string>{"00A1B2C3D4"});
    EXPECT_TRUE(m_script.clientIds.empty());
}

TEST_F(WaitSafetyTest, TheSessionEndingDuringAnExchangeEndsItQuietly)
{
    struct Case {
        const char* name;
        std::function<void(LogicWorld&, FakeNetwork&)> prepare;
        std::function<bool()> run;
    };
    const std::vector<Case> cases = {
        {"registration",
         [](LogicWorld&, FakeNetwork& n) { n.registerAnswer = CFNKClientIdCodec::Encode("00A1B2C3D4"); },
         [] { return CFNKController::Get().SendQuestionnaire(); }},
        {"failed registration", [](LogicWorld&, FakeNetwork& n) { n.registerAnswer.reset(); },
         [] { return CFNKController::Get().SendQuestionnaire(); }},
        {"modification",
         [](LogicWorld&, FakeNetwork& n) {
             ASSERT_TRUE(CFNKClientIdFile::Get().Store("0123456789"));
             n.modifyResult = false;
         },
         [] { return CFNKController::Get().SendQuestionnaire(); }},
        {"completion",
         [](LogicWorld&, FakeNetwork& n) {
             ASSERT_TRUE(CFNKClientIdFile::Get().Store("0123456789"));
             n.completionAnswer = "OTC42";
         },
         [] { return CFNKController::Get().ReportCompletion({{2002, 4}}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        m_script = Script();
        SetUp();
        c.prepare(*this, *m_network);
        const std::string clientFile = m_paths.clientFile;
        const bool hadIdentity = std::filesystem::exists(clientFile);
        m_network->duringWait = [this] { EndSession(); };
        EXPECT_FALSE(c.run());
        EXPECT_TRUE(m_world->IsDestroyed());
        // Nothing reached the windows after the tear-down and nothing was
        // stored.
        EXPECT_EQ(m_script.Count(kClientIdReceived) + m_script.Count(kRegistrationFailed) +
                      m_script.Count(kCompletionFailed),
                  0u);
        EXPECT_EQ(std::filesystem::exists(clientFile), hadIdentity);
    }
}

TEST_F(WaitSafetyTest, TheSessionEndingDuringAQuestionEndsTheSave)
{
    struct Case {
        const char* name;
        int question;
        std::function<void(WaitSafetyTest&)> run;
    };
    const std::vector<Case> cases = {
        {"save date of a Free character", kAskSaveDate,
         [](WaitSafetyTest& t) {
             t.M().OpenCharacterFile(t.Package("free.fnk", Pkg("00000000").Type(1)));
             t.S().saveDates = {"20020420"};
             t.M().SaveToDiary();
         }},
        {"overwrite a kept day", kAskOverwrite,
         [](WaitSafetyTest& t) {
             t.Keep(20020415);
             t.M().OpenCharacterFile(t.Package("other.fnk", Pkg("20020415").Clothing({2001})));
             t.M().SaveToDiary();
         }},
        {"close without keeping", kAskCloseUnsaved,
         [](WaitSafetyTest& t) {
             t.M().OpenCharacterFile(t.Package("day.fnk", Pkg("20020416")));
             EXPECT_FALSE(t.M().Close());
         }},
        {"show a Free package now", kAskShowFreePackage,
         [](WaitSafetyTest& t) {
             t.M().LoadPackageFile(t.Package("offer.fnk", Pkg("00000000").Type(1)), true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        m_script = Script();
        SetUp();
        int asked = 0;
        m_script.duringQuestion = [this, &asked](int code) {
            asked = code;
            EndSession();
        };
        const size_t before = m_script.codes.size();
        c.run(*this);
        EXPECT_EQ(asked, c.question);
        EXPECT_TRUE(m_world->IsDestroyed());
        // The question was the last message: nothing was kept or shown.
        ASSERT_GT(m_script.codes.size(), before);
        EXPECT_EQ(m_script.codes.back(), c.question);
    }
}

TEST_F(WaitSafetyTest, AWindowClosedDuringAQuestionMissesOnlyWhatFollows)
{
    KeepDay(20020415);
    Messanger().OpenCharacterFile(WritePackage("other.fnk", Pkg("20020415").Clothing({2001})));
    const CFNKObserver* closed = m_collectionWindow.get();
    m_script.duringQuestion = [this](int) { m_collectionWindow.reset(); };
    m_script.overwrite = true;
    Messanger().SaveToDiary();
    // The save went on: the new character is kept and the calendar heard it.
    EXPECT_EQ(m_script.Count(kCharacterStored), 1u);
    CFNKCharacter* kept = Collection().GetDayYMD(2002, 4, 15);
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(*kept == *Messanger().Current());
    for (CFNKSubject* subject : m_world->Subjects())
        EXPECT_FALSE(subject->IsAttached(closed));
}

} // namespace
} // namespace logictest
