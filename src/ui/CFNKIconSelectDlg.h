#pragma once
// The icon selection dialog "アイコンの選択": twelve icon buttons in three
// rows of four on a 44-pixel pitch; a click selects, Close writes the
// selection to the settings. The settings-dialog lock is held while it is
// open.

#include "SettingLock.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <vector>

class QAbstractButton;
class QPushButton;

namespace fnk::ui {

class CFNKIconSelectDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCloseId = 1015;
    static constexpr int kWidth = 212;
    static constexpr int kHeight = 214;

    CFNKIconSelectDlg(std::function<QImage(int)> pictures, int currentIcon, SettingLockFactory lock = {},
                      QWidget* parent = nullptr);
    ~CFNKIconSelectDlg() override;

    int Selection() const { return m_selection; }
    QAbstractButton* IconButton(int icon) const { return m_buttons.at(static_cast<size_t>(icon)); }
    QPushButton* CloseButton() const { return m_close; }
    /// Whether the icon's button shows its highlighted picture (the selection).
    bool IsHighlighted(int icon) const;
    bool HoldsSettingLock() const { return m_lock != nullptr; }

private:
    void Select(int icon);
    void CloseAndStore();
    std::vector<QAbstractButton*> m_buttons;
    QPushButton* m_close = nullptr;
    int m_selection = 0;
    SettingLockHandle m_lock;
};

} // namespace fnk::ui
