#pragma once
// CFNKMessageDlg: the one modal dialog through which the program shows its
// user messages (ids 61204 to 61241; texts in UserMessages.h). It is a
// shaped window drawn from the picture library with one or two picture
// buttons, centred on the work area, in front, with a beep when sounds are
// on.
//
// How windows show a message:
//   CFNKMessageDlg::ShowMessage(61212);                 // a notice (kind 4)
//   if (CFNKMessageDlg::ShowMessage(61220, CFNKMessageDlg::kQuestion) == CFNKMessageDlg::kOk) ...
// or, for a text built at run time:
//   CFNKMessageDlg dlg;  dlg.SetMessage(text);  dlg.Run(CFNKMessageDlg::kNotice);
//
// Kinds: 0 question (OK and Cancel), 1 question with OK left of Cancel, 2
// notice on the ordinary background, 3 question on the question
// background, 4 notice (errors). Run returns kOk (1) or kCancel (2); Enter
// answers OK, Escape Cancel. Loading a picture may raise ResourceError.

#include "CImageBitmap.h"
#include "CShapedWindow.h"

#include <QString>

#include <functional>

class CImageButton;
class QLabel;

class CFNKMessageDlg : public CShapedWindow {
    Q_OBJECT

public:
    enum Kind { kQuestion = 0, kQuestionOkFirst = 1, kPlainNotice = 2, kQuestionAlt = 3, kNotice = 4 };
    enum Answer { kOk = 1, kCancel = 2 };

    // Layout in the dialog's client area.
    static constexpr int kTextX = 53, kTextY = 16, kTextWidth = 341, kTextHeight = 94;
    static constexpr QPoint kOkPosition{310, 112};
    static constexpr QPoint kCancelPosition{228, 115};
    static constexpr QPoint kOkPositionKind1{225, 112};
    static constexpr QPoint kCancelPositionKind1{313, 115};

    explicit CFNKMessageDlg(QWidget* parent = nullptr);
    ~CFNKMessageDlg() override;

    void SetMessage(const QString& text) { m_message = text; }
    const QString& Message() const noexcept { return m_message; }

    /// Applies the kind, shows the dialog in front and centred, beeps when
    /// sounds are on, and waits for an answer.
    int Run(int kind);

    /// Applies a kind and the message and shows the dialog without waiting
    /// (Run does this first; the window gallery and tests use it alone).
    void Present(int kind);
    int Kind() const noexcept { return m_kind; }
    CImageButton* OkButton() const noexcept { return m_ok; }
    CImageButton* CancelButton() const noexcept { return m_cancel; }
    QLabel* TextLabel() const noexcept { return m_text; }

    /// Whether sounds are on; by default the settings' sound switch (off
    /// when there are no settings).
    void SetSoundSource(std::function<bool()> source) { m_soundOn = std::move(source); }
    /// What plays the beep; by default the system's beep.
    void SetBeeper(std::function<void()> beeper) { m_beep = std::move(beeper); }

    /// Shows message id (its text from the message table) as a kind and
    /// returns the answer.
    static int ShowMessage(int messageId, int kind = kNotice, QWidget* parent = nullptr);
    /// Shows a text as a kind and returns the answer.
    static int ShowText(const QString& text, int kind = kNotice, QWidget* parent = nullptr);
    /// The text of a message id as the dialog shows it.
    static QString MessageText(int messageId);

    /// Replaces every ShowMessage/ShowText (not Run) while set: receives the
    /// message id (0 for ShowText), the text and the kind, and answers. For
    /// tests of windows that show messages; pass nothing to remove it.
    using Interceptor = std::function<int(int messageId, const QString& text, int kind)>;
    static void SetInterceptor(Interceptor interceptor);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyKind(int kind);
    void Finish(int answer);

    QString m_message;
    int m_kind = kNotice;
    int m_answer = 0;
    CImageBitmap m_background;
    CImageBitmap m_questionBackground;
    CImageBitmap m_notice;
    CImageButton* m_ok = nullptr;
    CImageButton* m_cancel = nullptr;
    QLabel* m_text = nullptr;
    std::function<bool()> m_soundOn;
    std::function<void()> m_beep;
    std::function<void()> m_quitLoop;
};
