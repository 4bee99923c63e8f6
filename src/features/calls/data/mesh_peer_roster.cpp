/*
 * Keeps the list of peers and, separately, the snapshots that outside readers see. Changes to
 * peers go through `publishPeers`, changes to streams through `publishRemoteStreams`, which also
 * picks the main remote stream. The arrival order must be updated before streams are published,
 * because that choice follows it.
 */
#include "features/calls/data/mesh_peer_roster.h"

std::shared_ptr<MeshPeer> MeshPeerRoster::named(const QString& username) const
{
    // Compared case-sensitively, unlike the names in the participant gate.
    for (const auto& peer : m_peers)
        if (peer->username == username)
            return peer;
    return nullptr;
}

std::shared_ptr<MeshPeer> MeshPeerRoster::namedOrNew(const QString& username)
{
    if (std::shared_ptr<MeshPeer> peer = named(username))
        return peer;
    auto peer = std::make_shared<MeshPeer>();
    peer->username = username;
    m_peers.append(peer);
    publishPeers();
    return peer;
}

void MeshPeerRoster::remove(const std::shared_ptr<MeshPeer>& peer)
{
    m_peers.removeOne(peer);
    publishPeers();
    QHash<QString, std::shared_ptr<RtcMediaStream>> streams = m_remoteStreams;
    streams.remove(peer->username);
    // Removed before publishing, so the next in line takes over: with order "a", "b", dropping "a"
    // makes the stream of "b" the main one.
    m_remoteOrder.removeOne(peer->username);
    publishRemoteStreams(std::move(streams));
}

bool MeshPeerRoster::allClosed() const
{
    // An empty roster also yields true.
    for (const auto& peer : m_peers)
        if (!peer->pc || peer->pc->connectionState() != RtcConnectionState::Closed)
            return false;
    return true;
}

void MeshPeerRoster::publishPeers()
{
    // `activePeers` returns this snapshot, so after `takeAll` it still lists the old names until
    // this runs again.
    QStringList names;
    for (const auto& peer : m_peers)
        names.append(peer->username);
    m_activePeers = names;
    emit activePeersChanged();
}

QStringList MeshPeerRoster::remoteStreamOrder() const
{
    QStringList order;
    for (const QString& name : m_remoteOrder)
        if (m_remoteStreams.contains(name))
            order << name;
    return order;
}

void MeshPeerRoster::setRemoteStream(const std::shared_ptr<MeshPeer>& peer, std::shared_ptr<RtcMediaStream> stream)
{
    peer->remoteStream = stream;
    QHash<QString, std::shared_ptr<RtcMediaStream>> streams = m_remoteStreams;
    // A peer whose stream is replaced keeps its place in the order.
    if (!m_remoteOrder.contains(peer->username))
        m_remoteOrder.append(peer->username);
    streams.insert(peer->username, std::move(stream));
    publishRemoteStreams(std::move(streams));
}

void MeshPeerRoster::clearRemoteStreams()
{
    m_remoteOrder.clear();
    publishRemoteStreams({});
}

void MeshPeerRoster::setDeparted(QSet<QString> departed)
{
    m_departed = std::move(departed);
    emit departedChanged();
}

void MeshPeerRoster::publishRemoteStreams(QHash<QString, std::shared_ptr<RtcMediaStream>> streams)
{
    m_remoteStreams = std::move(streams);
    emit remoteStreamsChanged();
    std::shared_ptr<RtcMediaStream> first;
    for (const QString& name : std::as_const(m_remoteOrder))
        if (m_remoteStreams.contains(name)) {
            first = m_remoteStreams.value(name);
            break;
        }
    // Signalled only when the main stream really changes; a later peer joining or leaving does not
    // trigger it.
    if (first != m_remoteStream) {
        m_remoteStream = first;
        emit remoteStreamChanged();
    }
}
