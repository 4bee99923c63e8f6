#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QImage>
#include <QObject>
#include <QString>

/// One opened camera: a live viewfinder, a photo of what it shows, a video recorded to a
/// file. Every step that can fail throws an AppException whose message is the text for the
/// user. Going away, like `close`, releases the camera.
class CameraSession : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Opens the camera and starts the viewfinder. Throws when there is no camera or it
    /// cannot start; `firstFrame` follows when its first picture arrives.
    virtual QCoro::Task<> start() = 0;
    /// Shows the viewfinder in a view's sink (a QVideoSink or an RtcPictureSink).
    virtual void attachViewfinder(QObject* sink) = 0;
    virtual void detachViewfinder(QObject* sink) = 0;
    /// The newest picture, at the camera's own size.
    virtual QCoro::Task<QImage> takePhoto() = 0;
    /// Records the camera (with the microphone's sound when there is a microphone) into
    /// `path`, an MPEG-4 file that exists and is empty. The viewfinder goes on.
    virtual QCoro::Task<> startRecording(QString path) = 0;
    /// Ends the recording and finishes its file.
    virtual QCoro::Task<> stopRecording() = 0;
    /// Releases the camera now. Safe to call again. The future ends once nothing the session
    /// started runs any more: from then on no recording creates or writes its file.
    virtual QFuture<void> close() = 0;

signals:
    void firstFrame();
    /// The camera stopped by itself (unplugged, taken, broken), with the text for the user.
    void failed(const QString& message);
};
