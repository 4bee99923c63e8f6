#pragma once

#include "platform/audio_level_probe.h"
#include "platform/audio_recorder.h"

#include <QAudioInput>
#include <QMediaCaptureSession>
#include <QMediaRecorder>

/// Records the default microphone to an .m4a file (AAC) with QtMultimedia, with a level
/// probe on the same device. On Linux the encoding runs in GStreamer.
class QtAudioRecorder final : public AudioRecorder {
    Q_OBJECT
public:
    explicit QtAudioRecorder(QObject* parent = nullptr);
    ~QtAudioRecorder() override;

    bool isRecording() const override;
    /// The desktop asks no permission; without any input device recording is impossible,
    /// which counts as refused.
    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(AudioRecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    void dispose() override;

private:
    void onRecorderState(QMediaRecorder::RecorderState state);
    QCoro::Task<> stopAndWait();

    QMediaCaptureSession m_session;
    QAudioInput m_input;
    QMediaRecorder m_recorder;
    AudioLevelProbe m_probe;
    QString m_path;
    bool m_disposed = false;
};
