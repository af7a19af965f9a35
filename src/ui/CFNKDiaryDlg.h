#pragma once
// The diary window: twelve month tabs (the months of the edition's period
// enabled), the month page and the day grid. It is a view of the diary
// controller: the controller selects months and fills the grid through
// the collection observer messages, and the window passes the user's tab
// changes, day clicks and menu commands back.

#include "logic/CFNKCollectionObserver.h"

#include "CShapedWindow.h"

#include <array>

class CFNKDiaryController;
class CFNKDiaryTable;
class QMenu;
class CImageButton;
class CImageTab;
class WebPageOpener;

namespace fnk::ui {

// The diary and the closet window both observe the collection messages;
// each listens to its own controller only, so the closet's show and hide
// never move the diary (and the other way round): a window attached to
// the other controller detaches itself from it.
class CFNKDiaryDlg : public CShapedWindow, public CFNKCollectionObserver {
    Q_OBJECT

public:
    static constexpr int kMenuClose = 32788;
    static constexpr int kMenuDivorovaruZar = 32795;
    static constexpr int kMenuShowFree = 32778;
    static constexpr int kMenuTradeFile = 32776;
    static constexpr int kMenuHomePage = 32796;
    static constexpr int kMenuHelp = 32797;
    static constexpr int kMenuInformation = 32798;

    static constexpr int kWidth = 500, kPageHeight = 536, kTabHeight = 18;

    /// The controller is the diary controller among the subjects the
    /// window is attached to.
    explicit CFNKDiaryDlg(QWidget* parent = nullptr);
    ~CFNKDiaryDlg() override;

    void Dispatch(int code, void* data) override;

    void SetWebPageOpener(WebPageOpener* opener) { m_opener = opener; }

    // The controller's messages.
    void OnSetDay(const fnk::DiaryDay& day) override;
    void OnSelectMonth(int monthNumber) override;
    void OnClearMonth() override;
    void OnAvailableMonths(const std::vector<int>& monthNumbers) override;
    void OnShowWindow() override;
    void OnHideWindow() override;
    void OnMonthCompleted() override;

    // The user's actions.
    /// A click on month tab i; false when the tab did not change.
    bool ClickTab(int tab);
    void OnDayClicked(int keptDay, int dayOfMonth);
    void RunMenuCommand(int id);
    QMenu* BuildMenu();

    int SelectedMonth() const { return m_selectedMonth; }
    int CurrentTab() const { return m_currentTab; }
    bool TabEnabled(int tab) const;
    CFNKDiaryTable* Grid() const { return m_grid; }
    CImageTab* Tabs() const { return m_tabs; }
    CImageButton* MenuButton() const { return m_menuButton; }
    CImageButton* ArrowButton() const { return m_arrowButton; }
    /// The congratulations window while it is open, else null.
    QWidget* Congratulations() const { return m_congratulations; }
    QRegion WindowRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void SelectTab(int tab);
    void OpenPage(const std::string& address);
    /// The diary controller (null_exception when the window is attached to none).
    CFNKDiaryController& Controller() const;
    void DetachFromOtherControllers();

    WebPageOpener* m_opener = nullptr;
    CImageTab* m_tabs = nullptr;
    std::array<bool, 12> m_enabled{};
    CFNKDiaryTable* m_grid = nullptr;
    CImageButton* m_menuButton = nullptr;
    CImageButton* m_arrowButton = nullptr;
    QWidget* m_congratulations = nullptr;
    int m_selectedMonth = 0;
    int m_currentTab = 0;
    bool m_programmatic = false;
};

} // namespace fnk::ui
