#pragma once

#include "platform/webrtc/rtc_types.h"

#include <QFuture>

typedef struct _GstElement GstElement;

/// Session descriptions in and out of a webrtcbin: its promise-based actions as futures
/// that complete on GStreamer's thread.
class GstSdpExchange {
public:
    /// Runs "create-offer" or "create-answer"; `type` ("offer", "answer") names the reply's
    /// field and the description's type. Fails when webrtcbin gives none.
    static QFuture<RtcSessionDescription> describe(GstElement* webrtc, const char* action, const QString& type);
    /// Runs "set-local-description" or "set-remote-description"; fails at once on an
    /// unknown type or unparsable SDP, later with webrtcbin's error.
    static QFuture<bool> apply(GstElement* webrtc, const char* action, const RtcSessionDescription& description);
    /// A future already failed with `why`.
    template <typename T>
    static QFuture<T> failed(const char* why);
};
