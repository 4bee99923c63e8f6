#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

typedef struct _GstElement GstElement;

/// The ICE servers of one connection in webrtcbin's terms, and the loopback-only mode of
/// tests and benchmarks.
struct GstIceServers {
    /// The first STUN server, as "stun://host:port" (empty: none).
    QString stun;
    /// Every TURN server with its credentials, as "turn://user:pass@host:port?...".
    QStringList turns;

    /// From {"iceServers": [{"urls", "username", "credential"}]}; URLs of other schemes are
    /// ignored.
    static GstIceServers fromConfiguration(const QJsonObject& configuration);
    /// "stun:host:port" as webrtcbin's "stun://host:port".
    static QString stunUri(const QString& url);
    /// "turn:host:port?transport=udp" with credentials as "turn://user:pass@host:port?...",
    /// the credentials percent-encoded.
    static QString turnUri(const QString& url, const QString& username, const QString& credential);
    /// Whether a candidate line names 127.0.0.1 as its address.
    static bool isLoopbackCandidate(const QString& candidate);

    /// Gives the servers to a webrtcbin not yet started; `loopbackOnly` restricts its ICE to
    /// the loopback address, without ICE-TCP.
    void applyTo(GstElement* webrtc, bool loopbackOnly) const;
};
