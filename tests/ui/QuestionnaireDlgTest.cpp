/*
 * Tests the questionnaire dialog against a settings store made fresh in a temporary directory for
 * each test. The fixture starts an offscreen QApplication once per process, creates the settings
 * file before each test and destroys the store after it, so answers written by one dialog can be
 * read back by a later dialog only within the same test. The tests cover the lists' contents and
 * layout, confirming with some answers missing, cancelling, stored indices outside a list, and
 * holding a setting lock obtained through a factory.
 */
#include "CFNKQuestionnaireDlg.h"
#include "QuestionnaireAnswers.h"

#include "data/CFNKSettings.h"

#include "TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace fnk::ui;

class QuestionnaireTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application is built only once; argc and argv are static because QApplication keeps
        // references to them after this call returns.
        if (!QApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_ui";
            static char* argv[] = {name, nullptr};
            // The platform must be set before the QApplication is constructed, since that is when
            // Qt picks it; offscreen lets dialogs show without a display.
            qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        // Each test gets its own settings file inside dir, so stored answers never carry over from
        // one test to the next.
        CFNKSettings::Create(dir.Path() / "fennock.ini");
    }
    void TearDown() override { CFNKSettings::Destroy(); }

    // Calls one of the settings' Read members through a member pointer and returns the value it
    // wrote into v, or -1 if it left v alone; for example Stored(&CFNKSettings::ReadSex) after
    // confirming index 1 gives 1.
    static int Stored(bool (CFNKSettings::*read)(int&) const)
    {
        int v = -1;
        (CFNKSettings::Get().*read)(v);
        return v;
    }

    TempDir dir;
};

TEST_F(QuestionnaireTest, ListsHoldEveryEntryInItsOrder)
{
    CFNKQuestionnaireDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("アンケート"));
    EXPECT_EQ(dialog.size(), QSize(436, 244));
    // Each row names a list, its item count including the prompt at index 0, and the text of one
    // item; the Sex list, say, has 3 items with the last at index 2.
    const struct {
        Question q;
        int count;
        int index;
        const char* text;
    } samples[] = {
        {Question::Sex, 3, 2, "女性"},          {Question::Age, 13, 12, "61歳以上"},
        {Question::Occupation, 10, 9, "その他"}, {Question::Environment, 6, 3, "自宅（ダイヤルアップ）"},
        {Question::Address, 49, 48, "その他"},   {Question::Magazine, 99, 98, "その他 テレビ情報誌"},
    };
    for (const auto& s : samples) {
        QComboBox* list = dialog.List(s.q);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), s.count);
        EXPECT_EQ(list->itemText(0), QStringLiteral("選択してください"));
        EXPECT_EQ(list->itemText(s.index), QString::fromUtf8(s.text));
        EXPECT_EQ(list->currentIndex(), 0);
    }
    EXPECT_EQ(dialog.List(Question::Magazine)->itemText(19), QStringLiteral("A-Girl ")) << "the trailing blank stays";
    EXPECT_EQ(dialog.List(Question::Address)->itemText(13), QStringLiteral("東京都"));
    EXPECT_EQ(dialog.ConfirmButton()->text(), QStringLiteral("設定"));
    EXPECT_EQ(dialog.ConfirmButton()->geometry(), QRect(336, 188, 89, 21));
    EXPECT_EQ(dialog.CancelButton()->geometry(), QRect(233, 188, 89, 21));
}

TEST_F(QuestionnaireTest, PartialConfirmWritesAnswersAndStaysOpenThenReselectionShowsThem)
{
    {
        CFNKQuestionnaireDlg dialog;
        dialog.show();
        dialog.List(Question::Sex)->setCurrentIndex(1);
        dialog.List(Question::Age)->setCurrentIndex(5);
        dialog.List(Question::Occupation)->setCurrentIndex(9);
        dialog.List(Question::Environment)->setCurrentIndex(4);
        dialog.List(Question::Address)->setCurrentIndex(48);
        // Confirming while the magazine list is still on its prompt stores the five chosen indices
        // and 0 for the magazine, yet keeps the dialog open with result 0.
        QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
        EXPECT_TRUE(dialog.isVisible()) << "the magazine is still unanswered";
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_EQ(Stored(&CFNKSettings::ReadSex), 1);
        EXPECT_EQ(Stored(&CFNKSettings::ReadAge), 5);
        EXPECT_EQ(Stored(&CFNKSettings::ReadOccupation), 9);
        EXPECT_EQ(Stored(&CFNKSettings::ReadEnvironment), 4);
        EXPECT_EQ(Stored(&CFNKSettings::ReadAddress), 48);
        EXPECT_EQ(Stored(&CFNKSettings::ReadMagazine), 0);
        dialog.List(Question::Magazine)->setCurrentIndex(98);
        QTest::mouseClick(dialog.ConfirmButton(), Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(Stored(&CFNKSettings::ReadMagazine), 98);
    }
    // A new dialog reads the stored indices back as the lists' current entries.
    CFNKQuestionnaireDlg again;
    EXPECT_EQ(again.List(Question::Sex)->currentIndex(), 1);
    EXPECT_EQ(again.List(Question::Address)->currentIndex(), 48);
    EXPECT_EQ(again.List(Question::Magazine)->currentIndex(), 98);
    // Cancel writes nothing, even after a new choice.
    again.show();
    again.List(Question::Sex)->setCurrentIndex(2);
    QTest::mouseClick(again.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(again.result(), QDialog::Rejected);
    EXPECT_EQ(Stored(&CFNKSettings::ReadSex), 1);
}

TEST_F(QuestionnaireTest, StoredIndexOutsideTheListShowsThePrompt)
{
    CFNKSettings::Get().WriteSex(7);
    CFNKSettings::Get().WriteMagazine(-3);
    // Indices 7 and -3 lie outside their lists, so the answers read for sex and magazine fall back
    // to 0, the prompt.
    const auto answers = ReadAnswers(CFNKSettings::Find());
    EXPECT_EQ(answers[0], 0);
    EXPECT_EQ(answers[5], 0);
    EXPECT_TRUE(ConfirmAnswers(nullptr, answers)) << "without settings the dialog closes";
}

TEST_F(QuestionnaireTest, HoldsTheSettingLockWhileOpen)
{
    int taken = 0, released = 0;
    // The factory counts each call and the handle's deleter counts each release, so the test sees
    // exactly when the dialog takes the lock and gives it back.
    SettingLockFactory lock = [&]() -> SettingLockHandle {
        ++taken;
        return SettingLockHandle(new int(1), [&](void* p) {
            ++released;
            delete static_cast<int*>(p);
        });
    };
    {
        CFNKQuestionnaireDlg dialog(lock);
        EXPECT_TRUE(dialog.HoldsSettingLock());
        EXPECT_EQ(taken, 1);
        EXPECT_EQ(released, 0);
    }
    EXPECT_EQ(released, 1);
    // A second dialog that did not get the lock releases nothing.
    CFNKQuestionnaireDlg other([] { return SettingLockHandle(); });
    EXPECT_FALSE(other.HoldsSettingLock());
}

} // namespace
