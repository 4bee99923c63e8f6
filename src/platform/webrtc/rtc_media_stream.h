#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

/// One audio or video track of a media stream.
class RtcMediaTrack {
public:
    enum class Kind { Audio, Video };
    virtual ~RtcMediaTrack() = default;

    virtual Kind kind() const = 0;
    virtual QString id() const = 0;
    virtual bool enabled() const = 0;
    /// A disabled track sends silence or black frames.
    virtual void setEnabled(bool enabled) = 0;
    /// Stops capturing; may take time or fail.
    virtual QCoro::Task<> stop() = 0;
};

/// A local capture or a remote peer's media.
class RtcMediaStream {
public:
    virtual ~RtcMediaStream() = default;

    virtual QString id() const = 0;
    /// Every track, in the stream's order (audio first).
    virtual QList<std::shared_ptr<RtcMediaTrack>> tracks() const = 0;
    /// Releases what the stream holds; may take time or fail.
    virtual QCoro::Task<> dispose() = 0;

    /// Shows the stream's video in `sink` too (a stream may feed several sinks): a
    /// QVideoSink (a VideoOutput's) or an RtcPictureSink. Frames reach the sink on its own
    /// thread, queued; while one waits there, newer frames replace it, so a slow view drops
    /// frames instead of piling them up. A stream without video, or whose stack draws none,
    /// shows nothing.
    virtual void attachVideoSink(QObject* sink) { (void)sink; }
    /// Stops feeding `sink` and blanks its picture (nothing when it was not fed).
    virtual void detachVideoSink(QObject* sink) { (void)sink; }

    QList<std::shared_ptr<RtcMediaTrack>> tracksOf(RtcMediaTrack::Kind kind) const
    {
        QList<std::shared_ptr<RtcMediaTrack>> result;
        for (const auto& track : tracks())
            if (track->kind() == kind)
                result.append(track);
        return result;
    }
};
