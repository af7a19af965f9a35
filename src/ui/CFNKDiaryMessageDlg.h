#pragma once
// The speech balloon of the diary: a kept Fennock's message in a balloon
// shape, word-wrapped with an ellipsis when it does not fit. It takes the
// mouse while shown; the first left button press anywhere closes it.

#include <QImage>
#include <QRegion>
#include <QString>
#include <QWidget>

class CFNKDiaryMessageDlg : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 116, kHeight = 80;

    explicit CFNKDiaryMessageDlg(QWidget* parent = nullptr);
    ~CFNKDiaryMessageDlg() override;

    /// Shows the text with the balloon's top-left at the screen position.
    void ShowMessage(const QString& text, const QPoint& topLeft);
    /// The text as drawn (cut with an ellipsis when needed).
    QString ShownText() const { return m_shown; }
    /// The balloon's outline.
    QRegion Outline() const { return m_outline; }

signals:
    void Closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString m_shown;
    QRegion m_outline;
};
