#pragma once

#include "platform/camera/camera_picker.h"
#include "platform/media/file_picker.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class CameraSession;
class Clock;
class ClockTimer;

/// The camera page's state: opens the camera, shows its viewfinder, takes the photo or
/// records the video into a new private file of the temporary folder, and answers that file
/// once (`finished`, then `result`). Cancelling, or anything closing the page, answers none
/// and leaves no file behind. The camera is released as soon as the answer is known, or as
/// soon as a step fails: the page then shows why, and only cancelling is left.
class CameraCapture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the camera picker.")

    Q_PROPERTY(bool videoMode READ videoMode CONSTANT)
    Q_PROPERTY(bool starting READ starting NOTIFY stateChanged)
    Q_PROPERTY(bool canShoot READ canShoot NOTIFY stateChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY stateChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QString shutterLabel READ shutterLabel NOTIFY stateChanged)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedChanged)
    Q_PROPERTY(QObject* viewfinderSink READ viewfinderSink WRITE setViewfinderSink NOTIFY viewfinderSinkChanged)

public:
    /// A camera that shows nothing for this long counts as failed.
    static constexpr std::chrono::milliseconds kFirstFrameTimeout{10000};

    struct Setup {
        CameraCaptureMode mode = CameraCaptureMode::photo;
        /// JPEG quality of a photo, 0 to 100.
        int imageQuality = 85;
        /// Where the file goes (made a private folder first).
        QString folder;
        std::shared_ptr<Clock> clock;
    };

    enum class Phase {
        starting,
        ready,
        recording,
        saving,
        failed,
        finished,
    };

    /// Without a session (the camera could not be reached at all), the page shows
    /// `unavailable` and offers only to cancel.
    CameraCapture(Setup setup, std::unique_ptr<CameraSession> session, QString unavailable = {},
                  QObject* parent = nullptr);
    ~CameraCapture() override;

    /// Opens the camera.
    void start();

    bool videoMode() const { return m_setup.mode == CameraCaptureMode::video; }
    Phase phase() const { return m_phase; }
    bool starting() const { return m_phase == Phase::starting; }
    bool canShoot() const;
    bool recording() const { return m_phase == Phase::recording; }
    bool saving() const { return m_phase == Phase::saving; }
    QString message() const { return m_message; }
    QString shutterLabel() const;
    QString elapsedText() const;
    QObject* viewfinderSink() const { return m_viewfinderSink; }
    void setViewfinderSink(QObject* sink);

    /// Photo mode: takes the photo. Video mode: starts the recording, or stops it and
    /// answers the video.
    Q_INVOKABLE void shutter();
    /// Answers none: the user cancelled or the page closed.
    Q_INVOKABLE void cancel();

    bool isFinished() const { return m_phase == Phase::finished; }
    /// The file taken; none until `finished`, and none for a cancelled capture.
    const std::optional<PickedFile>& result() const { return m_result; }

    /// "m:ss" for a running time.
    static QString formatElapsed(qint64 ms);

signals:
    void stateChanged();
    void elapsedChanged();
    void viewfinderSinkChanged();
    /// The answer is known (once).
    void finished();

private:
    QCoro::Task<> open();
    QCoro::Task<> takePhoto();
    QCoro::Task<> startRecording();
    QCoro::Task<> stopRecording();
    void stopTimers();
    void setPhase(Phase phase, QString message = {});
    void fail(const QString& message);
    void finish(std::optional<PickedFile> result);
    QString newFilePath(const QString& extension) const;
    /// Releases the camera; a video not taken goes too.
    void closeSession();

    Setup m_setup;
    std::unique_ptr<CameraSession> m_session;
    Phase m_phase = Phase::starting;
    QString m_message;
    QPointer<QObject> m_viewfinderSink;
    std::optional<PickedFile> m_result;
    std::unique_ptr<ClockTimer> m_firstFrameTimer;
    std::unique_ptr<ClockTimer> m_elapsedTimer;
    qint64 m_recordingSinceMs = 0;
    QString m_videoPath;
};
