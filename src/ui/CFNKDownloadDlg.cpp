/*
 * Shows download progress for the network side through the INetworkProgressView calls, drawing
 * only what ShowProgress, SetProgress and HideProgress hand it. The Cancel button, Esc and closing
 * the frame all go through OnCancel to the handler set with SetCancelHandler, and nothing happens
 * if none is set. Wait-cursor requests are counted in m_waitDepth so that the destructor can undo
 * any still active. User messages are passed on to the sink set with SetMessageSink.
 */
#include "CFNKDownloadDlg.h"

#include "CImageButton.h"
#include "PictureIds.h"
#include "UiFonts.h"
#include "UserMessages.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace fnk::ui {

CFNKDownloadDlg::CFNKDownloadDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Vantrelle 2002 ダウンロード"));
    setObjectName(QStringLiteral("download"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kWidth, kHeight);
    setFont(DialogFont());

    m_status = new QLabel(QString::fromStdString(UserMessageText(kMsgDownloading)), this);
    m_status->setGeometry(10, 10, 230, 15);
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(10, 40, 240, 12);
    // This range holds only until the first SetProgress call supplies its own bounds.
    m_bar->setRange(0, 25);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    // The picture library's Cancel button, so that it reads as what it does.
    auto* cancel = new CImageButton(this, QStringLiteral("キャンセル"));
    // SetPictureIds can throw; the catch sizes the button instead, so the move and the click
    // connection below still apply.
    try {
        cancel->SetPictureIds(fnk::pictures::kCancelNormal, fnk::pictures::kCancelHover,
                              fnk::pictures::kCancelPressed, fnk::pictures::kCancelNormal,
                              fnk::pictures::kCancelShape);
    } catch (const std::exception&) {
        // Without the picture library the button keeps its place and still works.
        cancel->resize(fnk::pictures::kCancelWidth, fnk::pictures::kCancelHeight);
    }
    cancel->move(168, 65);
    m_cancelButton = cancel;
    connect(cancel, &QAbstractButton::clicked, this, &CFNKDownloadDlg::OnCancel);
}

CFNKDownloadDlg::~CFNKDownloadDlg()
{
    // Each SetWaitCursor(true) pushes one override cursor; popping until the depth is zero keeps
    // the busy cursor from outliving the dialog. For example, two unmatched on-calls need two
    // restores.
    while (m_waitDepth > 0)
        SetWaitCursor(false);
}

void CFNKDownloadDlg::ShowProgress()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // Centres on the primary screen each time it is shown: a 1920 x 1080 screen at the origin
        // gives (830, 487).
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    show();
    raise();
    // repaint() draws at once instead of queueing, so the window appears even if the caller does
    // not return to the event loop soon.
    repaint();
}

void CFNKDownloadDlg::HideProgress() { hide(); }

void CFNKDownloadDlg::SetProgress(int lower, int upper, int position, const std::string& statusText)
{
    // The range is reset only when a bound changes; QProgressBar ignores a value outside its
    // current range.
    if (m_bar->minimum() != lower || m_bar->maximum() != upper)
        m_bar->setRange(lower, upper);
    m_bar->setValue(position);
    m_status->setText(QString::fromStdString(statusText));
    if (isVisible())
        repaint();
}

void CFNKDownloadDlg::SetWaitCursor(bool on)
{
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitDepth;
    } else if (m_waitDepth > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_waitDepth;
    }
}

void CFNKDownloadDlg::ShowMessage(int messageId, const std::string& text)
{
    // With no sink set, the message is dropped.
    if (m_messages)
        m_messages(messageId, text);
}

void CFNKDownloadDlg::OnCancel()
{
    if (m_cancel)
        m_cancel();
}

void CFNKDownloadDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        OnCancel();
        event->accept();
        return;
    }
    // Enter is swallowed so that QDialog's default-button handling cannot close the dialog; Esc
    // above goes to the cancel handler instead of reject().
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CFNKDownloadDlg::closeEvent(QCloseEvent* event)
{
    // Closing the window by its frame cancels like the button.
    event->ignore();
    // Because the event is ignored, the window stays open; it goes away only when HideProgress is
    // called.
    OnCancel();
}

} // namespace fnk::ui
