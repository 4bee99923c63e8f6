#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

/// What a voice recording is encoded as. The container is MPEG-4 audio (.m4a).
struct AudioRecordConfig {
    /// Bits per second of the AAC-LC encoder.
    int bitRate = 128000;
    int sampleRate = 44100;
    /// 1: mono.
    int channels = 1;
    bool autoGain = false;
    bool echoCancel = false;
    bool noiseSuppress = false;

    friend bool operator==(const AudioRecordConfig&, const AudioRecordConfig&) = default;
};

/// Whether a recording may start. A machine without any microphone is not the same as a
/// microphone this program was refused.
enum class MicrophoneAccess {
    granted,
    refused,
    noDevice,
};

enum class AudioRecorderState {
    recording,
    paused,
    stopped,
};

/// The platform's microphone recorder. One recording at a time.
class AudioRecorder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isRecording() const = 0;
    /// Whether recording may start: allowed, refused, or impossible for want of an input device.
    virtual QCoro::Task<MicrophoneAccess> microphoneAccess() = 0;
    /// Starts recording into `path`. Throws when the recorder cannot start.
    virtual QCoro::Task<> start(AudioRecordConfig config, QString path) = 0;
    /// Stops and finishes the file; answers its path, or nothing when there was no recording.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    /// Stops and deletes the file being recorded. May throw.
    virtual QCoro::Task<> cancel() = 0;
    /// Releases the device; the recorder is not used again.
    virtual void dispose() = 0;

signals:
    /// Every change of the recording state, including a stop nobody asked for (the device
    /// went away, the encoder failed).
    void stateChanged(AudioRecorderState state);
    /// A failure reported alongside the state changes.
    void stateError(const QString& error);
    /// The input level in dBFS (0 is full scale, lower is quieter), every 200 ms while
    /// recording.
    void amplitudeChanged(double dbfs);
};
