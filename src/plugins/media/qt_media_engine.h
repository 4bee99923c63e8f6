#pragma once

#include "platform/media/media_capture_engine.h"
#include "shared/media/media_playback_engine.h"

#include <QObject>

/// The media plugin's root object (kova_media.so): the module's playback and capture
/// interfaces over Qt Multimedia, which only this plugin links.
class QtMediaEngine final : public QObject, public MediaPlaybackEngine, public MediaCaptureEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KovaMediaPlaybackEngine_iid)
    Q_INTERFACES(MediaPlaybackEngine MediaCaptureEngine)
public:
    explicit QtMediaEngine(QObject* parent = nullptr);

    std::unique_ptr<PlayerDeAudio> makeAudioPlayer() override;
    std::unique_ptr<VideoPlayer> makeVideoPlayer() override;
    std::unique_ptr<LoopedSound> makeLoopedSound() override;

    std::unique_ptr<AudioRecorder> makeAudioRecorder() override;
    bool hasAudioInput() override;
    bool hasVideoInput() override;
};
