/*
 * Puts the prompter switch behind the windows: a single DialogPrompter maps each request onto the
 * program's message box, the save-date dialog or a Qt file dialog. Current returns it unless Set
 * has stored another prompter in a global pointer. AskSaveDateRepeatedly works through whichever
 * prompter it is handed and keeps asking until a cancel or an acceptable date. SavePeriodText
 * splits two yyyymmdd integers into the period sentence.
 */
#include "UserPrompter.h"

#include "CFNKMessageDlg.h"
#include "CFNKSaveDateDlg.h"

#include <QFileDialog>

namespace fnk::ui {

namespace {

// A window or script that keeps answering with impossible dates must not
// keep the user in the dialog for ever.
constexpr int kMaxQuestions = 1000;

class DialogPrompter : public UserPrompter {
public:
    // The return after the switch covers values outside the four enumerators, which get the error
    // box kind.
    static int KindOf(MessageForm form)
    {
        switch (form) {
        case MessageForm::Question: return CFNKMessageDlg::kQuestion;
        case MessageForm::SecondQuestion: return CFNKMessageDlg::kQuestionAlt;
        case MessageForm::Information: return CFNKMessageDlg::kPlainNotice;
        case MessageForm::Error: return CFNKMessageDlg::kNotice;
        }
        return CFNKMessageDlg::kNotice;
    }
    int ShowMessage(QWidget* parent, int messageId, MessageForm form, const QString& appended) override
    {
        // With appended text the message's own text is fetched and joined to it, so the box is
        // shown by text rather than by id.
        if (appended.isEmpty())
            return CFNKMessageDlg::ShowMessage(messageId, KindOf(form), parent);
        return CFNKMessageDlg::ShowText(CFNKMessageDlg::MessageText(messageId) + appended, KindOf(form), parent);
    }
    void ShowText(QWidget* parent, const QString& text) override
    {
        CFNKMessageDlg::ShowText(text, CFNKMessageDlg::kPlainNotice, parent);
    }
    std::optional<SaveDateChoice::Selection> AskSaveDate(QWidget* parent, bool primaryEdition,
                                                         SaveDateChoice::Selection initial) override
    {
        CFNKSaveDateDlg dialog(primaryEdition, initial, parent);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.Chosen();
    }
    QString ChooseTradeFile(QWidget* parent) override
    {
        return QFileDialog::getOpenFileName(parent, QStringLiteral("Fennock Trade File"), QString(),
                                            QStringLiteral("Fennock Trade File(*.trd)"));
    }
};

DialogPrompter& Dialogs()
{
    // Function-local static: made on first use and kept until the process ends.
    static DialogPrompter dialogs;
    return dialogs;
}

UserPrompter* g_prompter = nullptr;

} // namespace

UserPrompter::~UserPrompter() = default;

UserPrompter& UserPrompter::Current()
{
    return g_prompter ? *g_prompter : Dialogs();
}

void UserPrompter::Set(UserPrompter* prompter)
{
    // The pointer is stored without ownership, so a replaced prompter must be unset with
    // Set(nullptr) before it is destroyed, or Current would hand out a dangling reference.
    g_prompter = prompter;
}

QString AskSaveDateRepeatedly(UserPrompter& prompter, QWidget* parent, bool primaryEdition, int targetDate)
{
    // Computed once, so every round opens on the remembered date rather than on the rejected
    // choice.
    const SaveDateChoice::Selection initial = SaveDateChoice::InitialSelection(primaryEdition, targetDate);
    for (int asked = 0; asked < kMaxQuestions; ++asked) {
        const std::optional<SaveDateChoice::Selection> chosen = prompter.AskSaveDate(parent, primaryEdition, initial);
        if (!chosen)
            return {};
        const int date = SaveDateChoice::DateOf(primaryEdition, *chosen);
        if (SaveDateChoice::IsAcceptable(date))
            return QStringLiteral("%1").arg(date, 8, 10, QLatin1Char('0'));
    }
    // Running out of kMaxQuestions unacceptable answers ends like a cancel, with an empty string.
    return {};
}

QString SavePeriodText(int firstDate, int lastDate)
{
    // Dates are yyyymmdd integers: 20240305 gives 2024, 20240305 / 100 % 100 = 3 and 5, printed
    // without leading zeros.
    return QStringLiteral("%1年%2月%3日から%4年%5月%6日までです。")
        .arg(firstDate / 10000)
        .arg(firstDate / 100 % 100)
        .arg(firstDate % 100)
        .arg(lastDate / 10000)
        .arg(lastDate / 100 % 100)
        .arg(lastDate % 100);
}

} // namespace fnk::ui
