#pragma once
// The windows' sounds: WAV files of the data root's sound folder played
// through Qt Multimedia when the sound setting ("サウンド") is on. Without an
// audio device the effects stay silent and everything else goes on.
// Process-wide: start-up points it at the sound folder.

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class QSoundEffect;

class CFNKSoundPlayer : public QObject {
    Q_OBJECT

public:
    // The sounds the windows play.
    static constexpr const char* kCalendarDiary = "calendar_diary_button.wav";
    static constexpr const char* kCalendarMessage = "calendar_message_button.wav";
    static constexpr const char* kCalendarSave = "calendar_file_button.wav";
    static constexpr const char* kPackageShown = "closet_item_table.wav";
    static constexpr const char* kTrashIn = "closet_trash_in_button.wav";
    static constexpr const char* kTrashOut = "closet_trash_out_button.wav";
    static constexpr const char* kTab = "common_tab_button.wav";
    static constexpr const char* kAnimationStart = "diary_animation_s_button.wav";
    static constexpr const char* kAnimationEnd = "diary_animation_e_button.wav";
    static constexpr const char* kCongratulations = "diary_congratulations.wav";

    static CFNKSoundPlayer& Instance();

    /// The folder the WAV files are taken from.
    void SetFolder(const QString& folder);
    QString Folder() const { return m_folder; }

    /// Plays the named sound when the sound setting is on (no settings
    /// object counts as off). True when it was started; the name is then
    /// also added to Played().
    bool Play(const QString& name);
    /// Whether the sound setting is on now.
    static bool SoundsOn();

    /// The names started since the last ClearPlayed, in order.
    const QStringList& Played() const { return m_played; }
    void ClearPlayed() { m_played.clear(); }

private:
    CFNKSoundPlayer() = default;
    ~CFNKSoundPlayer() override;

    QString m_folder;
    QStringList m_played;
    std::map<QString, std::unique_ptr<QSoundEffect>> m_effects;
};
