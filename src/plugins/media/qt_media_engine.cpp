/*
 * Hands out Qt Multimedia players and recorders behind abstract interfaces. Each make call builds
 * a new object without a parent, owned by the caller, and the engine keeps no record of it, so
 * their lifetimes are independent. The two device questions go straight to InputDevices.
 */
#include "plugins/media/qt_media_engine.h"

#include "plugins/media/default_video_player.h"
#include "plugins/media/input_devices.h"
#include "plugins/media/player_de_audio_padrao.h"
#include "plugins/media/qt_audio_recorder.h"
#include "plugins/media/qt_looped_sound.h"

QtMediaEngine::QtMediaEngine(QObject* parent)
    : QObject(parent)
{
}

std::unique_ptr<PlayerDeAudio> QtMediaEngine::makeAudioPlayer()
{
    return std::make_unique<PlayerDeAudioPadrao>();
}

std::unique_ptr<VideoPlayer> QtMediaEngine::makeVideoPlayer()
{
    return std::make_unique<DefaultVideoPlayer>();
}

std::unique_ptr<LoopedSound> QtMediaEngine::makeLoopedSound()
{
    return std::make_unique<QtLoopedSound>();
}

std::unique_ptr<AudioRecorder> QtMediaEngine::makeAudioRecorder()
{
    return std::make_unique<QtAudioRecorder>();
}

bool QtMediaEngine::hasAudioInput()
{
    return InputDevices::hasAudioInput();
}

bool QtMediaEngine::hasVideoInput()
{
    return InputDevices::hasVideoInput();
}
