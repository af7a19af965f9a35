#include "CFNKMovieControl.h"

#include "AtomicFile.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

CFNKMovieControl::CFNKMovieControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    connect(&m_timer, &QTimer::timeout, this, &CFNKMovieControl::Step);
}

CFNKMovieControl::~CFNKMovieControl() = default;

bool CFNKMovieControl::SetMovie(const QString& path)
{
    m_timer.stop();
    m_player.reset();
    m_pending.clear();
    // A press held over the old movie belongs to no button of the new one.
    m_pressTaken = false;
    unsetCursor();
    m_path = path;
    auto bytes = fnk::ReadFileBounded(path.toStdString(), kMaxMovieBytes);
    bool ok = false;
    if (bytes) {
        try {
            auto library = fnk::swf::SwfCharacterLibrary::Load(*bytes);
            m_player = std::make_unique<fnk::swf::SwfPlayer>(
                library, [this](const std::string& c, const std::string& a) { m_pending.emplace_back(c, a); });
            m_player->SetLoop(m_loop);
            if (!m_playing)
                m_player->Stop();
            ok = true;
        } catch (const fnk::swf::SwfParseError&) {
            m_player.reset();
        }
    }
    StartTimer();
    update();
    // Commands of the first frame reach listeners after this call returns,
    // so a listener may load another movie safely.
    if (!m_pending.empty())
        QTimer::singleShot(0, this, &CFNKMovieControl::EmitPending);
    return ok;
}

void CFNKMovieControl::SetLoop(bool loop)
{
    m_loop = loop;
    if (m_player)
        m_player->SetLoop(loop);
}

void CFNKMovieControl::SetMenu(bool menu)
{
    m_menu = menu;
    setContextMenuPolicy(menu ? Qt::PreventContextMenu : Qt::NoContextMenu);
}

void CFNKMovieControl::Play()
{
    m_playing = true;
    if (m_player)
        m_player->Play();
    StartTimer();
}

void CFNKMovieControl::Stop()
{
    m_playing = false;
    if (m_player)
        m_player->Stop();
    m_timer.stop();
}

bool CFNKMovieControl::IsPlaying() const { return m_player && m_player->IsPlaying(); }

int CFNKMovieControl::CurrentFrame() const { return m_player ? m_player->CurrentFrame() : -1; }

void CFNKMovieControl::StartTimer()
{
    if (!m_player || !m_playing)
        return;
    double rate = m_player->Library().Header().frameRate;
    // A rate of 0 means "as fast as possible" to players; 120 is plenty.
    rate = rate <= 0 ? 120 : std::clamp(rate, 1.0, 120.0);
    m_timer.start(static_cast<int>(std::lround(1000.0 / rate)));
}

void CFNKMovieControl::Step()
{
    if (!m_player)
        return;
    // Sprites keep playing even when the main timeline has stopped.
    m_player->Tick();
    update();
    EmitPending();
}

void CFNKMovieControl::EmitPending()
{
    auto pending = std::move(m_pending);
    m_pending.clear();
    for (const auto& [command, args] : pending) {
        const QString c = QString::fromStdString(command), a = QString::fromStdString(args);
        emit FSCommand(c, a);
        if (c == QLatin1String("fennock"))
            emit FennockCommand(a);
    }
}

QImage CFNKMovieControl::PaintFrame(QSize size) const
{
    if (!m_player) {
        QImage blank(size, QImage::Format_ARGB32_Premultiplied);
        if (!blank.isNull())
            blank.fill(Qt::white);
        return blank;
    }
    if (size.isEmpty() || size.width() > fnk::swf::kMaxRenderSide || size.height() > fnk::swf::kMaxRenderSide)
        return {};
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return frame;
    // A frame decodes only a share of a large bitmap; while one is left
    // unfinished the control keeps drawing, even with the movie stopped.
    fnk::swf::RenderStats stats;
    fnk::swf::SwfRenderer::RenderInto(*m_player, frame, true, &stats, fnk::swf::BitmapDecoding::Frame);
    if (stats.deferredBitmaps > 0 && !m_timer.isActive())
        QTimer::singleShot(kUnfinishedRepaintMs, this, [this] { const_cast<CFNKMovieControl*>(this)->update(); });
    return frame;
}

void CFNKMovieControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    QImage frame = PaintFrame(QSize(static_cast<int>(width() * dpr), static_cast<int>(height() * dpr)));
    frame.setDevicePixelRatio(dpr);
    p.drawImage(0, 0, frame);
}

QPointF CFNKMovieControl::ToMovie(QPointF controlPoint) const
{
    if (!m_player)
        return controlPoint;
    // The inverse of the renderer's placement: the frame rectangle (twips)
    // scaled by the smaller of the two ratios and centred in the control.
    const fnk::swf::Rect& frame = m_player->Library().Header().frame;
    const double w = std::max(1, width()), h = std::max(1, height());
    const double fw = frame.Width() > 0 ? frame.Width() : 20.0 * w;
    const double fh = frame.Height() > 0 ? frame.Height() : 20.0 * h;
    const double scale = std::min(w / fw, h / fh);
    const double ox = (w - fw * scale) / 2 - (frame.Width() > 0 ? frame.xMin : 0) * scale;
    const double oy = (h - fh * scale) / 2 - (frame.Height() > 0 ? frame.yMin : 0) * scale;
    return {(controlPoint.x() - ox) / scale / 20.0, (controlPoint.y() - oy) / scale / 20.0};
}

bool CFNKMovieControl::OverButton() const { return m_player && m_player->OverButton(); }

void CFNKMovieControl::MovePointer(QPointF controlPoint)
{
    if (!m_player)
        return;
    const QPointF stage = ToMovie(controlPoint);
    m_player->MouseMove(stage.x(), stage.y());
}

void CFNKMovieControl::AfterInput()
{
    if (OverButton())
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    update();
    // Last: a listener may load another movie in place of this one.
    EmitPending();
}

void CFNKMovieControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_player) {
        event->ignore();
        return;
    }
    MovePointer(event->position());
    AfterInput();
}

void CFNKMovieControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_player) {
        // Right-clicks (and anything without a movie) are the parent's.
        event->ignore();
        return;
    }
    m_leftDown = true;
    m_pressPos = event->position().toPoint();
    MovePointer(event->position());
    m_pressTaken = m_player->OverButton();
    m_player->MouseButton(true);
    AfterInput();
}

void CFNKMovieControl::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_leftDown) {
        event->ignore();
        return;
    }
    m_leftDown = false;
    const bool taken = m_pressTaken;
    m_pressTaken = false;
    const QPoint pos = event->position().toPoint();
    if (m_player) {
        MovePointer(event->position());
        m_player->MouseButton(false);
        AfterInput();
    }
    if (!taken && (pos - m_pressPos).manhattanLength() <= kClickSlop && rect().contains(pos))
        emit Clicked(pos);
}

void CFNKMovieControl::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_player || m_leftDown)
        return;
    // Far outside the stage: the button under the pointer rolls out.
    m_player->MouseMove(-1.0e6, -1.0e6);
    AfterInput();
}
