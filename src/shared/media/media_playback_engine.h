#pragma once

#include <QtPlugin>

#include <memory>

class LoopedSound;
class PlayerDeAudio;
class VideoPlayer;

/// What the media plugin plays: the voice-message player, the video player and a looped
/// sound. The plugin (src/plugins/media/) implements it; the module reaches it through
/// `mediaPlaybackEngine`, which loads the plugin at the first call.
class MediaPlaybackEngine {
public:
    virtual ~MediaPlaybackEngine() = default;

    virtual std::unique_ptr<PlayerDeAudio> makeAudioPlayer() = 0;
    virtual std::unique_ptr<VideoPlayer> makeVideoPlayer() = 0;
    virtual std::unique_ptr<LoopedSound> makeLoopedSound() = 0;
};

#define KovaMediaPlaybackEngine_iid "com.tembrix.kova.MediaPlaybackEngine/1.0"
Q_DECLARE_INTERFACE(MediaPlaybackEngine, KovaMediaPlaybackEngine_iid)

/// The media plugin's playback side, loading the plugin at the first call. Throws
/// std::runtime_error when the plugin cannot be loaded or is not the media plugin.
MediaPlaybackEngine& mediaPlaybackEngine();
