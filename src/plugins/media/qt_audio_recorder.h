#pragma once

#include "plugins/media/audio_level_probe.h"
#include "platform/media/audio_recorder.h"

#include <QMediaRecorder>

#include <memory>

class QAudioInput;
class QMediaCaptureSession;

/// Records the default microphone to an .m4a file (AAC) with QtMultimedia, with a level
/// probe on the same device. On Linux the encoding runs in GStreamer. The capture pipeline
/// is made at the first recording, not when the recorder is created.
class QtAudioRecorder final : public AudioRecorder {
    Q_OBJECT
public:
    explicit QtAudioRecorder(QObject* parent = nullptr);
    ~QtAudioRecorder() override;

    bool isRecording() const override;
    /// The desktop asks no permission: granted whenever the machine has a microphone.
    QCoro::Task<MicrophoneAccess> microphoneAccess() override;
    QCoro::Task<> start(AudioRecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    void dispose() override;

private:
    void ensureCapture();
    void onRecorderState(QMediaRecorder::RecorderState state);
    QCoro::Task<> stopAndWait();

    // Declared in this order so that the recorder and the input go before their session.
    std::unique_ptr<QMediaCaptureSession> m_session;
    std::unique_ptr<QAudioInput> m_input;
    std::unique_ptr<QMediaRecorder> m_recorder;
    AudioLevelProbe m_probe;
    QString m_path;
    bool m_disposed = false;
};
