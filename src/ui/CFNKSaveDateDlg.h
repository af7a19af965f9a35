#pragma once
// The save-date dialog: the question, the edition's month list and the day
// list. It answers one selection; asking again until the date is valid is
// AskSaveDateRepeatedly's (UserPrompter.h).

#include "CImageBitmap.h"
#include "SaveDateChoice.h"

#include <QDialog>

class QComboBox;
class QLabel;
class CImageButton;

class CFNKSaveDateDlg : public QDialog {
    Q_OBJECT

public:
    CFNKSaveDateDlg(bool primaryEdition, fnk::ui::SaveDateChoice::Selection initial, QWidget* parent = nullptr);
    ~CFNKSaveDateDlg() override;

    fnk::ui::SaveDateChoice::Selection Chosen() const;
    QComboBox* MonthList() const { return m_months; }
    QComboBox* DayList() const { return m_days; }
    CImageButton* OkButton() const { return m_ok; }
    CImageButton* CancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_question = nullptr;
    QComboBox* m_months = nullptr;
    QComboBox* m_days = nullptr;
    CImageButton* m_ok = nullptr;
    CImageButton* m_cancel = nullptr;
    CImageBitmap m_background;
};
