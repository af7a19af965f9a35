#include "CFNKIconSelectDlg.h"

#include "UiFonts.h"
#include "IconPictures.h"

#include "data/CFNKSettings.h"

#include <QAbstractButton>
#include <QPainter>
#include <QPushButton>

namespace fnk::ui {

namespace {

/// One icon: its picture, or the highlighted picture when it is the selection.
class IconChoiceButton : public QAbstractButton {
public:
    IconChoiceButton(QImage normal, QImage highlighted, QWidget* parent)
        : QAbstractButton(parent), m_normal(std::move(normal)), m_highlighted(std::move(highlighted))
    {
        setCheckable(true);
        const QImage& size = m_normal.isNull() ? m_highlighted : m_normal;
        setFixedSize(size.isNull() ? QSize(40, 40) : size.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QImage& image = isChecked() ? m_highlighted : m_normal;
        if (!image.isNull())
            painter.drawImage(0, 0, image);
        else
            painter.fillRect(rect(), isChecked() ? palette().highlight() : palette().button());
    }

private:
    QImage m_normal;
    QImage m_highlighted;
};

} // namespace

CFNKIconSelectDlg::CFNKIconSelectDlg(std::function<QImage(int)> pictures, int currentIcon, SettingLockFactory lock,
                                     QWidget* parent)
    : QDialog(parent), m_selection(currentIcon >= 0 && currentIcon < fnk::pictures::kIconCount ? currentIcon : 0)
{
    setWindowTitle(QStringLiteral("アイコンの選択"));
    setObjectName(QStringLiteral("iconSelect"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setFont(DialogFont());
    for (int i = 0; i < fnk::pictures::kIconCount; ++i) {
        QImage normal = pictures ? pictures(IconPictureId(i)) : QImage();
        QImage highlighted = pictures ? pictures(IconHighlightId(i)) : QImage();
        auto* button = new IconChoiceButton(std::move(normal), std::move(highlighted), this);
        button->move(18 + 44 * (i % 4), 33 + 44 * (i / 4));
        button->setAccessibleName(QStringLiteral("アイコン %1").arg(i + 1));
        button->setObjectName(QStringLiteral("icon%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { Select(i); });
        m_buttons.push_back(button);
    }
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setGeometry(kWidth - 18 - 80, 175, 80, 24);
    m_close->setDefault(true);
    m_close->setAccessibleName(QStringLiteral("閉じる"));
    connect(m_close, &QPushButton::clicked, this, &CFNKIconSelectDlg::CloseAndStore);
    Select(m_selection);
    if (lock)
        m_lock = lock();
}

CFNKIconSelectDlg::~CFNKIconSelectDlg() = default;

void CFNKIconSelectDlg::Select(int icon)
{
    m_selection = icon;
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        m_buttons[static_cast<size_t>(i)]->setChecked(i == icon);
}

void CFNKIconSelectDlg::CloseAndStore()
{
    if (auto* settings = CFNKSettings::Find())
        settings->WriteIconId(m_selection);
    accept();
}

} // namespace fnk::ui
