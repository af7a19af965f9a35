#pragma once
// The about box "バージョン情報": the edition's picture in the outline of
// its mask picture, no buttons; Enter, Escape or a click closes it.

#include <QDialog>
#include <QImage>

#include <functional>

namespace fnk::ui {

class CFNKAboutDlg : public QDialog {
    Q_OBJECT
public:
    CFNKAboutDlg(const std::function<QImage(int)>& pictures, bool primaryEdition, QWidget* parent = nullptr);
    /// The picture id shown (103 primary, 101 partner).
    int PictureId() const { return m_pictureId; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_pictureId;
    QImage m_picture;
};

} // namespace fnk::ui
