#pragma once

#include "platform/camera/camera_session.h"

#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

// A camera that the test drives: `start` succeeds (or throws `startFailure`), and the first
// frame comes when the test calls `showFirstFrame`; a painted viewfinder shows
// `viewfinderPicture` (else `photo`); a photo is `photo`; a recording writes `videoBytes`
// into its file when it stops. `state` outlives the session, so a test
// can see that the page released it.
class FakeCameraSession final : public CameraSession {
    Q_OBJECT
public:
    struct State {
        bool started = false;
        bool closed = false;
        QString recordingTo;
        int recordings = 0;
        QList<QPointer<QObject>> viewfinders;
    };

    explicit FakeCameraSession(std::shared_ptr<State> state = std::make_shared<State>());
    ~FakeCameraSession() override;

    QCoro::Task<> start() override;
    void attachViewfinder(QObject* sink) override;
    void detachViewfinder(QObject* sink) override;
    QCoro::Task<QImage> takePhoto() override;
    QCoro::Task<> startRecording(QString path) override;
    QCoro::Task<> stopRecording() override;
    QFuture<void> close() override;

    /// The viewfinder shows its first picture.
    void showFirstFrame() { emit firstFrame(); }
    /// The camera stops by itself.
    void breakDown(const QString& message) { emit failed(message); }

    std::shared_ptr<State> state;
    /// When set, `start` throws an AppException with this text.
    std::optional<QString> startFailure;
    QImage photo;
    QImage viewfinderPicture;
    QByteArray videoBytes = QByteArrayLiteral("fake mp4 bytes");
};
