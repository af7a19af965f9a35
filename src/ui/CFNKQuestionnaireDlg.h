#pragma once
// The questionnaire "アンケート": six drop-down lists whose answers are kept
// in the settings as list indices and sent to the service by the caller.
// Confirm writes every answered list at once and closes only when all six
// are answered; Cancel writes nothing. The dialog is modal, centred and
// brought in front of other programs when shown.

#include "QuestionnaireAnswers.h"
#include "SettingLock.h"

#include <QDialog>

#include <array>

class QComboBox;
class QPushButton;

namespace fnk::ui {

class CFNKQuestionnaireDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 436;
    static constexpr int kHeight = 244;
    // Control ids of the lists and buttons.
    static constexpr int kSexListId = 1034, kAgeListId = 1018, kOccupationListId = 1019,
                         kEnvironmentListId = 1035, kAddressListId = 1024, kMagazineListId = 1025;

    explicit CFNKQuestionnaireDlg(SettingLockFactory lock = {}, QWidget* parent = nullptr);
    ~CFNKQuestionnaireDlg() override;

    QComboBox* List(Question question) const { return m_lists[static_cast<size_t>(question)]; }
    QPushButton* ConfirmButton() const { return m_confirm; }
    QPushButton* CancelButton() const { return m_cancel; }
    bool HoldsSettingLock() const { return m_lock != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Confirm();
    std::array<QComboBox*, kQuestionCount> m_lists{};
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    SettingLockHandle m_lock;
};

} // namespace fnk::ui
