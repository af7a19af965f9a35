/*
 * Implements a picture push button. Mouse events become the four Event values, and DispatchEvent
 * hands them to the handler for the current State. The handlers call SetState, which tracks the
 * modelled capture, enables or disables the widget and schedules a repaint. paintEvent draws the
 * entry that EntryForState picks into a white buffer and copies it through the outline. ApplyShape
 * builds that outline once from the shape picture, and it serves as widget mask, paint clip and
 * hit test.
 */
#include "CImageButton.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

CImageButton::CImageButton(QWidget* parent, const QString& accessibleName) : QAbstractButton(parent)
{
    // Tracking lets moves without a pressed button reach mouseMoveEvent, which is how Normal turns
    // into Hover.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_NoSystemBackground);
    if (!accessibleName.isEmpty()) {
        setAccessibleName(accessibleName);
        // The text mirrors the accessible name; without a name both keep their defaults.
        setText(accessibleName);
    }
}

CImageButton::~CImageButton() = default;

void CImageButton::SetPictures(const CImageBitmap& normal, const CImageBitmap& hover, const CImageBitmap& pressed,
                               const CImageBitmap& disabled, const CImageBitmap& shape)
{
    SetPicture(0, normal);
    SetPicture(1, hover);
    SetPicture(2, pressed);
    SetPicture(3, disabled);
    // The shape is replaced, but ApplyShape keeps an outline it has already built, so only the
    // size follows a new shape.
    m_shape = shape;
    ApplyShape();
}

void CImageButton::SetPictureIds(int normal, int hover, int pressed, int disabled, int shape)
{
    // All five pictures load before any is set, so a ResourceError from any id leaves the button
    // unchanged.
    CImageBitmap pictures[5];
    const int ids[5] = {normal, hover, pressed, disabled, shape};
    for (int i = 0; i < 5; ++i)
        pictures[i].LoadFromResource(ids[i]);
    SetPictures(pictures[0], pictures[1], pictures[2], pictures[3], pictures[4]);
}

void CImageButton::SetPictureWithMask(int entry, const CImageBitmap& image, const CImageBitmap& mask,
                                      QColor background)
{
    if (entry < 0 || entry >= kEntries)
        return;
    Entry& e = m_entries[static_cast<size_t>(entry)];
    e.image = image;
    e.mask = mask;
    e.hasMask = !mask.IsEmpty();
    // An entry counts as set only when its image has pixels; an empty mask makes the entry draw
    // without masking.
    e.set = !image.IsEmpty();
    e.background = background;
    update();
}

void CImageButton::SetPicture(int entry, const CImageBitmap& image)
{
    if (entry < 0 || entry >= kEntries)
        return;
    Entry& e = m_entries[static_cast<size_t>(entry)];
    e.image = image;
    e.mask.Clear();
    e.hasMask = false;
    e.set = !image.IsEmpty();
    update();
}

void CImageButton::SetEntryBackground(int entry, QColor background)
{
    if (entry < 0 || entry >= kEntries)
        return;
    m_entries[static_cast<size_t>(entry)].background = background;
    update();
}

bool CImageButton::HasEntry(int entry) const
{
    return entry >= 0 && entry < kEntries && m_entries[static_cast<size_t>(entry)].set;
}

void CImageButton::SetTransparentColour(int64_t colour)
{
    // The colour is only stored. It takes effect at the next ApplyShape, and only if no outline
    // has been built yet.
    m_transparent = colour;
}

void CImageButton::ApplyShape()
{
    if (!m_hasRegion) {
        // An empty shape picture gives no region, so there is no mask and no resize, and hit
        // testing uses the whole rectangle.
        if (auto region = m_shape.MakeRegion(m_transparent)) {
            m_region = *region;
            m_hasRegion = true;
            setMask(m_region);
        }
    }
    if (!m_shape.IsEmpty())
        resize(m_shape.Width(), m_shape.Height());
}

int CImageButton::EntryForState(int state) const
{
    // Maps state to entry: 0→0, 1→1, 2→2, 3 (pressed outside)→0, 4 (disabled)→3. For example,
    // state 4 with entry 3 unset draws entry 0, and state 7 also draws entry 0.
    static constexpr int kEntryOfState[] = {0, 1, 2, 0, 3};
    const int entry = state >= 0 && state <= 4 ? kEntryOfState[state] : 0;
    return HasEntry(entry) ? entry : 0;
}

void CImageButton::SetState(int state)
{
    if (state == m_state || state < Normal || state > Disabled)
        return;
    // For example, Normal to Hover takes the capture, Hover to Pressed keeps it, and Pressed to
    // Normal releases it.
    if (state == Normal || state == Disabled)
        m_capture = false;
    else if (m_state == Normal)
        m_capture = true;
    const bool wasDisabled = m_state == Disabled;
    m_state = state;
    // Disabling the widget stops QAbstractButton input; leaving state 4 for any other state turns
    // it back on.
    if (state == Disabled)
        setEnabled(false);
    else if (wasDisabled)
        setEnabled(true);
    update();
}

void CImageButton::DispatchEvent(int event)
{
    switch (m_state) {
    case Normal: OnNormalEvent(event); break;
    case Hover: OnHoverEvent(event); break;
    case Pressed: OnPressedEvent(event); break;
    case PressedOutside: OnPressedOutsideEvent(event); break;
    default: break;   // disabled: no event changes anything
    }
}

void CImageButton::OnNormalEvent(int event)
{
    if (event == PointerInside)
        SetState(Hover);
}

void CImageButton::OnHoverEvent(int event)
{
    if (event == PointerOutside)
        SetState(Normal);
    else if (event == ButtonDown)
        SetState(Pressed);
}

void CImageButton::OnPressedEvent(int event)
{
    if (event == PointerOutside) {
        SetState(PressedOutside);
    } else if (event == ButtonUp) {
        SetState(Hover);
        m_capture = true;   // keeps watching so that leaving is seen
    }
}

void CImageButton::OnPressedOutsideEvent(int event)
{
    if (event == PointerInside)
        SetState(Pressed);
    else if (event == ButtonUp)
        SetState(Normal);
}

void CImageButton::CaptureLost()
{
    if (!m_capture)
        return;
    // From Pressed this gives PressedOutside and then Normal. From Hover it gives Normal, and the
    // button-up is then ignored.
    DispatchEvent(PointerOutside);
    DispatchEvent(ButtonUp);
    m_capture = false;
}

void CImageButton::DrawEntry(QPainter& painter, int entry)
{
    Entry& e = m_entries[static_cast<size_t>(entry)];
    if (e.hasMask) {
        // Over a white background, a black mask pixel ANDs to black and the image's colour ORs
        // onto it. A white mask pixel keeps the background, which shows where the image is black.
        painter.fillRect(rect(), e.background);
        e.mask.Draw(painter, RasterOp::SrcAnd);
        e.image.Draw(painter, RasterOp::SrcPaint);
    } else {
        e.image.Draw(painter, RasterOp::SrcCopy);
    }
}

void CImageButton::DrawItem(QPainter& painter)
{
    DrawEntry(painter, EntryForState(m_state));
}

void CImageButton::paintEvent(QPaintEvent*)
{
    // Raster operations need a raster target: draw into an image first.
    QImage buffer(size(), QImage::Format_RGB32);
    // The buffer has the widget's size; pixels the entry does not cover stay white.
    buffer.fill(Qt::white);
    {
        QPainter p(&buffer);
        if (m_hasRegion)
            p.setClipRegion(m_region);
        DrawItem(p);
    }
    QPainter out(this);
    if (m_hasRegion)
        out.setClipRegion(m_region);
    // The second clip limits the copy to the outline too, since the buffer is a full rectangle.
    out.drawImage(0, 0, buffer);
}

void CImageButton::mousePressEvent(QMouseEvent* event)
{
    if (m_state == Disabled)
        return;
    // The base class runs first so its own pressed state is set; only the left button drives the
    // table.
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        DispatchEvent(ButtonDown);
}

void CImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state == Disabled)
        return;
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    // The capture is cleared before ButtonUp; the Pressed handler takes it again when it moves to
    // Hover.
    m_capture = false;
    QAbstractButton::mouseReleaseEvent(event);   // clicks when released inside
    DispatchEvent(ButtonUp);
}

void CImageButton::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractButton::mouseMoveEvent(event);
    if (m_state == Disabled)
        return;
    // Inside means inside the outline, so a point within the rectangle but in the shape's
    // transparent part counts as outside.
    DispatchEvent(hitButton(event->position().toPoint()) ? PointerInside : PointerOutside);
}

void CImageButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    // Only Hover reacts to leaving; the pressed states follow the moves and the button-up instead.
    if (m_state == Hover)
        DispatchEvent(PointerOutside);
}

void CImageButton::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // Losing window activation is treated as losing the capture.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        CaptureLost();
}

bool CImageButton::hitButton(const QPoint& pos) const
{
    return m_hasRegion ? m_region.contains(pos) : rect().contains(pos);
}

QSize CImageButton::sizeHint() const
{
    // Without a shape picture the hint falls back to 16 by 16.
    return m_shape.IsEmpty() ? QSize(16, 16) : m_shape.Size();
}
