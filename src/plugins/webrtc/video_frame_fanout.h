#pragma once

#include <QList>
#include <QPointer>
#include <QObject>
#include <QVideoFrame>

#include <memory>
#include <mutex>

/// Hands a stream's decoded frames to the video sinks that show it (QVideoSink or
/// RtcPictureSink), from any thread.
///
/// Each sink gets the newest frame queued on its own thread; while a frame waits there, a
/// newer one replaces it instead of queuing another, so the producer never waits and a busy
/// UI thread never falls behind by more than one frame.
class VideoFrameFanout : public std::enable_shared_from_this<VideoFrameFanout> {
public:
    void attach(QObject* sink);
    /// Stops feeding the sink and blanks it (on the sink's thread).
    void detach(QObject* sink);
    /// Safe from any thread.
    void deliver(const QVideoFrame& frame);
    bool hasSinks() const;
    /// The last frame delivered (shown at once by a sink attached later).
    QVideoFrame lastFrame() const;

private:
    struct Target {
        QPointer<QObject> sink;
        QVideoFrame pending;
        bool posted = false;
    };
    void flush(QObject* sink);

    mutable std::mutex m_mutex;
    QList<std::shared_ptr<Target>> m_targets;
    QVideoFrame m_last;
};
