#include "CFNKMovieControl.h"

#include "AtomicFile.h"
#include "SwfCharacterLibrary.h"
#include "SwfParseError.h"
#include "SwfPlayer.h"
#include "SwfRenderer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CFNKMovieControl::CFNKMovieControl(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(&m_timer, &QTimer::timeout, this, &CFNKMovieControl::Step);
}

CFNKMovieControl::~CFNKMovieControl() = default;

bool CFNKMovieControl::SetMovie(const QString& path)
{
    m_timer.stop();
    m_player.reset();
    m_pending.clear();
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
