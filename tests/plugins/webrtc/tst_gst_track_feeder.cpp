#include "gst_call_fixture.h"
#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_local_track.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "plugins/webrtc/gst_track_feeder.h"
#include "plugins/webrtc/gst_web_rtc_stack.h"
#include "support/harness/await_task.h"
#include "support/harness/loopback_call_party.h"
#include "support/harness/test_main.h"
#include "support/platform/glib_critical_log.h"
#include "support/platform/gst_inspection.h"
#include "support/platform/gst_sticky_event_gate.h"

#include <gst/gst.h>

#include <QTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

namespace {

using namespace GstInspection;

/// What a new pad of the tee carried when its first buffer went out.
struct FirstBuffers {
    std::atomic<int> pads = 0;
    std::atomic<int> seen = 0;
    std::atomic<int> withoutSegment = 0;
};

using FirstBuffersRef = std::shared_ptr<FirstBuffers>;

GstPadProbeReturn recordFirstBuffer(GstPad* pad, GstPadProbeInfo*, gpointer data)
{
    FirstBuffers* buffers = static_cast<FirstBuffersRef*>(data)->get();
    if (GstEvent* segment = gst_pad_get_sticky_event(pad, GST_EVENT_SEGMENT, 0))
        gst_event_unref(segment);
    else
        ++buffers->withoutSegment;
    ++buffers->seen;
    return GST_PAD_PROBE_REMOVE;
}

void followNewTeePad(GstElement*, GstPad* pad, gpointer data)
{
    const FirstBuffersRef& buffers = *static_cast<FirstBuffersRef*>(data);
    ++buffers->pads;
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, recordFirstBuffer, new FirstBuffersRef(buffers),
                      [](gpointer held) { delete static_cast<FirstBuffersRef*>(held); });
}

using PushedRef = std::shared_ptr<std::atomic<bool>>;

GstPadProbeReturn markPushed(GstPad*, GstPadProbeInfo*, gpointer data)
{
    (*static_cast<PushedRef*>(data))->store(true);
    return GST_PAD_PROBE_REMOVE;
}

/// The gate that holds the capture's first segment event inside its audio tee: a base of
/// HeldSegment's, so it is shut before the capture starts.
struct SegmentGate {
    GstStickyEventGate gate{"kova_atee", "sink", GST_EVENT_SEGMENT};
};

/// A call's capture whose first segment event is held inside its audio tee, passed on to
/// the tee's branches but not yet kept by the tee's input, and a connection to feed; what
/// the test asks of the tee meanwhile runs on a thread aside.
struct HeldSegment : SegmentGate, CaptureWithConnection {
    GstPad* feeding = nullptr; // the pad that pushes into the tee
    FirstBuffersRef buffers = std::make_shared<FirstBuffers>();
    std::thread aside;

    HeldSegment()
        : CaptureWithConnection(LoopbackCallParty::stackOptions())
    {
        g_signal_connect_data(session->audioTee, "pad-added", G_CALLBACK(followNewTeePad), new FirstBuffersRef(buffers),
                              [](gpointer held, GClosure*) { delete static_cast<FirstBuffersRef*>(held); }, GConnectFlags(0));
        GstPad* input = gst_element_get_static_pad(session->audioTee, "sink");
        feeding = gst_pad_get_peer(input);
        gst_object_unref(input);
    }
    ~HeldSegment()
    {
        gate.open();
        joinAside();
        if (feeding)
            gst_object_unref(feeding);
    }

    /// Runs `work` on a thread of its own; joined at the latest when the fixture goes, its
    /// gate open (so what `work` writes must outlive the fixture).
    void runAside(std::function<void()> work) { aside = std::thread(std::move(work)); }
    void joinAside()
    {
        if (aside.joinable())
            aside.join();
    }

    /// Whether a request for a tee pad is answered, or waits for the push under way to end
    /// (the probe that answers it blocks the pad that feeds the tee).
    bool teePadAnsweredOrWaiting() const { return buffers->pads > 0 || gst_pad_is_blocked(feeding); }
};

} // namespace

// A connection's branch of a capture's tee is made while nothing passes the tee, so its pad
// gets the stream's segment before the first buffer, and the UI thread never waits for it.
class TestGstTrackFeeder : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (const QString missing = gstCallElementsMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        if (!GstStickyEventGate::available())
            QSKIP("GStreamer's debug messages are compiled out");
    }

    // The feeder is asked for (on another thread) while the segment event passes the tee.
    void aBranchMadeWhileTheSegmentPassesTheTeeGetsIt()
    {
        GLibCriticalLog log;
        std::optional<GstTrackFeeder> feeder;
        HeldSegment call;
        QTRY_VERIFY(call.gate.holding());

        call.runAside([&call, &feeder] {
            feeder = GstTrackFeeder::link(call.pipeline, call.session->audioTee, call.webrtc, RtcMediaTrack::Kind::Audio);
        });
        QTRY_VERIFY(call.teePadAnsweredOrWaiting());
        call.gate.open();
        call.joinAside();

        QVERIFY(feeder);
        QTRY_COMPARE(call.buffers->seen.load(), 1);
        QCOMPARE(call.buffers->withoutSegment.load(), 0);
        feeder->detach();
        feeder->remove(call.pipeline);
        QVERIFY(call.released());
        QCOMPARE(log.criticals(), QStringList());
    }

    // A track added on the UI thread while the segment passes the tee: addTrack returns with
    // the tee's pad still to be made, and the offer, which waits for it, sends the track.
    void aTrackIsAddedWithoutWaitingForTheTee()
    {
        GLibCriticalLog log;
        HeldSegment call;
        QTRY_VERIFY(call.gate.holding());

        call.connection->addTrack(
            std::make_shared<GstLocalTrack>(RtcMediaTrack::Kind::Audio, QStringLiteral("audio-test"), call.session), {});
        QTRY_VERIFY(call.teePadAnsweredOrWaiting());
        QCOMPARE(call.buffers->pads.load(), 0); // not made while the segment passes
        QVERIFY(call.gate.holding());
        call.gate.open();
        const RtcSessionDescription offer = awaitTask(call.connection->createOffer({}));

        QVERIFY2(offer.sdp.contains(QStringLiteral("m=audio")), qPrintable(offer.sdp));
        QCOMPARE(call.buffers->pads.load(), 1);
        QTRY_COMPARE(call.buffers->seen.load(), 1);
        QCOMPARE(call.buffers->withoutSegment.load(), 0);
        QVERIFY(call.released());
        QCOMPARE(log.criticals(), QStringList());
    }

    // A tee that is never idle within the bound: the link fails with its text and leaves no
    // pad on the tee or on webrtcbin, not even once the push under way has ended.
    void aTeeNeverIdleInTimeFailsTheLink()
    {
        GLibCriticalLog log;
        QString failure;
        std::atomic<bool> done = false;
        HeldSegment call;
        QTRY_VERIFY(call.gate.holding());
        const int teePads = sourcePadsOf(call.session->audioTee);

        call.runAside([&call, &failure, &done] {
            try {
                GstTrackFeeder::link(call.pipeline, call.session->audioTee, call.webrtc, RtcMediaTrack::Kind::Audio);
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
            done = true;
        });
        QTRY_VERIFY_WITH_TIMEOUT(done.load(), GstTrackFeeder::kTeeWaitLimitMs + kova::test::kTryLimitMs);
        QCOMPARE(failure, QStringLiteral("the capture's tee made no pad for the track in time"));
        QCOMPARE(sourcePadsOf(call.session->audioTee), teePads);
        QCOMPARE(sinkPadsOf(call.webrtc), 0);

        // The held push ends and the next buffer comes: an idle probe left on the pad that
        // feeds the tee would have run, on that thread, between the two.
        auto pushed = std::make_shared<std::atomic<bool>>(false);
        gst_pad_add_probe(call.feeding, GST_PAD_PROBE_TYPE_BUFFER, markPushed, new PushedRef(pushed),
                          [](gpointer held) { delete static_cast<PushedRef*>(held); });
        call.gate.open();
        QTRY_VERIFY(pushed->load());
        QCOMPARE(call.buffers->pads.load(), 0);
        QCOMPARE(sourcePadsOf(call.session->audioTee), teePads);
        QCOMPARE(sinkPadsOf(call.webrtc), 0);
        QVERIFY(call.released());
        QCOMPARE(log.criticals(), QStringList());
    }
};

KOVA_TEST_GUILESS_MAIN(TestGstTrackFeeder)
#include "tst_gst_track_feeder.moc"
