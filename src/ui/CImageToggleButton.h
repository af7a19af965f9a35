#pragma once
// CImageToggleButton: a CImageButton with an up flag. While up it draws as
// a CImageButton; while down it draws entry 4 (the selected look), clipped
// to its shape made with white. In toggle mode a button-up while pressed
// flips the flag; tabs use it with toggle mode off and set the flag
// themselves (SetUp).

#include "CImageButton.h"

class CImageToggleButton : public CImageButton {
    Q_OBJECT

public:
    explicit CImageToggleButton(bool toggleMode, QWidget* parent = nullptr, const QString& accessibleName = {});

    bool IsUp() const noexcept { return m_up; }
    bool ToggleMode() const noexcept { return m_toggleMode; }
    /// Sets the up flag; redraws only when it changes.
    void SetUp(bool up);

protected:
    void DrawItem(QPainter& painter) override;
    void OnPressedEvent(int event) override;

private:
    bool m_up = true;
    bool m_toggleMode = false;
    QRegion m_whiteRegion;
    bool m_hasWhiteRegion = false;
};
