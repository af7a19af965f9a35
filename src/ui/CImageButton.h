#pragma once
// CImageButton: a push button drawn from pictures whose outline follows a
// shape picture. Windows make one per button:
//   auto* ok = new CImageButton(this, QStringLiteral("OK"));   // accessible name
//   ok->SetPictureIds(kOkNormal, kOkHover, kOkPressed, kOkNormal, kOkShape);
//   ok->move(310, 112);
//   connect(ok, &QAbstractButton::clicked, this, &MyWindow::OnOk);
// The shape picture's pixels that differ from the transparent colour (white
// by default) are the button: they are its mask, its clip and its hit test.
//
// Visual states: 0 normal, 1 hover, 2 pressed, 3 pressed with the pointer
// outside, 4 disabled. Picture entries: 0 normal, 1 hover, 2 pressed, 3 the
// disabled look (state 4), 4 the selected look of a toggle button. State 3
// draws entry 0; an entry that is not set falls back to entry 0.

#include "CImageBitmap.h"

#include <QAbstractButton>
#include <QColor>
#include <QRegion>

#include <array>
#include <optional>

class CImageButton : public QAbstractButton {
    Q_OBJECT

public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, PressedOutside = 3, Disabled = 4 };
    enum Event { PointerInside = 0, PointerOutside = 1, ButtonDown = 2, ButtonUp = 3 };
    static constexpr int kEntries = 5;

    explicit CImageButton(QWidget* parent = nullptr, const QString& accessibleName = {});
    ~CImageButton() override;

    /// The four looks for states 0 to 3 without masks, and the shape; then
    /// ApplyShape.
    void SetPictures(const CImageBitmap& normal, const CImageBitmap& hover, const CImageBitmap& pressed,
                     const CImageBitmap& disabled, const CImageBitmap& shape);
    /// The same from the picture library (raises ResourceError).
    void SetPictureIds(int normal, int hover, int pressed, int disabled, int shape);
    /// One entry drawn through a mask over the background colour: the mask
    /// is ANDed onto the background, then the image ORed onto that.
    void SetPictureWithMask(int entry, const CImageBitmap& image, const CImageBitmap& mask,
                            QColor background = QColor(255, 255, 255));
    void SetPicture(int entry, const CImageBitmap& image);
    /// Changes only the background colour of an entry drawn with a mask.
    void SetEntryBackground(int entry, QColor background);
    bool HasEntry(int entry) const;

    /// The colour of the shape picture that lies outside the button
    /// (platform red-green-blue word, red in the low byte).
    virtual void SetTransparentColour(int64_t colour);
    /// Builds the outline once from the shape picture, installs it as the
    /// mask and sizes the button to the shape picture without moving it.
    virtual void ApplyShape();
    /// The outline (empty before ApplyShape).
    const QRegion& Outline() const noexcept { return m_region; }

    int CurrentState() const noexcept { return m_state; }
    /// Moves to a state; nothing happens when it does not change. Moving to
    /// 0 or 4 releases the capture, moving out of 0 takes it; 4 also
    /// refuses input until the state leaves 4 again.
    virtual void SetState(int state);
    /// Feeds one event through the state table.
    virtual void DispatchEvent(int event);
    /// Whether the button holds the (modelled) mouse capture.
    bool HasCapture() const noexcept { return m_capture; }
    /// The capture went to another window: the pointer counts as gone and
    /// the button as released.
    void CaptureLost();

    /// The entry a state draws.
    int EntryForState(int state) const;

protected:
    struct Entry {
        CImageBitmap image;
        CImageBitmap mask;
        bool hasMask = false;
        bool set = false;
        QColor background{255, 255, 255};
    };

    /// Draws the button into the painter (clipped to the outline).
    virtual void DrawItem(QPainter& painter);
    void DrawEntry(QPainter& painter, int entry);

    // The per-state handlers of the state table.
    virtual void OnNormalEvent(int event);
    virtual void OnHoverEvent(int event);
    virtual void OnPressedEvent(int event);
    virtual void OnPressedOutsideEvent(int event);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    QSize sizeHint() const override;

    std::array<Entry, kEntries> m_entries;
    CImageBitmap m_shape;
    QRegion m_region;
    bool m_hasRegion = false;
    int64_t m_transparent = 0xFFFFFF;
    int m_state = Normal;
    bool m_capture = false;
};
