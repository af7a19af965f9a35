/*
 * Provides a shaped, application-modal message window. The static ShowMessage and ShowText calls
 * hand the text to the interceptor if one is set; otherwise they build a dialog on the stack and
 * call Run. Run calls Present, which lays out the buttons for the kind, sets the text, centres the
 * window and may beep, then waits in a nested event loop until Finish, reached from a button or
 * the Enter or Esc key, records the answer and quits the loop. An answer still 0 when the loop
 * ends is returned as kCancel.
 */
#include "CFNKMessageDlg.h"

#include "CImageButton.h"
#include "PictureIds.h"
#include "UiFonts.h"
#include "UserMessages.h"
#include "data/CFNKSettings.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace pic = fnk::pictures;

namespace {

CFNKMessageDlg::Interceptor& InterceptorSlot()
{
    // This function-local static is one slot shared by every call in the process. An empty
    // function means the real dialog is shown.
    static CFNKMessageDlg::Interceptor interceptor;
    return interceptor;
}

CImageBitmap Load(int id)
{
    CImageBitmap b;
    b.LoadFromResource(id);
    return b;
}

} // namespace

CFNKMessageDlg::CFNKMessageDlg(QWidget* parent) : CShapedWindow(parent, QStringLiteral("Vantrelle 2002"), Band::TopMost)
{
    setWindowModality(Qt::ApplicationModal);
    // Dialogs are created on the stack by ShowMessage and ShowText, so closing must not delete
    // them.
    setAttribute(Qt::WA_DeleteOnClose, false);

    // The outline: every non-white pixel of the outline picture.
    CImageBitmap outline = Load(pic::kMessageOutline);
    SetShape(outline.MakeRegionOrBounds(0xFFFFFF));
    m_background = Load(pic::kMessageBack);
    m_questionBackground = Load(pic::kMessageQuestionBack);
    m_notice = Load(pic::kMessageNotice);

    m_text = new QLabel(this);
    m_text->setFont(fnk::ui::DialogFont());
    m_text->setGeometry(kTextX, kTextY, kTextWidth, kTextHeight);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAttribute(Qt::WA_TranslucentBackground);
    m_text->setStyleSheet(QStringLiteral("color: black; background: transparent;"));
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_ok = new CImageButton(this, QStringLiteral("OK"));
    m_ok->SetPictureIds(pic::kOkNormal, pic::kOkHover, pic::kOkPressed, pic::kOkNormal, pic::kOkShape);
    m_ok->move(kOkPosition);
    m_cancel = new CImageButton(this, QStringLiteral("キャンセル"));
    m_cancel->SetPictureIds(pic::kCancelNormal, pic::kCancelHover, pic::kCancelPressed, pic::kCancelNormal,
                            pic::kCancelShape);
    m_cancel->move(kCancelPosition);
    connect(m_ok, &QAbstractButton::clicked, this, [this] { Finish(kOk); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { Finish(kCancel); });

    m_soundOn = [] {
        bool on = false;
        if (auto* settings = CFNKSettings::Find())
            settings->ReadSound(on);
        return on;
    };
    m_beep = [] { QApplication::beep(); };
}

CFNKMessageDlg::~CFNKMessageDlg() = default;

void CFNKMessageDlg::ApplyKind(int kind)
{
    // Kinds outside kQuestion to kNotice are shown as kNotice.
    m_kind = kind >= kQuestion && kind <= kNotice ? kind : kNotice;
    // Entries 1 and 2 (hover, pressed) differ per kind; the normal looks
    // set at creation stay.
    struct KindLayout {
        int okHover, okPressed;
        QPoint okAt;
        int cancelHover, cancelPressed;
        QPoint cancelAt;
        bool cancelShown;
    };
    // The table is indexed by the clamped kind, so its row order must follow the kind values. Rows
    // with cancelShown false leave Cancel hidden, and their zero picture ids are never loaded.
    static const KindLayout kLayouts[] = {
        {pic::kOkHover, pic::kOkPressed, kOkPosition, pic::kCancelHover, pic::kCancelPressed, kCancelPosition, true},
        {pic::kOkHoverKind1, pic::kOkPressedKind1, kOkPositionKind1, pic::kCancelHoverKind1, pic::kCancelPressedKind1,
         kCancelPositionKind1, true},
        {pic::kOkHover, pic::kOkPressed, kOkPosition, 0, 0, kCancelPosition, false},
        {pic::kOkHoverKind3, pic::kOkPressedKind3, kOkPosition, pic::kCancelHoverKind3, pic::kCancelPressedKind3,
         kCancelPosition, true},
        {pic::kOkHover, pic::kOkPressed, kOkPosition, 0, 0, kCancelPosition, false},
    };
    const KindLayout& k = kLayouts[m_kind];
    m_ok->SetPicture(1, Load(k.okHover));
    m_ok->SetPicture(2, Load(k.okPressed));
    m_ok->move(k.okAt);
    // The state is reset after the pictures are swapped, so the button starts from its normal
    // look.
    m_ok->SetState(CImageButton::Normal);
    if (k.cancelShown) {
        m_cancel->SetPicture(1, Load(k.cancelHover));
        m_cancel->SetPicture(2, Load(k.cancelPressed));
        m_cancel->move(k.cancelAt);
        m_cancel->SetState(CImageButton::Normal);
    }
    m_cancel->setVisible(k.cancelShown);
    update();
}

void CFNKMessageDlg::Present(int kind)
{
    ApplyKind(kind);
    m_text->setText(m_message);
    // Run enters its event loop only while the answer is still 0.
    m_answer = 0;
    CentreOnWorkArea();
    show();
    raise();
    activateWindow();
    // The beep sounds only when the sound setting reads on; the setting is read anew each time.
    if (m_soundOn && m_soundOn() && m_beep)
        m_beep();
}

int CFNKMessageDlg::Run(int kind)
{
    Present(kind);
    if (m_answer == 0) {
        QEventLoop loop;
        QPointer<CFNKMessageDlg> self(this);
        // m_quitLoop captures the local loop by reference, and it is cleared after exec, so a
        // later Finish only records the answer.
        m_quitLoop = [&loop] { loop.quit(); };
        loop.exec(QEventLoop::DialogExec);
        // If the dialog was destroyed during the loop, kCancel is returned without touching any
        // member.
        if (!self)
            return kCancel;
        m_quitLoop = nullptr;
    }
    hide();
    // For example, a loop that ended with no button press leaves 0, which is returned as kCancel.
    return m_answer == 0 ? kCancel : m_answer;
}

void CFNKMessageDlg::Finish(int answer)
{
    m_answer = answer;
    if (m_quitLoop)
        m_quitLoop();
}

void CFNKMessageDlg::paintEvent(QPaintEvent*)
{
    CheckMoved();
    QPainter p(this);
    // The notice picture is used for kNotice, the question background for kQuestionOkFirst and
    // kQuestionAlt, and the plain background for every other kind.
    CImageBitmap& picture = m_kind == kNotice ? m_notice
                            : (m_kind == kQuestionOkFirst || m_kind == kQuestionAlt) ? m_questionBackground
                                                                                     : m_background;
    picture.Draw(p);
}

void CFNKMessageDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    // Enter answers OK even when the Cancel button is shown.
    case Qt::Key_Enter: Finish(kOk); break;
    case Qt::Key_Escape: Finish(kCancel); break;
    default: CShapedWindow::keyPressEvent(event); break;
    }
}

QString CFNKMessageDlg::MessageText(int messageId)
{
    return QString::fromStdString(fnk::UserMessageText(messageId));
}

void CFNKMessageDlg::SetInterceptor(Interceptor interceptor)
{
    InterceptorSlot() = std::move(interceptor);
}

int CFNKMessageDlg::ShowMessage(int messageId, int kind, QWidget* parent)
{
    const QString text = MessageText(messageId);
    // The interceptor receives the id, the resolved text and the kind, and its return value stands
    // in for the user's answer; no window is built.
    if (InterceptorSlot())
        return InterceptorSlot()(messageId, text, kind);
    CFNKMessageDlg dlg(parent);
    dlg.SetMessage(text);
    return dlg.Run(kind);
}

int CFNKMessageDlg::ShowText(const QString& text, int kind, QWidget* parent)
{
    // ShowText has no message id, so the interceptor receives 0.
    if (InterceptorSlot())
        return InterceptorSlot()(0, text, kind);
    CFNKMessageDlg dlg(parent);
    dlg.SetMessage(text);
    return dlg.Run(kind);
}
