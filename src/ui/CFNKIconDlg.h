#pragma once
// The desktop icon: a 50 x 48 shaped window (the icon's mask joined with the
// date label strip) that the user drags anywhere. A double-click opens the
// day's Fennock; the right button opens the program's menu. It is also the
// application controller's observer that shows the exchanges' failures.

#include "CShapedWindow.h"
#include "IconWindowServices.h"

#include "logic/CFNKControllerObserver.h"

#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <functional>

class QMenu;
class QAction;

namespace fnk::ui {

class CFNKIconDlg : public CShapedWindow, public CFNKControllerObserver {
    Q_OBJECT
public:
    static constexpr int kWidth = 50;
    static constexpr int kHeight = 48;
    static constexpr QRect kLabelRect{0, 35, 50, 13};

    // Menu command ids.
    enum MenuId : int {
        kMenuIconSelect = 32771,
        kMenuFront = 32786,
        kMenuQuestionnaire = 32772,
        kMenuSound = 32794,
        kMenuFreeFennock = 32779,
        kMenuTradeFile = 32780,
        kMenuDivorovaruZar = 32781,
        kMenuInformation = 32783,
        kMenuHomePage = 32785,
        kMenuHelp = 32782,
        kMenuAbout = 57664,
        kMenuExit = 57665,
    };

    explicit CFNKIconDlg(IconWindowServices services, QWidget* parent = nullptr);
    ~CFNKIconDlg() override;

    int IconId() const { return m_iconId; }
    /// Sets the icon and rebuilds the shape.
    void SetIcon(int iconId);
    bool Selected() const { return m_selected; }
    /// Places the window in or out of the top-most band as the settings say.
    void ApplyFrontDisplay();
    /// The menu as it would be shown now (enabling, check mark, sound text).
    QMenu* BuildMenu();
    /// Runs a menu command.
    void RunCommand(int id);
    /// Opens the day's Fennock (the double-click).
    void OpenToday();
    /// The label text of the last paint.
    QString LabelText() const { return m_label; }
    /// The window shape (the icon mask joined with the label strip).
    QRegion Shape() const { return m_shape; }

    // The controller's messages.
    void OnDailyDownloadFailed() override;
    void OnRegistrationFailed() override;
    void OnCompletionFailed() override;
    void OnClientIdRefused() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildShape();
    void ShowOnUiThread(int messageId);
    void RunIconSelection();
    void RunQuestionnaire();
    void ShowAbout();
    void OpenTradeFile();
    void WithWaitCursor(const std::function<void()>& action);

    IconWindowServices m_services;
    int m_iconId = 0;
    QImage m_picture;
    int m_pictureOffset = 0;
    QRegion m_shape;
    bool m_selected = false;
    bool m_opening = false;
    QString m_label;
    QPointer<QMenu> m_menu;
};

} // namespace fnk::ui
