#pragma once

#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "plugins/webrtc/gst_web_rtc_stack.h"
#include "support/harness/await_task.h"
#include "support/harness/loopback_call_party.h"
#include "support/harness/test_main.h"
#include "support/platform/gst_inspection.h"

#include <QJsonObject>
#include <QTest>

#include <memory>
#include <utility>

/// Why the calls' GStreamer tests cannot run here (elements this system lacks); empty when
/// they can. Starts GStreamer.
inline QString gstCallElementsMissing()
{
    const QStringList missing = GstWebRtcStack::missingElements(LoopbackCallParty::stackOptions());
    return missing.isEmpty() ? QString() : QStringLiteral("GStreamer elements missing: ") + missing.join(QStringLiteral(", "));
}

/// A call's capture (a test tone) with one peer connection in its pipeline, and that
/// connection's webrtcbin, with a reference of the test's own.
struct CaptureWithConnection {
    std::shared_ptr<GstCaptureSession> session;
    std::shared_ptr<RtcPeerConnection> connection;
    GstElement* pipeline = nullptr;
    GstElement* webrtc = nullptr;
    /// The capture's own elements, before the connection joined.
    QStringList captureElements;

    explicit CaptureWithConnection(const WebRtcStackOptions& options)
    {
        session = GstCaptureSession::adopt(GstCaptureSession::launch(options, false), false);
        pipeline = session->pipeline;
        captureElements = GstInspection::elementNamesOf(pipeline);
        connection = awaitTask(GstPeerConnection::open(session, options, QJsonObject()));
        webrtc = GstInspection::elementMadeBy(pipeline, "webrtcbin");
    }
    ~CaptureWithConnection()
    {
        if (webrtc)
            gst_object_unref(webrtc);
    }
    CaptureWithConnection(const CaptureWithConnection&) = delete;
    CaptureWithConnection& operator=(const CaptureWithConnection&) = delete;

    /// Lets go of webrtcbin, the connection and the capture; true once GStreamer has freed
    /// every webrtcbin and pipeline of this process's calls.
    bool released()
    {
        gst_object_unref(std::exchange(webrtc, nullptr));
        connection.reset();
        session.reset();
        return QTest::qWaitFor(
            [] { return GstPeerConnection::liveWebRtcBins() == 0 && GstCaptureSession::livePipelines() == 0; },
            kova::test::kTryLimitMs);
    }
};
