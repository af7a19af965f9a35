// The calendar window driven as a user does, over a real logic world: the
// view interface's messages and forms, the sheet on the failure movie, the
// temporary movies, the save-date questions, the trade export, the menu
// and opening the closet.

#include "WindowWorld.h"

#include "ButtonMovie.h"

#include "CFNKCalendarDlg.h"
#include "CFNKMovieControl.h"
#include "CFNKSoundPlayer.h"
#include "CImageButton.h"

#include "collection/CFNKCharacter.h"
#include "collection/CFNKCollection.h"
#include "data/CFNKEdition.h"
#include "data/CFNKSettings.h"
#include "logic/CFNKCalenderMessanger.h"
#include "logic/CFNKClosetController.h"
#include "logic/CFNKCollectionObserver.h"
#include "logic/CFNKDiaryController.h"
#include "logic/MessageCodes.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace windowtest;
using fnk::ui::CFNKCalendarDlg;
using fnk::ui::MessageForm;

namespace {

// Counts OnShowWindow calls, so a test can tell whether the closet was opened and how often.
class ClosetWatcher : public CFNKCollectionObserver {
public:
    void OnShowWindow() override { ++shown; }
    int shown = 0;
};

class CalendarWindowTest : public WindowWorld {
protected:
    void SetUp() override
    {
        // The base setup runs first because the window is built from m_paths.
        WindowWorld::SetUp();
        m_window = std::make_unique<CFNKCalendarDlg>(m_paths, nullptr);
        // As at start-up: the window observes every logic object.
        CFNKCalenderMessanger::Get().AddObserver(m_window.get());
        m_diary->AddObserver(m_window.get());
        m_closet->AddObserver(m_window.get());
        m_closet->AddObserver(&m_closetWatcher);
    }
    void TearDown() override
    {
        // The watcher is unregistered before the fixture that owns it is destroyed. The messenger
        // is a process-wide singleton reached through Get(), so the window is taken off it before
        // being reset.
        m_closet->RemoveObserver(&m_closetWatcher);
        CFNKCalenderMessanger::Get().RemoveObserver(m_window.get());
        m_window.reset();
        WindowWorld::TearDown();
    }

    /// Opens a package file as a received Fennock.
    void Open(const std::string& id, const std::vector<int32_t>& clothing = {kShirtId})
    {
        // The package goes through the messenger, which notifies the window as an observer. That
        // is how the window comes to show it.
        CFNKCalenderMessanger::Get().OpenCharacterFile(WritePackage(id, clothing, "hi"));
    }

    std::unique_ptr<CFNKCalendarDlg> m_window;
    ClosetWatcher m_closetWatcher;
};

// Finds the action whose data holds the menu id. Returns nullptr when no action carries it.
QAction* MenuEntry(QMenu* menu, int id)
{
    for (QAction* action : menu->actions())
        if (action->data().toInt() == id)
            return action;
    return nullptr;
}

} // namespace

TEST_F(CalendarWindowTest, ViewInterfaceMessagesAndForms)
{
    struct Case {
        const char* name;
        bool fennockShown;
        int answer;                      // the message box's answer
        std::function<bool(CFNKCalendarDlg&)> call; // returns the operation's result
        int expectedId;                  // 0: no message
        MessageForm form;
        bool expectedResult;
    };
    // Wraps a handler that reports through a bool&. The flag starts at the given value and the
    // handler's final value is returned. Several rows start with the opposite of their expected
    // result, such as "close unsaved, OK" starting true and expecting false, so they prove the
    // handler writes the flag.
    auto ask = [](void (CFNKCalendarDlg::*handler)(bool&), bool start) {
        return [handler, start](CFNKCalendarDlg& w) {
            bool flag = start;
            (w.*handler)(flag);
            return flag;
        };
    };
    // Wraps a handler that only shows a message, so its result is always true.
    auto tell = [](auto handler) {
        return [handler](CFNKCalendarDlg& w) {
            handler(w);
            return true;
        };
    };
    // Answer 1 stands for OK and 2 for cancel. For closing unsaved, the SecondQuestion form makes
    // cancel give true. Without a shown Fennock no message appears, yet "close unsaved" and "show
    // Free" still give true. A failed Free load is reported even then.
    const Case cases[] = {
        {"overwrite, OK", true, 1, ask(&CFNKCalendarDlg::OnAskOverwrite, true), fnk::ui::kMsgAskOverwrite,
         MessageForm::Question, true},
        {"overwrite, cancel", true, 2, ask(&CFNKCalendarDlg::OnAskOverwrite, true), fnk::ui::kMsgAskOverwrite,
         MessageForm::Question, false},
        {"overwrite, nothing shown", false, 2, ask(&CFNKCalendarDlg::OnAskOverwrite, false), 0,
         MessageForm::Question, false},
        {"close unsaved, CANCEL answers 2", true, 2, ask(&CFNKCalendarDlg::OnAskCloseUnsaved, false),
         fnk::ui::kMsgAskCloseUnsaved, MessageForm::SecondQuestion, true},
        {"close unsaved, OK", true, 1, ask(&CFNKCalendarDlg::OnAskCloseUnsaved, true),
         fnk::ui::kMsgAskCloseUnsaved, MessageForm::SecondQuestion, false},
        {"close unsaved, nothing shown", false, 1, ask(&CFNKCalendarDlg::OnAskCloseUnsaved, false), 0,
         MessageForm::SecondQuestion, true},
        {"show Free now, OK", true, 1, ask(&CFNKCalendarDlg::OnAskShowFreePackage, false),
         fnk::ui::kMsgAskShowFree, MessageForm::Question, true},
        {"show Free now, cancel", true, 2, ask(&CFNKCalendarDlg::OnAskShowFreePackage, false),
         fnk::ui::kMsgAskShowFree, MessageForm::Question, false},
        {"show Free now, nothing shown", false, 2, ask(&CFNKCalendarDlg::OnAskShowFreePackage, false), 0,
         MessageForm::Question, true},
        {"Free waiting", true, 1, tell([](CFNKCalendarDlg& w) { w.OnFreePackageWaiting(); }),
         fnk::ui::kMsgFreeWaiting, MessageForm::Information, true},
        {"save failed", true, 1, tell([](CFNKCalendarDlg& w) { w.OnSaveFailed(); }), fnk::ui::kMsgSaveFailed,
         MessageForm::Error, true},
        {"diary save failed", true, 1, tell([](CFNKCalendarDlg& w) { w.OnDiarySaveFailed(); }),
         fnk::ui::kMsgSaveFailed, MessageForm::Error, true},
        {"Free load failed", false, 1, tell([](CFNKCalendarDlg& w) { w.OnFreeLoadFailed(); }),
         fnk::ui::kMsgFreeLoadFailed, MessageForm::Error, true},
    };
    for (const Case& c : cases) {
        // Each case first sets whether a Fennock is shown, either a dated package or nullptr for
        // the failure movie, since that decides whether a message appears.
        if (c.fennockShown)
            Open("20021005");
        else
            m_window->OnShowCharacter(nullptr);
        ASSERT_EQ(m_window->FennockShown(), c.fennockShown) << c.name;
        // The answer queue is filled afresh per case, so a leftover answer never reaches the next
        // handler.
        m_prompter.shown.clear();
        m_prompter.answers = {c.answer};
        EXPECT_EQ(c.call(*m_window), c.expectedResult) << c.name;
        // expectedId 0 means the case must show no message at all.
        if (c.expectedId == 0) {
            EXPECT_TRUE(m_prompter.shown.empty()) << c.name;
        } else {
            ASSERT_EQ(m_prompter.shown.size(), 1u) << c.name;
            EXPECT_EQ(m_prompter.shown[0].id, c.expectedId) << c.name;
            EXPECT_EQ(m_prompter.shown[0].form, c.form) << c.name;
        }
    }

    // The allowed period follows its message as text.
    m_prompter.shown.clear();
    // The period's two ends appear in the appended text as Japanese dates.
    m_window->OnSaveDateOutside({20020401, 20030331});
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_EQ(m_prompter.shown[0].id, fnk::ui::kMsgSavePeriod);
    EXPECT_EQ(m_prompter.shown[0].form, MessageForm::Information);
    EXPECT_EQ(m_prompter.shown[0].appended, QStringLiteral("2002年4月1日から2003年3月31日までです。"));

    // A path with no file behind it is emptied; a taken-in file is deleted.
    const std::string kept = (Root() / "guide.html").string();
    std::string path = kept;
    // A path to an existing file is left as it is, while a path to nothing is cleared.
    m_window->OnCheckFilePath(path);
    EXPECT_EQ(path, kept);
    path = (Root() / "none.fnk").string();
    m_window->OnCheckFilePath(path);
    EXPECT_TRUE(path.empty());
    const std::string taken = WritePackage("20021006", {});
    // Taking in a package file deletes it from disk.
    m_window->OnFileTakenIn(taken);
    EXPECT_FALSE(std::filesystem::exists(taken));
}

TEST_F(CalendarWindowTest, FailureMovieLeavesMessageAndSaveInert)
{
    SetSounds(true);
    // nullptr selects the failure movie. Both the window and the messenger's display then report
    // that no Fennock is shown.
    m_window->OnShowCharacter(nullptr);
    EXPECT_FALSE(m_window->FennockShown());
    EXPECT_EQ(m_window->MoviePath(), QString::fromStdString(m_paths.failureMovie));
    EXPECT_FALSE(CFNKCalenderMessanger::Get().Display().FennockShown());
    // Today's label: 15 October 2002.
    EXPECT_EQ(m_window->LabelSource(), QRect(81 * 18, 13 * 14, 81, 13));
    m_window->show();
    // The played list is cleared so that only sounds from the clicks below would count.
    CFNKSoundPlayer::Instance().ClearPlayed();
    // Save and message are disabled on the failure movie. The clicks produce no sound, no text and
    // no diary entry.
    QTest::mouseClick(m_window->SaveButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->MessageButton(), Qt::LeftButton);
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().isEmpty());
    EXPECT_TRUE(m_prompter.texts.empty());
    EXPECT_TRUE(CFNKCollection::Instance().Diary().Index().empty());
    EXPECT_EQ(m_window->SaveButton()->CurrentState(), CImageButton::Disabled);
    EXPECT_EQ(m_window->MessageButton()->CurrentState(), CImageButton::Disabled);

    // A package whose movie cannot be drawn (no body) shows the failure movie too.
    CFNKCharacter bodiless;
    bodiless.SetID("20021005");
    m_window->OnShowCharacter(&bodiless);
    EXPECT_FALSE(m_window->FennockShown());
    EXPECT_EQ(m_window->MoviePath(), QString::fromStdString(m_paths.failureMovie));
}

TEST_F(CalendarWindowTest, EveryShowingWritesANewTemporaryMovie)
{
    SetSounds(true);
    Open("20021005");
    ASSERT_TRUE(m_window->FennockShown());
    const QString first = m_window->MoviePath();
    // Each showing writes a movie under the next number. The first is caltemp0000.swf.
    EXPECT_TRUE(first.endsWith("caltemp0000.swf")) << first.toStdString();
    EXPECT_TRUE(QFileInfo(first).isFile());
    EXPECT_GE(m_window->Movie()->CurrentFrame(), 0);
    EXPECT_TRUE(m_window->Movie()->Loop());
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(), QStringList{CFNKSoundPlayer::kPackageShown});

    Open("20021005");
    const QString second = m_window->MoviePath();
    EXPECT_TRUE(second.endsWith("caltemp0001.swf")) << second.toStdString();
    EXPECT_TRUE(QFileInfo(second).isFile());
    // Once the second movie is shown, the first one's file is deleted.
    EXPECT_FALSE(QFileInfo::exists(first)); // the movie no longer shown is removed
    EXPECT_TRUE(m_window->DateShown());
    EXPECT_EQ(m_window->Month(), 10);
    // The label is October's column (18) and row 4 for day 5.
    EXPECT_EQ(m_window->LabelSource(), QRect(81 * 18, 13 * 4, 81, 13));
    EXPECT_EQ(CFNKCalenderMessanger::Get().Display().State(), 3);

    // A Free Fennock: today's month with the Free label, no date.
    Open("00000000");
    EXPECT_TRUE(m_window->FennockShown());
    EXPECT_FALSE(m_window->DateShown());
    EXPECT_EQ(m_window->LabelSource(), QRect(81 * 18, 13 * 31, 81, 13));
    EXPECT_EQ(CFNKCalenderMessanger::Get().Display().State(), 1);
}

TEST_F(CalendarWindowTest, SaveAsksForADateUntilItIsValidOrCancelled)
{
    SetSounds(true);
    Open("00000000");
    m_window->show();
    using Selection = fnk::ui::SaveDateChoice::Selection;
    // 30 February 2003, then 15 October 2002.
    m_prompter.dates = {Selection{10, 29}, Selection{6, 14}};
    QTest::mouseClick(m_window->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(m_prompter.dateInitials.size(), 2u);
    EXPECT_TRUE(CFNKCollection::Instance().HasDate(20021015));
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().contains(CFNKSoundPlayer::kCalendarSave));

    // Cancel: nothing kept, asked once.
    Open("00000000");
    m_prompter.dateInitials.clear();
    // nullopt acts as cancel. The diary keeps only the one entry saved above.
    m_prompter.dates = {std::nullopt};
    QTest::mouseClick(m_window->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(m_prompter.dateInitials.size(), 1u);
    EXPECT_EQ(CFNKCollection::Instance().Diary().Index().size(), 1u);

    // The lists start on a remembered target date.
    m_prompter.dateInitials.clear();
    m_prompter.dates = {std::nullopt};
    // The remembered date 20030207 starts the lists on February 2003 (month index 10) and day 7
    // (day index 6). A cancelled prompt gives an empty result.
    EXPECT_TRUE(fnk::ui::AskSaveDateRepeatedly(m_prompter, nullptr, false, 20030207).isEmpty());
    ASSERT_EQ(m_prompter.dateInitials.size(), 1u);
    EXPECT_EQ(m_prompter.dateInitials[0], (Selection{10, 6}));
}

TEST_F(CalendarWindowTest, TradeExportWritesTheFolderAndTheFileReopens)
{
    Open("20021005");
    // The mail command writes guide.html and Fennock.trd into the trade folder and reports that
    // with one message.
    m_window->RunMenuCommand(CFNKCalendarDlg::kMenuSendByMail);
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_EQ(m_prompter.shown[0].id, fnk::ui::kMsgTradeWritten);
    const std::filesystem::path folder = m_paths.tradeFolder;
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "guide.html"));
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "Fennock.trd"));

    // The trade file shows the same Fennock when it is opened again.
    CFNKCalenderMessanger::Get().ClearCurrent();
    m_window->OnShowCharacter(nullptr);
    m_prompter.tradeFile = QString::fromStdString((folder / "Fennock.trd").string());
    m_window->ChooseTradeFile();
    ASSERT_NE(CFNKCalenderMessanger::Get().Current(), nullptr);
    EXPECT_EQ(CFNKCalenderMessanger::Get().Current()->GetID(), "20021005");
    EXPECT_TRUE(m_window->FennockShown());

    // A folder that cannot be made: 61211, nothing else.
    std::filesystem::remove_all(folder);
    std::ofstream(folder.string()) << "in the way";
    m_prompter.shown.clear();
    m_window->RunMenuCommand(CFNKCalendarDlg::kMenuSendByMail);
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_EQ(m_prompter.shown[0].id, fnk::ui::kMsgSaveFailed);
    EXPECT_EQ(m_prompter.shown[0].form, MessageForm::Error);

    // A stranger's file that is no trade file: 61215, the window stays.
    std::ofstream(Root() / "bad.trd") << "not a trade file";
    m_prompter.shown.clear();
    m_prompter.tradeFile = QString::fromStdString((Root() / "bad.trd").string());
    m_window->ChooseTradeFile();
    ASSERT_EQ(m_prompter.shown.size(), 1u);
    EXPECT_EQ(m_prompter.shown[0].id, fnk::ui::kMsgTradeOpenFailed);
}

TEST_F(CalendarWindowTest, MenuEntriesFollowWhatIsShown)
{
    // With nothing shown, mailing and the closet are disabled, and undo shows its "nothing to
    // undo" text.
    m_window->OnShowCharacter(nullptr);
    std::unique_ptr<QMenu> menu(m_window->BuildMenu());
    EXPECT_FALSE(MenuEntry(menu.get(), CFNKCalendarDlg::kMenuSendByMail)->isEnabled());
    EXPECT_FALSE(MenuEntry(menu.get(), CFNKCalendarDlg::kMenuCloset)->isEnabled());
    EXPECT_EQ(MenuEntry(menu.get(), CFNKCalendarDlg::kMenuUndo)->text(), QStringLiteral("着せ替えを取り消せません"));

    // A dated Fennock without clothing enables mail and the closet. Undo stays off because no
    // dressing has happened yet.
    Open("20021005", {});
    menu.reset(m_window->BuildMenu());
    EXPECT_TRUE(MenuEntry(menu.get(), CFNKCalendarDlg::kMenuSendByMail)->isEnabled());
    EXPECT_TRUE(MenuEntry(menu.get(), CFNKCalendarDlg::kMenuCloset)->isEnabled());
    EXPECT_FALSE(MenuEntry(menu.get(), CFNKCalendarDlg::kMenuUndo)->isEnabled());

    // Dressing from the closet shows at once and can be undone.
    CFNKCollection::Instance().SaveCharacter(*CFNKCalenderMessanger::ReadCharacter(WritePackage("20021007", {kGlassesId})));
    const int before = m_window->MovieCounter();
    m_closet->SelectCategory(7);
    m_closet->PutOn(1);
    // The dressing shows a new movie at once, which raises the movie counter by one.
    EXPECT_EQ(m_window->MovieCounter(), before + 1);
    menu.reset(m_window->BuildMenu());
    QAction* undo = MenuEntry(menu.get(), CFNKCalendarDlg::kMenuUndo);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->text(), QStringLiteral("着せ替えを取り消す"));
    // Undo takes the glasses off the current Fennock again.
    m_window->RunMenuCommand(CFNKCalendarDlg::kMenuUndo);
    EXPECT_FALSE(CFNKCalenderMessanger::Get().Current()->GetOutfit().Contains(kGlassesId));

    // A Free Fennock or a day outside the edition's period is not mailed.
    for (const char* id : {"00000000", "20040105"}) {
        Open(id);
        menu.reset(m_window->BuildMenu());
        EXPECT_FALSE(MenuEntry(menu.get(), CFNKCalendarDlg::kMenuSendByMail)->isEnabled()) << id;
    }
}

TEST_F(CalendarWindowTest, TheClosetOpensFromTheMenuAndFromTheFigure)
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // Nothing shown: neither way opens it.
    m_window->OnShowCharacter(nullptr);
    m_window->RunMenuCommand(CFNKCalendarDlg::kMenuCloset);
    // The point (94, 190) lies on the figure, yet with nothing shown the click does not open the
    // closet.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(94, 190));
    EXPECT_EQ(m_closetWatcher.shown, 0);

    Open("20021005");
    m_window->RunMenuCommand(CFNKCalendarDlg::kMenuCloset);
    EXPECT_EQ(m_closetWatcher.shown, 1);
    // The sheet's white corner is not the figure; the body in the middle is.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(5, 25));
    EXPECT_EQ(m_closetWatcher.shown, 1);
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(94, 190));
    EXPECT_EQ(m_closetWatcher.shown, 2);
}

TEST_F(CalendarWindowTest, TheMoviesOwnButtonsKeepTheirClicksAndDressTheFennock)
{
    // A movie whose button puts the glasses on ("fennock" with put-on 1 and item 3002).
    const std::filesystem::path movie = Root() / "button.swf";
    {
        // The arguments read as digits 1 to 5, "00001", and digits 7 to 12, "003002". That makes
        // the pair (3002, 1), as in the FennockCommandNumbers cases.
        const std::vector<uint8_t> bytes = buttonmovie::Write("x00001x003002");
        std::ofstream(movie, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The glasses are stored first, so the button's command has an item to put on.
    CFNKCollection::Instance().SaveCharacter(*CFNKCalenderMessanger::ReadCharacter(WritePackage("20021007", {kGlassesId})));
    Open("20021005", {});
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    CFNKMovieControl* control = m_window->Movie();
    ASSERT_TRUE(control->SetMovie(QString::fromStdString(movie.string())));
    // On the calendar the stage is drawn at half size: the button spans 10
    // to 59 of the control, the figure 50 to 135 across and 150 to 299 down.
    const QPoint onButton(14, 14), onFigure(93, 225), onWhite(150, 20);

    // Hovering over the button shows a pointing-hand cursor.
    QTest::mouseMove(control, onButton);
    EXPECT_EQ(control->cursor().shape(), Qt::PointingHandCursor);
    const int before = m_window->MovieCounter();
    // The press raises "pressed" and the release over the button raises "fennock", which dresses
    // the Fennock. The click does not reach the figure's closet handling.
    QTest::mouseClick(control, Qt::LeftButton, {}, onButton);
    EXPECT_TRUE(CFNKCalenderMessanger::Get().Current()->GetOutfit().Contains(kGlassesId));
    EXPECT_EQ(m_window->MovieCounter(), before + 1) << "the dressed Fennock is shown";
    EXPECT_EQ(m_closetWatcher.shown, 0) << "the button kept its click";
    EXPECT_TRUE(m_prompter.shown.empty());

    // Back to the button movie: the white sheet opens nothing, the figure
    // opens the closet, and the button still keeps its click.
    ASSERT_TRUE(control->SetMovie(QString::fromStdString(movie.string())));
    QTest::mouseClick(control, Qt::LeftButton, {}, onWhite);
    EXPECT_EQ(m_closetWatcher.shown, 0);
    QTest::mouseClick(control, Qt::LeftButton, {}, onFigure);
    EXPECT_EQ(m_closetWatcher.shown, 1);
    ASSERT_TRUE(control->SetMovie(QString::fromStdString(movie.string())));
    QTest::mouseClick(control, Qt::LeftButton, {}, onButton);
    EXPECT_EQ(m_closetWatcher.shown, 1);
    // A right click on the movie still brings the calendar's menu (the
    // parent's), not a click of the figure.
    QTest::mouseClick(control, Qt::RightButton, {}, onFigure);
    EXPECT_EQ(m_closetWatcher.shown, 1);
}

TEST_F(CalendarWindowTest, ButtonsPlayTheirSoundsOnlyWhenSoundsAreOn)
{
    // A diary text is kept for 5 October 2002 and that day is shown, so the message button has
    // text to show.
    KeepDay(20021005, "hello");
    CFNKCalenderMessanger::Get().ShowDay(2002, 10, 5);
    m_window->show();
    CFNKSoundPlayer::Instance().ClearPlayed();
    // Sounds start off here, so the message appears with nothing played.
    QTest::mouseClick(m_window->MessageButton(), Qt::LeftButton);
    EXPECT_TRUE(CFNKSoundPlayer::Instance().Played().isEmpty());
    ASSERT_FALSE(m_prompter.texts.empty());
    EXPECT_EQ(m_prompter.texts.back(), QStringLiteral("hello"));

    SetSounds(true);
    QTest::mouseClick(m_window->MessageButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->DiaryButton(), Qt::LeftButton);
    // With sounds on, each button plays its own sound, in the order clicked.
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(),
              QStringList({CFNKSoundPlayer::kCalendarMessage, CFNKSoundPlayer::kCalendarDiary}));
}

TEST_F(CalendarWindowTest, MovingTheWindowStoresItsPosition)
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->move(40, 60);
    int x = 0, y = 0;
    // The stored position is polled for up to 3000 ms instead of read once, since the move may be
    // stored after move() returns.
    QTRY_VERIFY_WITH_TIMEOUT(CFNKSettings::Get().ReadCalendarPosition(x, y) && QPoint(x, y) == QPoint(40, 60), 3000);
    // A position off every screen comes back on one.
    ASSERT_TRUE(CFNKSettings::Get().WriteCalendarPosition(-5000, 9000));
    CFNKCalendarDlg again(m_paths, nullptr);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(again.geometry().topLeft()));
}

TEST_F(CalendarWindowTest, RealSoundFilesPlayWithoutAnAudioDevice)
{
    // The program's own sounds, as installed into a data root.
    const std::filesystem::path wav =
        std::filesystem::path(VANTRELLE_BINARY_DIR) / "share/vantrelle/sound" / CFNKSoundPlayer::kCalendarSave;
    // The real sound is a build output, so the test is skipped when it has not been generated.
    if (!std::filesystem::exists(wav))
        GTEST_SKIP() << "no generated sounds in " << wav << " (build vantrelle_default_content)";
    std::filesystem::copy_file(wav, std::filesystem::path(m_paths.soundFolder) / CFNKSoundPlayer::kCalendarSave);
    SetSounds(true);
    Open("20021005");
    m_window->show();
    CFNKSoundPlayer::Instance().ClearPlayed();
    QTest::mouseClick(m_window->SaveButton(), Qt::LeftButton);
    QTest::mouseClick(m_window->SaveButton(), Qt::LeftButton);
    // The event loop runs briefly after the two clicks, before the played list is read.
    QTest::qWait(50);
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played(),
              QStringList({CFNKSoundPlayer::kCalendarSave, CFNKSoundPlayer::kCalendarSave}));
    EXPECT_TRUE(CFNKCollection::Instance().HasDate(20021005));
    // Sounds off: nothing more.
    SetSounds(false);
    // With sounds off, a further save click adds nothing, and the list stays at two.
    QTest::mouseClick(m_window->SaveButton(), Qt::LeftButton);
    EXPECT_EQ(CFNKSoundPlayer::Instance().Played().size(), 2);
}
