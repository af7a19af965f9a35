/*
 * A process-wide singleton plays named WAV files from one folder. It checks the sound setting on
 * every call and keeps one cached QSoundEffect per name.
 */
#include "CFNKSoundPlayer.h"

#include "data/CFNKSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

CFNKSoundPlayer& CFNKSoundPlayer::Instance()
{
    static CFNKSoundPlayer* player = new CFNKSoundPlayer(); // lives until the process ends
    return *player;
}

CFNKSoundPlayer::~CFNKSoundPlayer() = default;

void CFNKSoundPlayer::SetFolder(const QString& folder)
{
    if (folder == m_folder)
        return;
    m_folder = folder;
    // Cached effects point at files of the old folder, so they are dropped.
    m_effects.clear();
}

bool CFNKSoundPlayer::SoundsOn()
{
    const CFNKSettings* settings = CFNKSettings::Find();
    bool on = false;
    return settings && settings->ReadSound(on) && on;
}

bool CFNKSoundPlayer::Play(const QString& name)
{
    if (!SoundsOn())
        return false;
    m_played << name;
    const QString path = QDir(m_folder).filePath(name);
    // A name counts as played and is recorded even when its file is absent.
    if (m_folder.isEmpty() || !QFileInfo(path).isFile())
        return true;
    auto& effect = m_effects[name];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(path));
    }
    // A missing audio device leaves the effect silent; playing on is harmless.
    effect->stop();
    effect->play();
    return true;
}
