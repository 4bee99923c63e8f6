#include "gst_call_fixture.h"
#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_local_track.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "plugins/webrtc/gst_web_rtc_stack.h"
#include "support/harness/await_task.h"
#include "support/harness/loopback_call_party.h"
#include "support/harness/test_main.h"
#include "support/platform/glib_critical_log.h"
#include "support/platform/gst_gate_element.h"
#include "support/platform/gst_inspection.h"

#include <gst/gst.h>

#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace GstInspection;

/// A call's capture (a test tone) with one peer connection that sends it, and a stream that
/// webrtcbin "opens" to that connection: a pad of the test's own, announced as webrtcbin
/// announces a stream it receives, through which the test pushes raw audio at the time it
/// chooses, on the thread it chooses.
struct ReceivingConnection : CaptureWithConnection {
    GstPad* stream = nullptr;

    explicit ReceivingConnection(const WebRtcStackOptions& options)
        : CaptureWithConnection(options)
    {
        connection->addTrack(std::make_shared<GstLocalTrack>(RtcMediaTrack::Kind::Audio, QStringLiteral("audio-test"), session), {});
        stream = gst_pad_new("kova_test_stream", GST_PAD_SRC);
        g_signal_emit_by_name(webrtc, "pad-added", stream);
    }
    ~ReceivingConnection()
    {
        if (stream)
            gst_object_unref(stream);
    }

    /// Pushes the start of a raw audio stream into the connection's receiving side: its
    /// decoder then finds an audio pad and the connection builds that pad's branch (on the
    /// calling thread).
    void pushStreamStart()
    {
        gst_pad_set_active(stream, TRUE);
        gst_pad_push_event(stream, gst_event_new_stream_start("kova-test-stream"));
        gst_pad_push_event(stream, gst_event_new_caps(gst_caps_from_string(
                                       "audio/x-raw,format=S16LE,layout=interleaved,rate=48000,channels=1")));
        GstSegment segment;
        gst_segment_init(&segment, GST_FORMAT_TIME);
        gst_pad_push_event(stream, gst_event_new_segment(&segment));
        gst_pad_push(stream, gst_buffer_new_allocate(nullptr, 960, nullptr));
    }

};

} // namespace

// A peer connection leaves the running capture as GStreamer wants: whatever the pipeline does
// meanwhile, nothing of the connection is started again once stopped, none of its elements
// meets its last reference running, and nothing it receives is left behind in the pipeline.
class TestGstPeerTeardown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString missing = gstCallElementsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(GstGateElement::registerOnce());
    }

    // The pipeline changes state (as it does, on GStreamer's own threads, when a branch
    // added to it has started) while the connection is half taken down: webrtcbin stopped,
    // a receive branch being removed, webrtcbin still in the pipeline.
    void thePipelineChangingStateWhileAConnectionClosesStartsNothingOfIt()
    {
        GLibCriticalLog log;
        const WebRtcStackOptions options = LoopbackCallParty::stackOptions();
        ReceivingConnection call(options);
        const gulong holdRemovals = g_signal_connect(
            call.pipeline, "element-removed", G_CALLBACK(+[](GstBin*, GstElement* removed, gpointer) {
                GstElementFactory* factory = gst_element_get_factory(removed);
                if (factory && g_strcmp0(GST_OBJECT_NAME(factory), "decodebin") == 0)
                    GstGateElement::pass();
            }),
            nullptr);

        GstGateElement::shut();
        const auto openAtTheEnd = qScopeGuard([] { GstGateElement::open(); });
        auto closing = call.connection->close();
        QTRY_VERIFY(GstGateElement::holding()); // the receive branch is out, webrtcbin still in

        std::atomic<bool> changed = false;
        gst_element_call_async(
            call.pipeline,
            [](GstElement* pipeline, gpointer done) {
                gst_element_set_state(pipeline, GST_STATE_PLAYING);
                static_cast<std::atomic<bool>*>(done)->store(true);
            },
            &changed, nullptr);
        QTRY_VERIFY(changed.load());
        const GstState webrtcAfterTheChange = stateOf(call.webrtc);
        GstGateElement::open();
        awaitTask(std::move(closing));
        g_signal_handler_disconnect(call.pipeline, holdRemovals);

        QCOMPARE(webrtcAfterTheChange, GST_STATE_NULL); // stopped, it stayed stopped
        QCOMPARE(elementNamesOf(call.pipeline), call.captureElements);
        QVERIFY(call.released());
        QCOMPARE(log.criticals(), QStringList());
    }

    // A stream whose branch is being built while the connection closes: the branch is not
    // left in the pipeline.
    void aStreamArrivingWhileAConnectionClosesLeavesNoBranch()
    {
        GLibCriticalLog log;
        WebRtcStackOptions options = LoopbackCallParty::stackOptions();
        // The branch's building stops at the gate, made on a chain of its own beside the sink.
        options.audioSink += QStringLiteral(" ") + QLatin1String(GstGateElement::kName);
        ReceivingConnection call(options);
        GstElement* decoder = elementMadeBy(call.pipeline, "decodebin");
        QVERIFY(decoder);

        GstGateElement::shut();
        std::thread streaming([&call] { call.pushStreamStart(); });
        const auto joinAtTheEnd = qScopeGuard([&streaming] {
            GstGateElement::open();
            if (streaming.joinable())
                streaming.join();
        });
        QTRY_VERIFY(GstGateElement::holding()); // the decoded pad's branch is being made
        auto closing = call.connection->close();
        // The release has begun taking the receiving side down (and waits for the stream).
        QTRY_COMPARE(targetStateOf(decoder), GST_STATE_NULL);
        GstGateElement::open();
        awaitTask(std::move(closing));
        streaming.join();
        gst_object_unref(decoder);

        QCOMPARE(elementNamesOf(call.pipeline), call.captureElements);
        QVERIFY(call.released());
        QCOMPARE(log.criticals(), QStringList());
    }

    // What a connection received goes with the connection, even while its webrtcbin lives on
    // (as one whose stop gave up does, until the capture stops): its elements' signal
    // handlers hold nothing of it once it is released.
    void whatAClosedConnectionReceivedGoesWithItWhileItsWebRtcBinLivesOn()
    {
        GLibCriticalLog log;
        ReceivingConnection call(LoopbackCallParty::stackOptions());
        std::weak_ptr<RtcMediaStream> received;
        connect(call.connection.get(), &RtcPeerConnection::track, this,
                [&received](const QList<std::shared_ptr<RtcMediaStream>>& streams) { received = streams.value(0); });
        call.pushStreamStart();
        QTRY_VERIFY(!received.expired());

        awaitTask(call.connection->close());
        call.connection.reset();
        QVERIFY(call.webrtc); // the test's own reference keeps webrtcbin
        QTRY_VERIFY(received.expired());
        QVERIFY(call.released());
        QCOMPARE(log.criticals(), QStringList());
    }
};

KOVA_TEST_GUILESS_MAIN(TestGstPeerTeardown)
#include "tst_gst_peer_teardown.moc"
