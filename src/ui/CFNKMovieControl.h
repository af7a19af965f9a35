#pragma once
// The movie control: shows an SWF movie file in a widget and plays it with
// the movie engine, in place of the player control the program was built
// around. It loops when asked, has no context menu of its own (right-clicks
// reach the parent), reports a player version, paints its current frame at
// any size, and raises the movie's FSCommand calls as a signal, with a
// separate signal for the "fennock" command the program acts on.
//
// The mouse reaches the movie: moves, left presses and releases over the
// control go to the player in stage coordinates (the control's picture is
// the whole stage scaled with its aspect kept and centred), so the movie's
// own buttons light up, press and run their actions, and the pointer turns
// into the hand over them. A left click that none of the movie's buttons
// took is raised as Clicked for the window around the movie.

#include <QImage>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fnk::swf {
class SwfPlayer;
}

class CFNKMovieControl : public QWidget {
    Q_OBJECT

public:
    /// The SWF version this engine plays, reported as FlashVersion's major part.
    static constexpr int kMajorVersion = 8;
    static constexpr int kMaxMovieBytes = 64 * 1024 * 1024;
    /// How soon a stopped control draws again while a large bitmap is
    /// still being decoded.
    static constexpr int kUnfinishedRepaintMs = 40;

    explicit CFNKMovieControl(QWidget* parent = nullptr);
    ~CFNKMovieControl() override;

    /// Loads and shows the movie file from its first frame. The bytes are
    /// read at once, so the file may be deleted afterwards. False (and an
    /// empty control) when the file cannot be read or is not a movie.
    bool SetMovie(const QString& path);
    QString Movie() const { return m_path; }
    /// Whether the movie starts over after its last frame.
    void SetLoop(bool loop);
    bool Loop() const { return m_loop; }
    /// The control never shows a menu; false also hands right-clicks to the parent.
    void SetMenu(bool menu);
    bool Menu() const { return m_menu; }
    void Play();
    void Stop();
    bool IsPlaying() const;
    /// The player version as major << 16 | minor (4 or more in the major part).
    int FlashVersion() const { return kMajorVersion << 16; }
    /// 0-based frame shown, -1 without a movie.
    int CurrentFrame() const;
    /// The current frame drawn at `size` (whole stage, aspect kept, centred).
    QImage PaintFrame(QSize size) const;
    /// Advances one frame as the timer does (for callers that drive it).
    void Step();

    /// A point of the control in the movie's stage pixels (the player's
    /// input space); the control's point as it is without a movie.
    QPointF ToMovie(QPointF controlPoint) const;
    /// Whether the pointer was over one of the movie's buttons at the last
    /// mouse event.
    bool OverButton() const;
    /// How far (Manhattan, in pixels) a press may move and still be a click.
    static constexpr int kClickSlop = 4;

signals:
    /// A movie called the host: FSCommand (command, arguments).
    void FSCommand(const QString& command, const QString& args);
    /// The "fennock" command with its argument text.
    void FennockCommand(const QString& args);
    /// A left click at `pos` (control coordinates) that no button of the
    /// movie took.
    void Clicked(const QPoint& pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void EmitPending();
    void StartTimer();
    /// Hands the pointer position to the player and shows the cursor it asks for.
    void MovePointer(QPointF controlPoint);
    void AfterInput();

    std::unique_ptr<fnk::swf::SwfPlayer> m_player;
    QString m_path;
    bool m_loop = true;
    bool m_menu = true;
    bool m_playing = true;
    QTimer m_timer;
    std::vector<std::pair<std::string, std::string>> m_pending;
    bool m_leftDown = false;      ///< a left press of ours is held
    bool m_pressTaken = false;    ///< that press went to one of the movie's buttons
    QPoint m_pressPos;
};
