#pragma once

#include "features/calls/data/mesh_peer.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>

/// The peers of the current call and what the screens see of them: the active peers, each
/// peer's remote stream in the order their media first arrived (the first one is "the"
/// remote stream), and the participants who declined, left or were missed.
class MeshPeerRoster final : public QObject {
    Q_OBJECT
public:
    const QList<std::shared_ptr<MeshPeer>>& peers() const { return m_peers; }
    /// The peer of that exact user name; none when there is none.
    std::shared_ptr<MeshPeer> named(const QString& username) const;
    /// The peer of that user name, added (and announced) when there was none.
    std::shared_ptr<MeshPeer> namedOrNew(const QString& username);
    /// Drops the peer and its remote stream (announced).
    void remove(const std::shared_ptr<MeshPeer>& peer);
    /// Hands every peer over for release, without announcing it.
    QList<std::shared_ptr<MeshPeer>> takeAll() { return std::exchange(m_peers, {}); }
    /// Every peer's connection exists and is closed.
    bool allClosed() const;
    /// Announces the active peers as they are now.
    void publishPeers();

    QStringList activePeers() const { return m_activePeers; }
    std::shared_ptr<RtcMediaStream> remoteStream() const { return m_remoteStream; }
    QHash<QString, std::shared_ptr<RtcMediaStream>> remoteStreams() const { return m_remoteStreams; }
    QStringList remoteStreamOrder() const;
    /// The peer's media arrived (or changed).
    void setRemoteStream(const std::shared_ptr<MeshPeer>& peer, std::shared_ptr<RtcMediaStream> stream);
    /// Forgets every remote stream and their order (announced).
    void clearRemoteStreams();

    /// Lower-cased user names.
    QSet<QString> departed() const { return m_departed; }
    void setDeparted(QSet<QString> departed);

signals:
    void activePeersChanged();
    void remoteStreamChanged();
    void remoteStreamsChanged();
    void departedChanged();

private:
    void publishRemoteStreams(QHash<QString, std::shared_ptr<RtcMediaStream>> streams);

    QList<std::shared_ptr<MeshPeer>> m_peers;
    QStringList m_activePeers;
    std::shared_ptr<RtcMediaStream> m_remoteStream;
    QHash<QString, std::shared_ptr<RtcMediaStream>> m_remoteStreams;
    QStringList m_remoteOrder;
    QSet<QString> m_departed;
};
