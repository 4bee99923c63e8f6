/*
 * Repeats one sound endlessly: load() sets source, loop count and volume, and playFromStart()
 * rewinds before playing.
 */
#include "plugins/media/qt_looped_sound.h"

#include <QAudioOutput>
#include <QMediaPlayer>

#include <stdexcept>

QtLoopedSound::QtLoopedSound()
    : m_player(std::make_unique<QMediaPlayer>())
    , m_output(std::make_unique<QAudioOutput>())
{
    m_player->setAudioOutput(m_output.get());
}

QtLoopedSound::~QtLoopedSound()
{
    m_player->stop();
    // Members are destroyed in reverse order, the output before the player, so the player must let
    // go of the output first.
    m_player->setAudioOutput(nullptr);
}

void QtLoopedSound::load(const QUrl& source, float volume)
{
    m_player->setSource(source);
    if (m_player->error() != QMediaPlayer::NoError)
        throw std::runtime_error(m_player->errorString().toStdString());
    m_player->setLoops(QMediaPlayer::Infinite);
    m_output->setVolume(volume);
}

void QtLoopedSound::playFromStart()
{
    m_player->setPosition(0);
    m_player->play();
}

void QtLoopedSound::stop()
{
    m_player->stop();
}
