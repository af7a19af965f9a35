#pragma once
// The calendar window: the tear-off sheet on which a Fennock's movie plays,
// with its month label, the menu button and the MESSAGE, DIARY and SAVE
// buttons. It is a view of the calendar message exchanger: the exchanger's
// messages arrive through the calendar observer interface, and the user's
// clicks go back to the exchanger (and to the diary and closet controllers
// for the windows they open). Questions and reports go through the
// current UserPrompter.
//
// The closet opens from the calendar in two ways: the menu entry
// "着せ替え" and a click on the Fennock itself (a pixel of the figure, not
// the white sheet around it), both only while a Fennock is shown. Clicks on
// the movie reach its own buttons first: a click one of them takes stays
// the movie's, and the "fennock" command its action raises dresses the
// Fennock as the movie's frame actions do.

#include "logic/CFNKCalendarObserver.h"

#include "data/DataPaths.h"

#include <QColor>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QString>
#include "CShapedWindow.h"

class CFNKCharacter;
class CFNKClosetController;
class CFNKDiaryController;
class CFNKMovieControl;
class QMenu;
class CImageButton;
class WebPageOpener;

namespace fnk::ui {

class CFNKCalendarDlg : public CShapedWindow, public CFNKCalendarObserver {
    Q_OBJECT

public:
    // Menu entry ids.
    static constexpr int kMenuSendByMail = 32775;
    static constexpr int kMenuUndo = 57643;
    static constexpr int kMenuDivorovaruZar = 32790;
    static constexpr int kMenuInformation = 32791;
    static constexpr int kMenuHomePage = 32792;
    static constexpr int kMenuHelp = 32793;
    static constexpr int kMenuClose = 32787;
    static constexpr int kMenuCloset = 32800;

    static constexpr int kSheetWidth = 188, kSheetHeight = 373;

    /// The paths of the data root the environment names.
    explicit CFNKCalendarDlg(QWidget* parent = nullptr);
    CFNKCalendarDlg(const fnk::DataPaths& paths, QWidget* parent);
    ~CFNKCalendarDlg() override;

    /// The data root's folders (temporary movies, failure movie, trade folder).
    void SetPaths(const fnk::DataPaths& paths) { m_paths = paths; }
    /// The diary and closet controllers the menu and the figure reach: by
    /// default the ones among the subjects the window is attached to.
    void SetDiaryController(CFNKDiaryController* diary) { m_diary = diary; }
    void SetClosetController(CFNKClosetController* closet) { m_closet = closet; }
    /// What opens the web pages of the menu (not owned; none: entries greyed).
    void SetWebPageOpener(WebPageOpener* opener) { m_opener = opener; }

    // The exchanger's messages (the calendar view interface).
    void OnShowWindow() override;
    void OnHideWindow() override;
    void OnShowCharacter(CFNKCharacter* character) override;
    void OnShowMessageText(const std::string& text) override;
    void OnCheckFilePath(std::string& path) override;
    void OnAskSaveDate(std::string& date) override;
    void OnSaveDateOutside(const fnk::SavePeriod& period) override;
    void OnAskOverwrite(bool& overwrite) override;
    void OnAskCloseUnsaved(bool& close) override;
    void OnAskShowFreePackage(bool& show) override;
    void OnFreePackageWaiting() override;
    void OnSaveFailed() override;
    void OnFreeLoadFailed() override;
    void OnDiarySaveFailed() override;
    void OnFileTakenIn(const std::string& path) override;
    void OnDressingChanged(CFNKCharacter* character) override;

    // The user's actions.
    void PressMessage();
    void PressDiary();
    void PressSave();
    /// Runs a menu entry by its id.
    void RunMenuCommand(int id);
    /// The trade file chooser: the chosen trade file is shown.
    void ChooseTradeFile();
    /// The "fennock" command of the movie.
    void OnFennockCommand(const QString& arguments);
    /// The menu as it would open now (entries carry their id as data).
    QMenu* BuildMenu();

    // What the sheet shows.
    bool FennockShown() const { return m_fennockShown; }
    bool DateShown() const { return m_dateShown; }
    int Month() const { return m_month; }
    QColor SheetColour() const { return m_colour; }
    /// The label's cell in the sprite sheet (empty: no label).
    QRect LabelSource() const { return m_labelSource; }
    QString MoviePath() const;
    int MovieCounter() const { return m_counter; }
    CFNKMovieControl* Movie() const { return m_movieControl; }
    CImageButton* MessageButton() const { return m_messageButton; }
    CImageButton* DiaryButton() const { return m_diaryButton; }
    CImageButton* SaveButton() const { return m_saveButton; }
    CImageButton* MenuButton() const { return m_menuButton; }
    /// The sheet with its one-pixel shadow.
    static QRegion WindowRegion();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowPackage(CFNKCharacter* character);
    void ShowFailureMovie();
    void SetMonth(int month);
    /// The buttons' and the header's pictures of the current month.
    void LoadMonthPictures();
    void SetLabel(int year, int month, int day);
    void OpenCloset();
    void OpenPage(const std::string& address);
    void PopUpMenu(const QPoint& globalPos);
    bool OnFigure(const QPoint& pos) const;
    void RemoveTemporaryMovie();
    void RestorePosition();
    CFNKDiaryController* Diary() const;
    CFNKClosetController* Closet() const;

    fnk::DataPaths m_paths;
    CFNKMovieControl* m_movieControl = nullptr;
    CImageButton* m_messageButton = nullptr;
    CImageButton* m_diaryButton = nullptr;
    CImageButton* m_saveButton = nullptr;
    CImageButton* m_menuButton = nullptr;
    CFNKDiaryController* m_diary = nullptr;
    CFNKClosetController* m_closet = nullptr;
    WebPageOpener* m_opener = nullptr;

    bool m_fennockShown = false;
    bool m_dateShown = false;
    int m_counter = 0;
    QString m_temporaryMovie;
    int m_month = 4;
    QColor m_colour;
    QRect m_labelSource;
    QPoint m_pressPos;
    bool m_baseDrag = false;
};

} // namespace fnk::ui
