#pragma once

#include <QMetaType>
#include <QString>

#include <optional>

/// A session description of a peer connection: its type ("offer", "answer") and SDP text.
struct RtcSessionDescription {
    QString type;
    QString sdp;
    bool operator==(const RtcSessionDescription&) const = default;
};

/// An ICE candidate as signalled between peers.
struct RtcIceCandidate {
    std::optional<QString> candidate;
    std::optional<QString> sdpMid;
    std::optional<int> sdpMLineIndex;

    bool operator==(const RtcIceCandidate&) const = default;
};

/// A peer connection's overall connection state.
enum class RtcConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };

inline QString rtcConnectionStateName(RtcConnectionState state)
{
    switch (state) {
    case RtcConnectionState::New: return QStringLiteral("new");
    case RtcConnectionState::Connecting: return QStringLiteral("connecting");
    case RtcConnectionState::Connected: return QStringLiteral("connected");
    case RtcConnectionState::Disconnected: return QStringLiteral("disconnected");
    case RtcConnectionState::Failed: return QStringLiteral("failed");
    case RtcConnectionState::Closed: return QStringLiteral("closed");
    }
    return QStringLiteral("new");
}

/// What to capture: always audio, video for a video call (the front camera).
struct RtcMediaConstraints {
    bool audio = true;
    bool video = false;
};

/// Offer and answer constraints: receive audio always, video in a video call.
struct RtcOfferOptions {
    bool receiveAudio = true;
    bool receiveVideo = false;
};

Q_DECLARE_METATYPE(RtcIceCandidate)
Q_DECLARE_METATYPE(RtcConnectionState)
