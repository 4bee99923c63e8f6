#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class RtcMediaStream;

/// The video views of the call screen and the streams they show: each view's sink (see
/// RtcMediaStream::attachVideoSink) is fed by the stream its source names ("local", "remote"
/// or "peer:<user name>"), follows that stream when the call replaces it (an empty picture
/// while there is none: the stream that lets go blanks it), and is let go when the view goes
/// or, at the latest, with this object.
class CallVideoFeeds {
public:
    /// The stream a source names now; null when there is none.
    using StreamOf = std::function<std::shared_ptr<RtcMediaStream>(const QString& source)>;

    explicit CallVideoFeeds(StreamOf streamOf);
    ~CallVideoFeeds();

    CallVideoFeeds(const CallVideoFeeds&) = delete;
    CallVideoFeeds& operator=(const CallVideoFeeds&) = delete;

    /// Feeds the sink from the source; the same pair twice is one feed.
    void attach(const QString& source, QObject* sink);
    void detach(const QString& source, QObject* sink);
    /// Asks every source for its stream again and moves the sinks whose stream changed.
    void refeed();
    /// Lets go of every sink.
    void release();

private:
    struct Feed {
        QString source;
        QPointer<QObject> sink;
        std::shared_ptr<RtcMediaStream> stream;
    };

    StreamOf m_streamOf;
    QList<Feed> m_feeds;
};
