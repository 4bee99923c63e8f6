#pragma once

#include "platform/media/audio_recorder.h"

#include <QByteArray>
#include <QString>

#include <optional>

// A recorder without a microphone. It "records" by writing `recordedBytes` to the file when
// stopped, and lets a test stop it from outside (as the system would) or feed levels.
class FakeAudioRecorder final : public AudioRecorder {
    Q_OBJECT
public:
    using AudioRecorder::AudioRecorder;

    bool isRecording() const override { return recording; }
    QCoro::Task<MicrophoneAccess> microphoneAccess() override;
    QCoro::Task<> start(AudioRecordConfig config, QString path) override;
    QCoro::Task<std::optional<QString>> stop() override;
    QCoro::Task<> cancel() override;
    void dispose() override { disposed = true; }

    /// The recording ends without being asked (device gone, encoder failure).
    void stopBySystem();
    /// A failure on the state stream.
    void failStateStream(const QString& error) { emit stateError(error); }
    void emitLevel(double dbfs) { emit amplitudeChanged(dbfs); }

    // What the fake answers.
    MicrophoneAccess access = MicrophoneAccess::granted;
    bool failStart = false;
    bool failCancel = false;
    /// Written to the recording's file when it stops; nothing is written when absent.
    std::optional<QByteArray> recordedBytes;
    /// When set, the path `stop` reports instead of the one it recorded to.
    std::optional<std::optional<QString>> reportedPath;

    // What the fake saw.
    bool recording = false;
    bool disposed = false;
    QString path;
    AudioRecordConfig config;
    int starts = 0;
    int stops = 0;
    int cancels = 0;
};
