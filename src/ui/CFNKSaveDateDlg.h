#pragma once
// The save-date dialog: the question, the edition's month list and the day
// list. It answers one selection; asking again until the date is valid is
// AskSaveDateRepeatedly's (UserPrompter.h).

#include "SaveDateChoice.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

class CFNKSaveDateDlg : public QDialog {
    Q_OBJECT

public:
    CFNKSaveDateDlg(bool primaryEdition, fnk::ui::SaveDateChoice::Selection initial, QWidget* parent = nullptr);
    ~CFNKSaveDateDlg() override;

    fnk::ui::SaveDateChoice::Selection Chosen() const;
    QComboBox* MonthList() const { return m_months; }
    QComboBox* DayList() const { return m_days; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_question = nullptr;
    QComboBox* m_months = nullptr;
    QComboBox* m_days = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};
