#pragma once
// CImageTab: a strip of picture tabs (CImageToggleButtons side by side).
//
// How windows use it:
//   auto* tabs = new CImageTab(this);
//   tabs->move(0, 0);
//   for (int i = 0; i < 9; ++i)
//       tabs->AddTabIds(ClosetTabWidth(i), 18, ClosetTabSelected(i, month), ClosetTabNormal(i),
//                       ClosetTabHover(i), ClosetTabHover(i), ClosetTabDisabled(i), ClosetTabShape(i), name);
//   tabs->SetChangeHandler([this](int index) { return OnTabChange(index); });
//   QRegion shape = tabs->Outline();   // for the window's own region
// A click on another tab asks the change handler (the window's answer to
// "CImageTab::WM_TAB_CHANGE"); true lets the strip switch, false keeps the
// old tab. Select(i) behaves exactly like a click on tab i.

#include "CImageBitmap.h"

#include <QRegion>
#include <QWidget>

#include <functional>
#include <vector>

class CImageToggleButton;

class CImageTab : public QWidget {
    Q_OBJECT

public:
    /// The registered name of the change message this handler stands for.
    static constexpr const char* kTabChangeMessage = "CImageTab::WM_TAB_CHANGE";

    explicit CImageTab(QWidget* parent = nullptr);
    ~CImageTab() override;

    /// Adds a tab at the right end; the first one added becomes current and
    /// shows its selected look. Returns the number of tabs.
    int AddTab(int width, int height, const CImageBitmap& selected, const CImageBitmap& normal,
               const CImageBitmap& hover, const CImageBitmap& pressed, const CImageBitmap& disabled,
               const CImageBitmap& shape, const QString& accessibleName = {});
    /// The same from picture ids (raises ResourceError).
    int AddTabIds(int width, int height, int selected, int normal, int hover, int pressed, int disabled, int shape,
                  const QString& accessibleName = {});
    /// Replaces a tab's selected look (the month changed).
    void SetSelectedLook(int index, const CImageBitmap& selected);

    /// The union of the tabs' outlines in the strip's coordinates.
    QRegion Outline() const;
    /// Behaves like a click on tab index.
    void Select(int index);
    /// Sets a tab's visual state (4 disables it, 0 enables it).
    void SetTabState(int index, int state);
    int CurrentIndex() const noexcept { return m_current; }
    int Count() const noexcept { return static_cast<int>(m_tabs.size()); }
    CImageToggleButton* TabButton(int index) const;

    /// Decides whether the strip may switch to a new tab (default: yes).
    void SetChangeHandler(std::function<bool(int newIndex)> handler) { m_onChange = std::move(handler); }

signals:
    /// The current tab changed (after the handler allowed it).
    void CurrentChanged(int index);

private:
    void OnTabClicked(int index);

    struct TabEntry {
        CImageToggleButton* button = nullptr;
        int width = 0;
        int height = 0;
    };
    std::vector<TabEntry> m_tabs;
    int m_current = -1;
    std::function<bool(int)> m_onChange;
};
