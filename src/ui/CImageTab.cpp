/*
 * Lays toggle buttons left to right, each at the sum of the widths before it, and sizes the strip
 * to the total width and the tallest tab. The tabs run with toggle mode off, and the strip sets
 * their up flags. OnTabClicked, reached from clicks or Select, asks the change handler, sets the
 * old tab up and the new one down, and emits CurrentChanged.
 */
#include "CImageTab.h"

#include "CImageToggleButton.h"

#include <algorithm>

CImageTab::CImageTab(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_NoSystemBackground);
}

CImageTab::~CImageTab() = default;

int CImageTab::AddTab(int width, int height, const CImageBitmap& selected, const CImageBitmap& normal,
                      const CImageBitmap& hover, const CImageBitmap& pressed, const CImageBitmap& disabled,
                      const CImageBitmap& shape, const QString& accessibleName)
{
    int x = 0;
    for (const TabEntry& t : m_tabs)
        x += t.width;
    auto* button = new CImageToggleButton(false, this, accessibleName);
    // Entry 4 is set first; SetPictures touches only entries 0 to 3 and the shape, so the selected
    // look survives.
    button->SetPicture(4, selected);
    button->SetPictures(normal, hover, pressed, disabled, shape);
    button->setGeometry(x, 0, width, height);
    button->show();
    const int index = static_cast<int>(m_tabs.size());
    // The index is captured at add time and equals the tab's place in m_tabs.
    connect(button, &QAbstractButton::clicked, this, [this, index] { OnTabClicked(index); });
    m_tabs.push_back({button, width, height});
    int stripHeight = height;
    for (const TabEntry& t : m_tabs)
        stripHeight = std::max(stripHeight, t.height);
    resize(x + width, stripHeight);
    // The first tab becomes current without asking the handler and without emitting
    // CurrentChanged.
    if (m_current < 0) {
        m_current = 0;
        button->SetUp(false);
    }
    return Count();
}

int CImageTab::AddTabIds(int width, int height, int selected, int normal, int hover, int pressed, int disabled,
                         int shape, const QString& accessibleName)
{
    CImageBitmap pictures[6];
    const int ids[6] = {selected, normal, hover, pressed, disabled, shape};
    for (int i = 0; i < 6; ++i)
        pictures[i].LoadFromResource(ids[i]);
    return AddTab(width, height, pictures[0], pictures[1], pictures[2], pictures[3], pictures[4], pictures[5],
                  accessibleName);
}

void CImageTab::SetSelectedLook(int index, const CImageBitmap& selected)
{
    if (auto* b = TabButton(index))
        b->SetPicture(4, selected);
}

QRegion CImageTab::Outline() const
{
    QRegion outline;
    int x = 0;
    for (const TabEntry& t : m_tabs) {
        // Shifting by the running width puts each outline where setGeometry placed its button.
        outline += t.button->Outline().translated(x, 0);
        x += t.width;
    }
    return outline;
}

void CImageTab::Select(int index)
{
    OnTabClicked(index);
}

void CImageTab::SetTabState(int index, int state)
{
    if (auto* b = TabButton(index))
        b->SetState(state);
}

CImageToggleButton* CImageTab::TabButton(int index) const
{
    return index >= 0 && index < Count() ? m_tabs[static_cast<size_t>(index)].button : nullptr;
}

void CImageTab::OnTabClicked(int index)
{
    // A click on the current tab or on an out-of-range index does nothing, and a handler that
    // returns false keeps the old tab.
    if (index < 0 || index >= Count() || index == m_current)
        return;
    if (m_onChange && !m_onChange(index))
        return;
    if (auto* old = TabButton(m_current))
        old->SetUp(true);
    TabButton(index)->SetUp(false);
    m_current = index;
    emit CurrentChanged(index);
}
