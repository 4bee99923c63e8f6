#include "screens/calls/call_video_feeds.h"
#include "support/harness/test_main.h"
#include "support/platform/fake_web_rtc_stack.h"

#include <QHash>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

std::shared_ptr<FakeRtcStream> videoStream(const QString& id)
{
    return std::make_shared<FakeRtcStream>(
        id, QList<std::shared_ptr<RtcMediaTrack>>{std::make_shared<FakeRtcTrack>(RtcMediaTrack::Kind::Video, id + "-v", nullptr)},
        nullptr);
}

} // namespace

// The call screen's video views and their streams: a view follows the stream its source
// names when the call replaces it, goes blank when there is none, and every view is let go.
class TestCallVideoFeeds : public QObject {
    Q_OBJECT

    QHash<QString, std::shared_ptr<FakeRtcStream>> streams;
    CallVideoFeeds::StreamOf streamOf()
    {
        return [this](const QString& source) -> std::shared_ptr<RtcMediaStream> { return streams.value(source); };
    }

private slots:
    void init() { streams.clear(); }

    // A view made before its stream exists is fed once the stream comes, moves to a
    // replacing stream, and shows an empty picture once the stream is gone.
    void viewFollowsItsSourceStream()
    {
        CallVideoFeeds feeds(streamOf());
        QVideoSink sink;
        feeds.attach("remote", &sink);
        feeds.attach("remote", &sink); // the same pair twice is one feed

        const std::shared_ptr<FakeRtcStream> first = videoStream("a");
        streams.insert("remote", first);
        feeds.refeed();
        QCOMPARE(first->sinks, QList<QObject*>{&sink});
        QVERIFY(sink.videoFrame().isValid());

        const std::shared_ptr<FakeRtcStream> second = videoStream("b");
        streams.insert("remote", second);
        feeds.refeed();
        QVERIFY(first->sinks.isEmpty());
        QCOMPARE(second->sinks, QList<QObject*>{&sink});

        streams.remove("remote");
        feeds.refeed();
        QVERIFY(second->sinks.isEmpty());
        QVERIFY(!sink.videoFrame().isValid());
    }

    // Detaching one view leaves the others fed; a view that was destroyed is dropped; the
    // end lets go of every sink still fed.
    void viewsAreLetGo()
    {
        const std::shared_ptr<FakeRtcStream> local = videoStream("local");
        const std::shared_ptr<FakeRtcStream> peer = videoStream("ana");
        streams.insert("local", local);
        streams.insert("peer:ana", peer);
        QVideoSink main;
        QVideoSink tile;
        {
            CallVideoFeeds feeds(streamOf());
            feeds.attach("local", &main);
            feeds.attach("peer:ana", &tile);
            auto gone = std::make_unique<QVideoSink>();
            feeds.attach("peer:ana", gone.get());
            QCOMPARE(peer->sinks.size(), 2);
            // The view goes without detaching (the stream forgets it by itself).
            peer->sinks.removeAll(gone.get());
            gone.reset();
            feeds.refeed();

            feeds.detach("local", &main);
            QVERIFY(local->sinks.isEmpty());
            feeds.detach("local", &tile); // not this view's source: nothing changes
            QCOMPARE(peer->sinks, QList<QObject*>{&tile});
        }
        QVERIFY(peer->sinks.isEmpty());
    }
};

KOVA_TEST_MAIN(TestCallVideoFeeds)
#include "tst_call_video_feeds.moc"
