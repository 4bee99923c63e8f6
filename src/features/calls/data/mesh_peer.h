#pragma once

#include "platform/webrtc/rtc_peer_connection.h"

#include <QList>
#include <QString>

#include <memory>

/// One other participant of the mesh: the connection to them (once built) and what it
/// received; candidates that came before the remote description wait here.
struct MeshPeer {
    QString username;
    std::shared_ptr<RtcPeerConnection> pc;
    std::shared_ptr<RtcMediaStream> remoteStream;
    QList<RtcIceCandidate> pendingCandidates;
    /// A connection is being built for this peer.
    bool configuring = false;
};
