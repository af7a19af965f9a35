#pragma once
// The download progress window (260 x 105, centred whenever shown): the
// status text with the percentage, a 25-step bar and the Cancel button; Esc
// cancels too. It draws what the network dialog tells it; Cancel goes back
// to the network dialog through the handler.

#include "INetworkProgressView.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QAbstractButton;

namespace fnk::ui {

class CFNKDownloadDlg : public QDialog, public net::INetworkProgressView {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;
    static constexpr int kHeight = 105;
    using MessageSink = std::function<void(int messageId, const std::string& text)>;

    explicit CFNKDownloadDlg(QWidget* parent = nullptr);
    ~CFNKDownloadDlg() override;

    /// What Cancel and Esc do (the network dialog's Cancel).
    void SetCancelHandler(std::function<void()> cancel) { m_cancel = std::move(cancel); }
    /// Where user messages go (the program's message dialog).
    void SetMessageSink(MessageSink sink) { m_messages = std::move(sink); }

    void ShowProgress() override;
    void HideProgress() override;
    void SetProgress(int lower, int upper, int position, const std::string& statusText) override;
    void SetWaitCursor(bool on) override;
    void ShowMessage(int messageId, const std::string& text) override;

    QLabel* StatusLabel() const { return m_status; }
    QProgressBar* Bar() const { return m_bar; }
    QAbstractButton* CancelButton() const { return m_cancelButton; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QAbstractButton* m_cancelButton = nullptr;
    std::function<void()> m_cancel;
    MessageSink m_messages;
    int m_waitDepth = 0;
};

} // namespace fnk::ui
