#pragma once

#include "core/time/clock.h"
#include "features/chat/data/picked_media.h"
#include "features/chat/data/recorded_audio.h"
#include "platform/media/audio_recorder.h"
#include "platform/media/file_picker.h"
#include "platform/media/image_picker.h"
#include "platform/storage/known_folders.h"

#include <QMetaObject>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// Turns what the user picks or records into local files ready to send. One service per
// open conversation; its owner disposes of it. Pickers answer nothing when the user
// cancels or the file cannot be used; only the start of a recording throws.
class MediaUploadService : public QObject {
    Q_OBJECT
public:
    /// What the service works with (createMediaUploadService takes them from the container).
    struct Platform {
        std::unique_ptr<AudioRecorder> recorder;
        std::shared_ptr<ImagePicker> picker;
        std::shared_ptr<FilePicker> files;
        std::shared_ptr<Clock> clock;
        std::shared_ptr<KnownFolders> folders;
    };

    explicit MediaUploadService(Platform platform, QObject* parent = nullptr);
    ~MediaUploadService() override;

    /// How every voice recording is encoded.
    static const AudioRecordConfig kRecordConfig;

    QCoro::Task<std::optional<PickedMedia>> pickImageFromGallery();
    /// A photo taken with the camera.
    QCoro::Task<std::optional<PickedMedia>> pickFromCamera();
    QCoro::Task<std::optional<PickedMedia>> pickVideo();
    /// A video recorded with the camera.
    QCoro::Task<std::optional<PickedMedia>> pickVideoFromCamera();
    /// Closes the camera's page if this service opened it: that pick answers none.
    void closeCamera();
    /// Any one file. An empty file is answered too, with size 0.
    QCoro::Task<std::optional<PickedMedia>> pickDocument();

    /// Starts a voice recording into a new file of the private temporary folder; a
    /// recording already running is cancelled first. Throws NoMicrophoneException when the
    /// machine has no microphone, MicPermissionDeniedException when access to it is refused;
    /// failures of the recorder reach the caller.
    QCoro::Task<> startRecording();
    /// Stops and answers the recording; nothing when no usable file came out. A recording
    /// cut short comes back with `interrupted` set.
    QCoro::Task<std::optional<RecordedAudio>> stopRecording();
    /// Stops and deletes the recording. Never fails.
    QCoro::Task<> cancelRecording();
    /// Deletes a finished recording's file. Never fails.
    QCoro::Task<> discardRecordedAudio(RecordedAudio audio);
    /// Releases the recorder and closes the camera's page. Never fails.
    void dispose();

    /// MIME type by the name's extension; `fallback` for an unknown or missing one.
    static QString mimeForName(const QString& name,
                               const QString& fallback = QStringLiteral("application/octet-stream"));
    /// True when the file holds at least two seconds less than the time spent recording
    /// and less than 75 % of it; false without a measured duration or recording time.
    static bool lostTooMuch(qint64 wallSec, std::optional<std::chrono::microseconds> measured);
    /// The file's length, 0 when it cannot be read.
    static qint64 safeLength(const QString& path);

signals:
    /// The microphone level in dBFS, every 200 ms while recording.
    void amplitudeChanged(double dbfs);

private:
    static std::optional<PickedMedia> fromPickedFile(const std::optional<PickedFile>& picked, const QString& fallback);
    QCoro::Task<std::optional<std::chrono::microseconds>> measureDuration(QString path);
    void cancelStateSubscription();

    Platform m_platform;
    std::optional<qint64> m_startedAtMicros;
    QMetaObject::Connection m_stateSubscription;
    QMetaObject::Connection m_stateErrorSubscription;
    /// Camera picks waiting for their page.
    int m_cameraPicks = 0;
    bool m_stoppedBySystem = false;
    bool m_stopping = false;
    std::optional<QString> m_currentPath;
};
