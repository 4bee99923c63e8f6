#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

/// What the video player reports at a moment: where playback is, how long the video is,
/// whether it plays, whether it reached its end, and the engine's error, if any.
struct VideoPlayerState {
    qint64 positionMs = 0;
    /// 0 while the engine does not know it.
    qint64 durationMs = 0;
    bool playing = false;
    bool completed = false;
    /// Empty while there is no error.
    QString error;
};

/// The video player component: one local file, played into a picture output. Its state
/// changes are announced on the thread it lives on.
class VideoPlayer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Where the picture goes: a QML VideoOutput item or a QVideoSink; null for nowhere.
    virtual void setOutput(QObject* output) = 0;
    /// Opens the local file at `path`; completes once it can play and throws when it
    /// cannot (missing, empty, unreadable or undecodable file).
    virtual QCoro::Task<> open(QString path) = 0;
    /// Starts or continues playback; a failure reaches the caller.
    virtual QCoro::Task<> play() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> seek(qint64 positionMs) = 0;
    /// Stops and releases the engine; the player is not used again.
    virtual void release() = 0;

    virtual VideoPlayerState state() const = 0;

signals:
    void stateChanged();
};
