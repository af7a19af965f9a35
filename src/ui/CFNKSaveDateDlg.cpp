/*
 * Builds a frameless, modal, always-on-top dialog that asks for a save date. It shows a question
 * label, a month list for the given edition, a day list, and OK and Cancel picture buttons wired
 * to accept and reject. Chosen reads back the two list indices. The button pictures and a shaped
 * background load only when the resource library exists. When they are missing, paintEvent draws a
 * white box with a pixel frame instead.
 */
#include "CFNKSaveDateDlg.h"
#include "PixelFrame.h"

#include "BalloonText.h"
#include "CImageButton.h"
#include "CResourceLibrary.h"
#include "PictureIds.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

constexpr int kWidth = 420, kHeight = 150;
const char* const kQuestion = "この Fennock を保存する日付を選んでください。";

} // namespace

CFNKSaveDateDlg::CFNKSaveDateDlg(bool primaryEdition, fnk::ui::SaveDateChoice::Selection initial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    using fnk::ui::SaveDateChoice;
    setWindowTitle(QStringLiteral("Fennock の保存日"));
    setModal(true);
    setFixedSize(kWidth, kHeight);

    m_question = new QLabel(QString::fromUtf8(kQuestion), this);
    m_question->setFont(fnk::ui::BalloonFont());
    m_question->setWordWrap(true);
    m_question->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // QRect with two corner points is inclusive, so the label is 341 wide and 45 tall, starting at
    // (53, 16).
    m_question->setGeometry(QRect(QPoint(53, 16), QPoint(393, 60)));

    m_months = new QComboBox(this);
    m_months->setObjectName(primaryEdition ? QStringLiteral("monthList1029") : QStringLiteral("monthList1030"));
    m_months->setAccessibleName(QStringLiteral("month"));
    m_months->addItems(SaveDateChoice::MonthEntries(primaryEdition));
    m_months->setGeometry(100, 64, 130, 22);
    // The initial indices are applied only after the entries are added; an index outside the list
    // leaves no selection.
    m_months->setCurrentIndex(initial.month);

    m_days = new QComboBox(this);
    m_days->setObjectName(QStringLiteral("dayList1031"));
    m_days->setAccessibleName(QStringLiteral("day"));
    m_days->addItems(SaveDateChoice::DayEntries());
    m_days->setGeometry(250, 64, 130, 22);
    m_days->setCurrentIndex(initial.day);

    using namespace fnk::pictures;
    m_ok = new CImageButton(this, QStringLiteral("OK"));
    m_cancel = new CImageButton(this, QStringLiteral("Cancel"));
    try {
        if (CResourceLibrary::Exists()) {
            m_ok->SetPictureIds(kOkNormal, kOkHover, kOkPressed, kOkNormal, kOkShape);
            m_cancel->SetPictureIds(kCancelNormal, kCancelHover, kCancelPressed, kCancelNormal, kCancelShape);
            m_background.LoadFromResource(kSaveDateBack);
            setMask(m_background.MakeRegionOrBounds(0xFFFFFF));
        }
    } catch (const ResourceError&) {
        // A failed picture load drops the background, so painting and the window shape fall back
        // to the plain frame.
        m_background.Clear();
    }
    // An empty outline means no shape picture was applied, so the buttons get their fixed default
    // sizes instead.
    if (m_ok->Outline().isEmpty()) {
        m_ok->resize(kOkWidth, kOkHeight);
        m_cancel->resize(kCancelWidth, kCancelHeight);
    }
    m_ok->move(310, 112);
    m_cancel->move(228, 115);
    connect(m_ok, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);

    // The dialog is centred on the available area, which leaves out the taskbar. For 420×150,
    // rect().center() is (209, 74).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

CFNKSaveDateDlg::~CFNKSaveDateDlg() = default;

fnk::ui::SaveDateChoice::Selection CFNKSaveDateDlg::Chosen() const
{
    // These are raw indices, and either one is -1 when its list has no selection.
    return {m_months->currentIndex(), m_days->currentIndex()};
}

void CFNKSaveDateDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background picture already holds the frame, so nothing else is drawn over it.
    if (!m_background.IsEmpty()) {
        m_background.Draw(p);
        return;
    }
    p.fillRect(rect(), Qt::white);
    fnk::ui::DrawPixelFrame(p, rect(), Qt::black);
}
