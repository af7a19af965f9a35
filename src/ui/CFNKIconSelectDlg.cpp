/*
 * Offers one toggle button per icon, laid out four to a row; a click passes the icon's index to
 * Select, which puts exactly that button down and all others up. Close writes the selection to the
 * settings and accepts the dialog. The setting lock comes from the factory at the end of
 * construction and is held in m_lock for the dialog's lifetime.
 */
#include "CFNKIconSelectDlg.h"

#include "UiFonts.h"
#include "IconPictures.h"
#include "PictureIds.h"

#include "data/CFNKSettings.h"

#include "CImageBitmap.h"
#include "CImageToggleButton.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace fnk::ui {


CFNKIconSelectDlg::CFNKIconSelectDlg(std::function<QImage(int)> pictures, int currentIcon, SettingLockFactory lock,
                                     QWidget* parent)
    : QDialog(parent), m_selection(currentIcon >= 0 && currentIcon < fnk::pictures::kIconCount ? currentIcon : 0)
{
    setWindowTitle(QStringLiteral("アイコンの選択"));
    setObjectName(QStringLiteral("iconSelect"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setFont(DialogFont());
    auto* prompt = new QLabel(QStringLiteral("アイコンを選んでください。"), this);
    prompt->setGeometry(18, 8, kWidth - 36, 18);
    for (int i = 0; i < fnk::pictures::kIconCount; ++i) {
        CImageBitmap normal, highlighted;
        if (pictures) {
            normal.SetImage(pictures(fnk::pictures::IconPicture(i)));
            highlighted.SetImage(pictures(fnk::pictures::IconHighlight(i)));
        }
        // Up: the picture; down (the selection): the highlighted picture.
        auto* button = new CImageToggleButton(false, this, QStringLiteral("アイコン %1").arg(i + 1));
        button->SetPictures(normal, highlighted, highlighted, normal, normal);
        button->SetPicture(4, highlighted);
        // Columns and rows follow a 44-pixel pitch: icon 5 sits in column 1, row 1, at (62, 77).
        button->move(18 + 44 * (i % 4), 33 + 44 * (i / 4));
        button->setObjectName(QStringLiteral("icon%1").arg(i));
        connect(button, &QAbstractButton::clicked, this, [this, i] { Select(i); });
        m_buttons.push_back(button);
    }
    m_close = new QPushButton(QStringLiteral("閉じる"), this);
    m_close->setGeometry(kWidth - 18 - 80, 175, 80, 24);
    m_close->setDefault(true);
    m_close->setAccessibleName(QStringLiteral("閉じる"));
    connect(m_close, &QPushButton::clicked, this, &CFNKIconSelectDlg::CloseAndStore);
    // Select runs only after every button exists, so the current icon's button starts down.
    Select(m_selection);
    if (lock)
        m_lock = lock();
}

CFNKIconSelectDlg::~CFNKIconSelectDlg() = default;

void CFNKIconSelectDlg::Select(int icon)
{
    m_selection = icon;
    for (int i = 0; i < static_cast<int>(m_buttons.size()); ++i)
        static_cast<CImageToggleButton*>(m_buttons[static_cast<size_t>(i)])->SetUp(i != icon);
}

bool CFNKIconSelectDlg::IsHighlighted(int icon) const
{
    // at() throws std::out_of_range for an icon index with no button.
    return !static_cast<const CImageToggleButton*>(m_buttons.at(static_cast<size_t>(icon)))->IsUp();
}

void CFNKIconSelectDlg::CloseAndStore()
{
    if (auto* settings = CFNKSettings::Find())
        settings->WriteIconId(m_selection);
    accept();
}

} // namespace fnk::ui
