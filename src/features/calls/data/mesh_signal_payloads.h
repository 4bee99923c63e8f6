#pragma once

#include "platform/webrtc/rtc_types.h"

#include <QJsonObject>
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
    static QJsonObject descriptionPayload(const RtcSessionDescription& description);
};
