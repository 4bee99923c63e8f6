#pragma once

#include "core/json/ordered_json.h"
#include "features/calls/data/mesh_call_context.h"
#include "features/calls/data/mesh_peer.h"
#include "features/calls/domain/call_signal.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class CallSignaling;
class MeshIceConfig;
class MeshLocalMedia;
class MeshPeerRoster;
class WebRtcStack;

/// The connection to each peer: built with the ICE servers and the call's capture, then
/// negotiated through the server's signalling. Who offers follows `offersTo`; the other side
/// says "pronto" and answers. Candidates that arrive before the remote description wait for
/// it. Every step checks the call's generation after each wait.
class MeshPeerNegotiator final : public QObject {
    Q_OBJECT
public:
    struct Parts {
        const MeshCallContext& context;
        MeshPeerRoster& roster;
        MeshLocalMedia& media;
        MeshIceConfig& ice;
        std::function<std::shared_ptr<CallSignaling>()> signaling;
        std::function<std::shared_ptr<WebRtcStack>()> stack;
    };

    explicit MeshPeerNegotiator(Parts parts);

    /// The offer rule, names compared lower-cased: the initiator offers to everyone, nobody
    /// offers to the initiator, otherwise the name that sorts first offers.
    static bool offersTo(const QString& initiator, const QString& me, const QString& peer);

    /// Builds the peer's connection (with `configuration`, else the cached ICE servers),
    /// sends it the capture's tracks, and offers or says "pronto". Failures are logged and
    /// leave the peer without a connection.
    QCoro::Task<> configure(std::shared_ptr<MeshPeer> peer, std::optional<QJsonObject> configuration);
    /// Starts `configure` in the background unless the peer has or is getting a connection.
    void configureInBackground(const std::shared_ptr<MeshPeer>& peer);
    /// Applies an offer, answer, candidate or "pronto" of the peer (which has a connection).
    /// Failures are logged.
    QCoro::Task<> apply(std::shared_ptr<MeshPeer> peer, CallSignal signal);
    /// Stops hearing the connection (it is being released).
    void detach(const std::shared_ptr<RtcPeerConnection>& pc);

signals:
    /// The callee answered or said "pronto" (only on the caller's side).
    void calleeResponded();
    /// A connection reached "connected".
    void peerConnected();
    /// Every connection closed by itself.
    void allPeersClosed();

private:
    void installHandlers(const std::shared_ptr<MeshPeer>& peer, RtcPeerConnection* pc);
    void onConnectionState(const std::shared_ptr<MeshPeer>& peer, RtcConnectionState state);
    RtcOfferOptions offerOptions() const;
    QCoro::Task<> sendOffer(std::shared_ptr<MeshPeer> peer);
    QCoro::Task<> send(QString to, QString type, std::optional<OrderedJsonMembers> payload);
    QCoro::Task<> drainCandidates(std::shared_ptr<MeshPeer> peer);
    QCoro::Task<> restartIce(std::shared_ptr<MeshPeer> peer);

    Parts m_parts;
};
