/*
 * Keeps a list of source, sink and stream entries, and detaches a sink from its stream when the
 * entry is dropped, the stream changes or the object ends. Both attach and refeed ask m_streamOf
 * for the stream, so an entry added while its source has none waits in the list until a later
 * refeed finds one.
 */
#include "screens/calls/call_video_feeds.h"

#include "platform/webrtc/rtc_media_stream.h"
CallVideoFeeds::CallVideoFeeds(StreamOf streamOf)
    : m_streamOf(std::move(streamOf))
{
}

CallVideoFeeds::~CallVideoFeeds()
{
    release();
}

void CallVideoFeeds::attach(const QString& source, QObject* sink)
{
    if (!sink)
        return;
    for (const Feed& feed : std::as_const(m_feeds))
        if (feed.sink == sink && feed.source == source)
            return;
    Feed feed{source, sink, m_streamOf(source)};
    if (feed.stream)
        feed.stream->attachVideoSink(sink);
    m_feeds.append(feed);
}

void CallVideoFeeds::detach(const QString& source, QObject* sink)
{
    // Walks from the end, so removeAt(i) does not shift the entries still to be visited.
    for (qsizetype i = m_feeds.size() - 1; i >= 0; --i) {
        const Feed& feed = m_feeds.at(i);
        if (feed.sink != sink || feed.source != source)
            continue;
        if (feed.stream && sink)
            feed.stream->detachVideoSink(sink);
        m_feeds.removeAt(i);
    }
}

void CallVideoFeeds::refeed()
{
    // A QPointer turns null once its sink is destroyed; dropping those entries first keeps null
    // sinks out of the loop below.
    m_feeds.removeIf([](const Feed& feed) { return !feed.sink; });
    for (Feed& feed : m_feeds) {
        std::shared_ptr<RtcMediaStream> current = m_streamOf(feed.source);
        if (current == feed.stream)
            continue;
        if (feed.stream)
            feed.stream->detachVideoSink(feed.sink);
        feed.stream = std::move(current);
        if (feed.stream)
            feed.stream->attachVideoSink(feed.sink);
    }
}

void CallVideoFeeds::release()
{
    for (const Feed& feed : std::as_const(m_feeds))
        if (feed.stream && feed.sink)
            feed.stream->detachVideoSink(feed.sink);
    m_feeds.clear();
}
