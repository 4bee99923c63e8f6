#pragma once

#include <QtPlugin>

#include <memory>

class AudioRecorder;

/// What the media plugin captures and knows of the machine's input devices. The plugin
/// (src/plugins/media/) implements it; the module reaches it through `mediaCaptureEngine`,
/// which loads the plugin at the first call.
class MediaCaptureEngine {
public:
    virtual ~MediaCaptureEngine() = default;

    virtual std::unique_ptr<AudioRecorder> makeAudioRecorder() = 0;
    /// Whether the machine has a microphone / a camera.
    virtual bool hasAudioInput() = 0;
    virtual bool hasVideoInput() = 0;
};

#define KovaMediaCaptureEngine_iid "com.tembrix.kova.MediaCaptureEngine/1.0"
Q_DECLARE_INTERFACE(MediaCaptureEngine, KovaMediaCaptureEngine_iid)

/// The media plugin's capture side, loading the plugin at the first call. Throws
/// std::runtime_error when the plugin cannot be loaded or is not the media plugin.
MediaCaptureEngine& mediaCaptureEngine();
