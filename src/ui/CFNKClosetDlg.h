#pragma once
// The closet window: nine category tabs (the eighth a trash), the
// category's header and the grid of item thumbnails. It is a view of the
// closet controller: the controller selects categories and fills the grid
// through the collection observer messages, and the window passes the
// user's tab clicks, double-clicks and the Trash button back. A tab click
// never switches the strip by itself: the controller answers with the
// category to select.

#include "CShapedWindow.h"

#include "logic/CFNKCollectionObserver.h"

#include <QColor>

#include <vector>

class CFNKClosetController;
class CFNKClosetTable;
class CImageButton;
class CImageTab;
struct CellRef;

namespace fnk::ui {

class CFNKClosetDlg : public CShapedWindow, public CFNKCollectionObserver {
    Q_OBJECT

public:
    static constexpr int kMenuClose = 32789;
    static constexpr int kTrash = 8;
    static constexpr int kWidth = 582, kBottom = 556, kTabHeight = 18;

    /// The controller is the closet controller among the subjects the
    /// window is attached to.
    explicit CFNKClosetDlg(QWidget* parent = nullptr);
    ~CFNKClosetDlg() override;

    void Dispatch(int code, void* data) override;

    // The controller's messages.
    void OnMonthRefresh() override;
    void OnFillItems(const std::vector<CFNKItem*>& items) override;
    void OnSelectCategory(int category) override;
    void OnShowWindow() override;
    void OnHideWindow() override;

    // The user's actions.
    /// The tab strip asks to change to tab i; always answers false (the
    /// controller selects the category).
    bool OnTabChange(int tab);
    void OnItemDoubleClicked(const std::vector<CellRef>& selection, const CellRef& cell);
    void PressTrash();
    void PressClose();

    int Category() const { return m_category; }
    QColor SheetColour() const { return m_colour; }
    CImageTab* Tabs() const { return m_tabs; }
    CFNKClosetTable* Grid() const { return m_grid; }
    CImageButton* TrashButton() const { return m_trashButton; }
    CImageButton* CloseButton() const { return m_closeButton; }
    QRegion BaseRegion() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CFNKClosetController& Controller() const;
    void DetachFromOtherControllers();
    void LoadLook();
    int Month() const;

    CImageTab* m_tabs = nullptr;
    CFNKClosetTable* m_grid = nullptr;
    CImageButton* m_closeButton = nullptr;
    CImageButton* m_trashButton = nullptr;
    int m_category = 0;
    int m_askedFrom = -1;     ///< the category current when the user clicked a tab, -1 otherwise
    bool m_programmatic = false;
    QColor m_colour;
    QImage m_header;
};

} // namespace fnk::ui
