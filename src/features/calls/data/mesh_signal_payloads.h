#pragma once

#include "core/json/ordered_json.h"
#include "platform/webrtc/rtc_types.h"

#include <QJsonValue>

#include <optional>

/// The payloads of the call's signals: a session description as {"type", "sdp"}, an ICE
/// candidate as {"candidate", "sdpMid", "sdpMLineIndex"}.
class MeshSignalPayloads {
public:
    /// A description only when the payload is an object with "type" and "sdp" (neither
    /// null; each taken in its text form).
    static std::optional<RtcSessionDescription> descriptionFrom(const QJsonValue& payload);
    /// A candidate from any object: each field only when present and not null, the line
    /// index only when it is a whole number that fits a non-negative int.
    static std::optional<RtcIceCandidate> candidateFrom(const QJsonValue& payload);
    /// {"type", "sdp"}, in this order.
    static OrderedJsonMembers descriptionPayload(const RtcSessionDescription& description);
    /// {"candidate", "sdpMid", "sdpMLineIndex"} in this order, each only when present.
    static OrderedJsonMembers candidatePayload(const RtcIceCandidate& candidate);
};
