#pragma once

#include "platform/media/audio_recorder.h"

#include <functional>
#include <memory>

/// An AudioRecorder that makes the real one only when it is first needed (the access
/// question or the first recording), so that an open conversation does not load the media
/// engine. It forwards every call and signal to the one it made.
class LazyAudioRecorder final : public AudioRecorder {
    Q_OBJECT
public:
    using Make = std::function<std::unique_ptr<AudioRecorder>()>;

    explicit LazyAudioRecorder(Make make, QObject* parent = nullptr);
    ~LazyAudioRecorder() override;

    bool isRecording() const override;
    QCoro::Task<MicrophoneAccess> microphoneAccess() override;
    QCoro::Task<> start(AudioRecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    void dispose() override;

    /// Whether the real recorder has been made.
    bool isMade() const { return m_recorder != nullptr; }

private:
    /// The real recorder, made at the first call; throws what making it throws.
    AudioRecorder& recorder();

    Make m_make;
    std::unique_ptr<AudioRecorder> m_recorder;
    bool m_disposed = false;
};
