/*
 * Adds an up flag to CImageButton. While up it draws the base way; while down it draws entry 4 (or
 * entry 0 when 4 is unset), clipped to the shape's region made with white.
 */
#include "CImageToggleButton.h"

#include <QPainter>

CImageToggleButton::CImageToggleButton(bool toggleMode, QWidget* parent, const QString& accessibleName)
    : CImageButton(parent, accessibleName), m_toggleMode(toggleMode)
{
    setCheckable(false);
}

void CImageToggleButton::SetUp(bool up)
{
    if (up == m_up)
        return;
    m_up = up;
    setAccessibleDescription(up ? QString() : QStringLiteral("selected"));
    update();
}

void CImageToggleButton::DrawItem(QPainter& painter)
{
    if (m_up) {
        CImageButton::DrawItem(painter);
        return;
    }
    if (!m_hasWhiteRegion) {
        // Built once with white, whatever colour SetTransparentColour gave the base outline.
        if (auto region = m_shape.MakeRegion(0xFFFFFF)) {
            m_whiteRegion = *region;
            m_hasWhiteRegion = true;
        }
    }
    painter.save();
    if (m_hasWhiteRegion)
        painter.setClipRegion(m_whiteRegion);
    DrawEntry(painter, HasEntry(4) ? 4 : 0);
    painter.restore();
}

void CImageToggleButton::OnPressedEvent(int event)
{
    // The flag flips before the base handler moves the state to Hover.
    if (m_toggleMode && event == ButtonUp)
        SetUp(!m_up);
    CImageButton::OnPressedEvent(event);
}
