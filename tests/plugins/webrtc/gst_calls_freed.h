#pragma once

#include "plugins/webrtc/gst_capture_session.h"
#include "plugins/webrtc/gst_peer_connection.h"
#include "support/harness/test_main.h"

#include <QTest>

/// Waits until GStreamer has freed every webrtcbin and pipeline of this process's calls;
/// whether it has.
inline bool gstCallsFreed()
{
    return QTest::qWaitFor(
        [] { return GstPeerConnection::liveWebRtcBins() == 0 && GstCaptureSession::livePipelines() == 0; },
        kova::test::kTryLimitMs);
}
