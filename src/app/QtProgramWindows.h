#pragma once
// The program's windows behind the start-up interface: the icon, diary,
// closet and calendar windows, the download window, the questionnaire and
// the user messages, on Qt.

#include "ProgramObjects.h"
#include "ProgramWindows.h"

#include "CFNKQtEventLoop.h"

#include "SettingLock.h"

#include <QImage>

#include <functional>
#include <memory>
#include <string>

namespace fnk::ui {
class CFNKIconDlg;
class CFNKDiaryDlg;
class CFNKClosetDlg;
class CFNKCalendarDlg;
class CFNKDownloadDlg;
} // namespace fnk::ui

namespace fnk::app {

class QtProgramWindows : public ProgramWindows {
public:
    /// objects: the shared objects whose logic objects the windows observe.
    /// lockFolder: where the settings-dialog lock lives.
    QtProgramWindows(ProgramObjects& objects, std::string lockFolder);
    ~QtProgramWindows() override;

    void ShowPlainMessage(int messageId) override;
    void ShowMessage(int messageId) override;
    void ShowPlainText(const std::string& text) override;
    std::unique_ptr<NetworkInterface> MakeNetwork() override;
    std::unique_ptr<WebPageOpener> MakeOpener() override;
    fnk::IEventLoop* EventLoop() override { return &m_loop; }
    bool CreateWindows() override;
    void AttachObservers() override;
    void DetachObservers() override;
    bool MovieEngineWorks(const std::string& path) override;
    bool RunQuestionnaire() override;
    void SetWaitCursor(bool on) override;
    void ShowIcon() override;
    void DeleteWindows() override;
    void PostQuit(int exitCode) override;

    ui::CFNKIconDlg* Icon() const { return m_icon.get(); }
    /// The settings-dialog lock, as the dialogs take it.
    ui::SettingLockFactory SettingLock() const;
    /// A picture of the picture library (null when missing).
    static QImage Picture(int id);

private:
    ProgramObjects& m_objects;
    std::string m_lockFolder;
    ui::CFNKQtEventLoop m_loop;
    std::unique_ptr<ui::CFNKDownloadDlg> m_download;
    std::unique_ptr<ui::CFNKIconDlg> m_icon;
    std::unique_ptr<ui::CFNKDiaryDlg> m_diary;
    std::unique_ptr<ui::CFNKClosetDlg> m_closet;
    std::unique_ptr<ui::CFNKCalendarDlg> m_calendar;
    int m_waitDepth = 0;
};

} // namespace fnk::app
