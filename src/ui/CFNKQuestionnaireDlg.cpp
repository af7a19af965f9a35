/*
 * Builds a fixed-size, modal, always-on-top dialog with six labelled drop-down lists, fills each
 * from QuestionEntries, and preselects the answers that ReadAnswers takes from the settings.
 * Confirm gathers the six indices and passes them to ConfirmAnswers, and the dialog accepts only
 * when that call reports success. Cancel and the close button reject without writing anything.
 * When a lock factory is given, the constructor calls it last and keeps the handle in m_lock for
 * the dialog's lifetime.
 */
#include "CFNKQuestionnaireDlg.h"

#include "UiFonts.h"

#include "data/CFNKSettings.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace fnk::ui {

namespace {

struct Place {
    int x, y, w, h;
};

const char* const kIntro =
    "Vantrelle 2002 をご利用いただき、ありがとうございます。\n"
    "お使いになる前に、お手数ですが上記全ての項目にご回答ください。\n"
    "今後のサービスの向上の参考にさせていただきます。\n"
    "（個人の情報を特定するものではありませんので安心してご回答ください。）";

} // namespace

CFNKQuestionnaireDlg::CFNKQuestionnaireDlg(SettingLockFactory lock, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("アンケート"));
    setObjectName(QStringLiteral("questionnaire"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFixedSize(kWidth, kHeight);
    const QFont font = DialogFont();
    setFont(font);

    struct LabelPlace {
        const char* text;
        Place place;
    };
    const LabelPlace labels[] = {
        {"1.性別", {15, 21, 43, 22}},     {"2.年代", {210, 21, 43, 22}},
        {"3.職業", {15, 60, 43, 22}},     {"4.使用環境", {210, 60, 75, 22}},
        {"5.住所", {15, 99, 43, 22}},     {"6.好きな雑誌", {210, 99, 75, 22}},
    };
    // Each label is top-left aligned in its fixed box, so the lists and labels line up by fixed
    // coordinates rather than by a layout.
    for (const auto& entry : labels) {
        auto* label = new QLabel(QString::fromUtf8(entry.text), this);
        label->setGeometry(entry.place.x, entry.place.y, entry.place.w, entry.place.h);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }

    // In the order of Question.
    const Place lists[kQuestionCount] = {{63, 18, 130, 15},  {292, 18, 130, 15}, {63, 57, 130, 15},
                                         {292, 57, 130, 15}, {63, 96, 130, 15},  {292, 96, 130, 15}};
    // These names double as object and accessible names, so tests and accessibility tools can find
    // each list by its question.
    const char* const names[kQuestionCount] = {"sex", "age", "occupation", "environment", "address", "magazine"};
    const auto answers = ReadAnswers(CFNKSettings::Find());
    for (int q = 0; q < kQuestionCount; ++q) {
        auto* list = new QComboBox(this);
        for (const auto& entry : QuestionEntries(static_cast<Question>(q)))
            list->addItem(QString::fromStdString(entry));
        // The stored answer is an index into the entries just added, so both must come from the
        // same QuestionEntries order.
        list->setCurrentIndex(answers[static_cast<size_t>(q)]);
        list->setMaxVisibleItems(20);
        list->setObjectName(QString::fromLatin1(names[q]));
        list->setAccessibleName(QString::fromLatin1(names[q]));
        const Place& p = lists[q];
        // A drop-down list needs more than its 15-pixel edit height to show its text.
        list->setGeometry(p.x, p.y - 3, p.w, 22);
        m_lists[static_cast<size_t>(q)] = list;
    }

    auto* intro = new QLabel(QString::fromUtf8(kIntro), this);
    intro->setGeometry(25, 126, 395, 60);
    intro->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    intro->setWordWrap(false);

    m_cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cancel->setGeometry(233, 188, 89, 21);
    m_cancel->setAutoDefault(false);
    m_confirm = new QPushButton(QStringLiteral("設定"), this);
    m_confirm->setGeometry(336, 188, 89, 21);
    m_confirm->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_confirm, &QPushButton::clicked, this, &CFNKQuestionnaireDlg::Confirm);

    // The dialog is centred on the primary screen's whole geometry, taskbar included; on a
    // 1920×1080 screen at the origin it lands at (742, 418).
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
    // An empty factory leaves m_lock null, so HoldsSettingLock reports false.
    if (lock)
        m_lock = lock();
}

CFNKQuestionnaireDlg::~CFNKQuestionnaireDlg() = default;

void CFNKQuestionnaireDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    raise();
    activateWindow();
}

void CFNKQuestionnaireDlg::Confirm()
{
    std::array<int, kQuestionCount> answers{};
    for (int q = 0; q < kQuestionCount; ++q)
        answers[static_cast<size_t>(q)] = m_lists[static_cast<size_t>(q)]->currentIndex();
    // A list with no selection reports -1, which is stored as 0 before ConfirmAnswers judges the
    // answers.
    for (int& a : answers)
        if (a < 0)
            a = 0;
    // When ConfirmAnswers fails, the dialog stays open so the user can change the answers.
    if (ConfirmAnswers(CFNKSettings::Find(), answers))
        accept();
}

} // namespace fnk::ui
