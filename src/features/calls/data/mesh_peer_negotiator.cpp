/*
 * Builds one WebRTC connection per peer and takes it through the offer/answer exchange.
 * `configure` creates the connection, adds the local tracks, hooks the handlers and then sends
 * either an offer or "pronto"; `apply` handles what the peer sends back. The coroutines hold
 * shared pointers to the peer and its connection across waits, while the negotiator itself may
 * vanish, hence the QPointer and generation checks. Most failures end in a log line, so one peer's
 * trouble does not stop the others.
 */
#include "features/calls/data/mesh_peer_negotiator.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "features/calls/data/call_signaling.h"
#include "features/calls/data/mesh_ice_config.h"
#include "features/calls/data/mesh_local_media.h"
#include "features/calls/data/mesh_peer_roster.h"
#include "features/calls/data/mesh_release_step.h"
#include "features/calls/data/mesh_signal_payloads.h"
#include "platform/webrtc/web_rtc_stack.h"

#include <QPointer>

namespace {

/// The text of the failure being handled, for a diagnostic line.
QString meshNegotiationFailure()
{
    return ErrorCause::describeException(std::current_exception());
}

} // namespace

MeshPeerNegotiator::MeshPeerNegotiator(Parts parts)
    : m_parts(std::move(parts))
{
}

// For two different names exactly one side offers, provided both know the same initiator. With
// initiator "a", peers "b" and "c" settle it by order: "b" gets true for "c", and "c" gets false
// for "b". That keeps both sides from offering at once.
bool MeshPeerNegotiator::offersTo(const QString& initiator, const QString& me, const QString& peer)
{
    const QString i = initiator.toLower();
    const QString m = me.toLower();
    const QString p = peer.toLower();
    if (m == i)
        return true;
    if (p == i)
        return false;
    return m < p;
}

void MeshPeerNegotiator::configureInBackground(const std::shared_ptr<MeshPeer>& peer)
{
    // Signals call this repeatedly while the connection is still being built; without the
    // `configuring` test each of them would start another one.
    if (peer->pc || peer->configuring)
        return;
    peer->configuring = true;
    detached(configure(peer, std::nullopt), QStringLiteral("[call] configure peer"));
}

QCoro::Task<> MeshPeerNegotiator::configure(std::shared_ptr<MeshPeer> peer, std::optional<QJsonObject> configuration)
{
    const MeshCallContext& context = m_parts.context;
    if (!context.call)
        co_return;
    QPointer<MeshPeerNegotiator> self(this);
    const quint64 generation = context.generation;
    peer->configuring = true;
    std::shared_ptr<RtcPeerConnection> pc;
    try {
        QJsonObject config;
        if (configuration) {
            config = *configuration;
        } else {
            auto fetching = m_parts.ice.fetch();
            config = co_await fetching;
            // The call may have ended, or the peer may have been removed or replaced under the
            // same name, while the ICE servers were fetched. The roster is compared by pointer, so
            // a new peer with the old name does not count as this one.
            if (!self || !context.isCurrent(generation) || m_parts.roster.named(peer->username) != peer) {
                peer->configuring = false;
                co_return;
            }
        }
        const std::shared_ptr<WebRtcStack> stack = m_parts.stack();
        auto creating = stack->createPeerConnection(config);
        pc = co_await creating;
        // The new connection is not in `peer->pc` yet, so releasing the peer would not reach it;
        // it has to be closed here.
        if (!self || !context.isCurrent(generation) || m_parts.roster.named(peer->username) != peer) {
            // Nobody wants this connection any more.
            detached(MeshReleaseStep::holding(pc, &RtcPeerConnection::close),
                     FailureLine::debug(QStringLiteral("[call] close of an unused connection falhou")));
            peer->configuring = false;
            co_return;
        }
        // Stored before anything is sent: `sendOffer` takes the connection from the peer, and
        // `MeshSignalIntake` holds the peer's signals until it is there.
        peer->pc = pc;
        // Tracks go in before the offer is created, so that the offer describes them. A track that
        // fails is logged and the remaining ones are still added.
        if (const std::shared_ptr<RtcMediaStream> media = m_parts.media.stream()) {
            for (const auto& track : media->tracks()) {
                try {
                    pc->addTrack(track, media);
                } catch (...) {
                    appLog().d(QStringLiteral("addTrack falhou: %1").arg(meshNegotiationFailure()));
                }
            }
        }
        // Hooked before the local description is set, because that starts the gathering of
        // candidates and early ones would otherwise be missed.
        installHandlers(peer, pc.get());
        const QString initiator = context.call->initiatedBy.value_or(QString());
        if (offersTo(initiator, context.me, peer->username)) {
            co_await sendOffer(peer);
        } else {
            const QString pronto = QStringLiteral("pronto");
            co_await send(peer->username, pronto, std::nullopt);
        }
    } catch (...) {
        // Uses only the peer and the local `pc`, since the negotiator may be gone by now.
        // `sendOffer` logs its own failures, so a failed offer does not lead here and the
        // connection stays.
        appLog().d(QStringLiteral("_configurePeer(%1) falhou: %2").arg(peer->username, meshNegotiationFailure()),
                   std::current_exception());
        // Cleared only if the peer still holds this connection, so that one set in the meantime is
        // kept.
        if (pc && peer->pc == pc)
            peer->pc.reset();
        if (pc)
            detached(MeshReleaseStep::holding(pc, &RtcPeerConnection::close),
                     FailureLine::debug(QStringLiteral("[call] close of a failed connection falhou")));
    }
    peer->configuring = false;
}

// The handlers hold the peer weakly: the peer owns the connection, and a strong pointer stored in
// the connection's handlers would keep both alive forever. With `this` as the receiver, Qt drops
// the handlers when the negotiator is destroyed.
void MeshPeerNegotiator::installHandlers(const std::shared_ptr<MeshPeer>& peer, RtcPeerConnection* pc)
{
    const std::weak_ptr<MeshPeer> weak = peer;
    connect(pc, &RtcPeerConnection::iceCandidate, this, [this, weak](const RtcIceCandidate& candidate) {
        const auto peer = weak.lock();
        // A candidate without text has nothing for the other side to add, so it is not sent.
        if (!peer || !candidate.candidate)
            return;
        const QString type = QStringLiteral("candidate");
        detached(send(peer->username, type, MeshSignalPayloads::candidatePayload(candidate)), QStringLiteral("[call] candidate"));
    });
    connect(pc, &RtcPeerConnection::track, this, [this, weak](const QList<std::shared_ptr<RtcMediaStream>>& streams) {
        const auto peer = weak.lock();
        // Late media of a removed peer must not put its stream back into the roster.
        if (!peer || streams.isEmpty() || m_parts.roster.named(peer->username) != peer)
            return;
        m_parts.roster.setRemoteStream(peer, streams.first());
        appLog().d(QStringLiteral("onTrack: stream remoto recebido de %1").arg(peer->username));
    });
    connect(pc, &RtcPeerConnection::connectionStateChanged, this, [this, weak](RtcConnectionState state) {
        if (const auto peer = weak.lock())
            onConnectionState(peer, state);
    });
}

void MeshPeerNegotiator::detach(const std::shared_ptr<RtcPeerConnection>& pc)
{
    // The null signal and slot match every connection from `pc` to this object; other listeners of
    // `pc` are untouched.
    disconnect(pc.get(), nullptr, this, nullptr);
}

void MeshPeerNegotiator::onConnectionState(const std::shared_ptr<MeshPeer>& peer, RtcConnectionState state)
{
    if (m_parts.roster.named(peer->username) != peer)
        return;
    switch (state) {
    case RtcConnectionState::Failed:
        detached(restartIce(peer), QStringLiteral("[call] restartIce"));
        break;
    case RtcConnectionState::Closed:
        // Closes caused by our own teardown are not reported. A peer whose connection is still
        // missing counts as not closed: with two peers closed and a third being built, nothing is
        // emitted.
        if (!m_parts.context.tearingDown && m_parts.roster.allClosed())
            emit allPeersClosed();
        break;
    case RtcConnectionState::Connected:
        emit peerConnected();
        break;
    default:
        appLog().d(QStringLiteral("connectionState(%1) = %2").arg(peer->username, rtcConnectionStateName(state)));
        break;
    }
}

RtcOfferOptions MeshPeerNegotiator::offerOptions() const
{
    return RtcOfferOptions{true, m_parts.context.kind == CallKind::Video};
}

QCoro::Task<> MeshPeerNegotiator::sendOffer(std::shared_ptr<MeshPeer> peer)
{
    // The copy keeps the connection alive across the waits even if the peer lets go of it.
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    if (!pc)
        co_return;
    QPointer<MeshPeerNegotiator> self(this);
    const quint64 generation = m_parts.context.generation;
    try {
        auto creating = pc->createOffer(offerOptions());
        const RtcSessionDescription offer = co_await creating;
        if (!self || !m_parts.context.isCurrent(generation))
            co_return;
        // Set locally before it is sent, because an answer can only be applied to a connection
        // that already holds its own offer.
        auto setting = pc->setLocalDescription(offer);
        co_await setting;
        if (!self || !m_parts.context.isCurrent(generation))
            co_return;
        const QString type = QStringLiteral("offer");
        co_await send(peer->username, type, MeshSignalPayloads::descriptionPayload(offer));
    } catch (...) {
        appLog().d(QStringLiteral("_sendOffer erro: %1").arg(meshNegotiationFailure()));
    }
}

// The arguments are taken by value because the task outlives the caller's temporaries when it runs
// detached. The call id is read before the wait, so the message stays tied to the call it was
// meant for. A failed send is logged and not repeated here.
QCoro::Task<> MeshPeerNegotiator::send(QString to, QString type, std::optional<OrderedJsonMembers> payload)
{
    if (!m_parts.context.call)
        co_return;
    const qint64 callId = m_parts.context.call->id;
    const std::shared_ptr<CallSignaling> signaling = m_parts.signaling();
    try {
        auto sending = signaling->send(callId, to, payload, type);
        co_await sending;
    } catch (...) {
        appLog().d(QStringLiteral("_send(%1 → %2) falhou: %3").arg(type, to, meshNegotiationFailure()));
    }
}

QCoro::Task<> MeshPeerNegotiator::apply(std::shared_ptr<MeshPeer> peer, CallSignal signal)
{
    QPointer<MeshPeerNegotiator> self(this);
    const MeshCallContext& context = m_parts.context;
    const quint64 generation = context.generation;
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    // True once the negotiator is gone, the call has changed, or the peer has dropped or replaced
    // the connection this signal was meant for. Checked after the waits of the exchange, before
    // the next step acts on `pc`.
    const auto stale = [&] { return !self || !context.isCurrent(generation) || peer->pc != pc; };
    try {
        if (signal.kind == u"offer") {
            // A connection takes one remote description; a repeated or later offer is dropped
            // here, as a repeated answer is below.
            if (pc->remoteDescription())
                co_return;
            const std::optional<RtcSessionDescription> offer = MeshSignalPayloads::descriptionFrom(signal.payload);
            if (!offer)
                co_return;
            // The order is fixed by WebRTC: an answer can only be created once the remote offer is
            // set, and it has to be set locally as well.
            auto settingRemote = pc->setRemoteDescription(*offer);
            co_await settingRemote;
            if (stale())
                co_return;
            auto answering = pc->createAnswer(offerOptions());
            const RtcSessionDescription answer = co_await answering;
            if (stale())
                co_return;
            auto settingLocal = pc->setLocalDescription(answer);
            co_await settingLocal;
            if (stale())
                co_return;
            const QString type = QStringLiteral("answer");
            co_await send(signal.sender, type, MeshSignalPayloads::descriptionPayload(answer));
            if (stale())
                co_return;
            // Candidates that came before the offer were queued; with the remote description set
            // they can be added now.
            co_await drainCandidates(peer);
        } else if (signal.kind == u"answer") {
            // Emitted before the duplicate test, so a second answer announces the response again
            // even though it is otherwise ignored.
            if (context.isCaller)
                emit calleeResponded();
            if (pc->remoteDescription())
                co_return;
            const std::optional<RtcSessionDescription> answer = MeshSignalPayloads::descriptionFrom(signal.payload);
            if (!answer)
                co_return;
            auto settingRemote = pc->setRemoteDescription(*answer);
            co_await settingRemote;
            if (stale())
                co_return;
            co_await drainCandidates(peer);
        } else if (signal.kind == u"candidate") {
            const std::optional<RtcIceCandidate> candidate = MeshSignalPayloads::candidateFrom(signal.payload);
            if (!candidate)
                co_return;
            // WebRTC rejects candidates while there is no remote description, so these wait for
            // `drainCandidates`.
            if (!pc->remoteDescription()) {
                peer->pendingCandidates.append(*candidate);
            } else {
                auto adding = pc->addCandidate(*candidate);
                co_await adding;
            }
        } else if (signal.kind == u"pronto") {
            if (context.isCaller)
                emit calleeResponded();
            const QString initiator = context.call->initiatedBy.value_or(QString());
            // Until the answer has set a remote description, a "pronto" makes the offering side
            // send a new offer. On the side that does not offer, or once the answer is in, it
            // changes nothing on the connection.
            if (offersTo(initiator, context.me, signal.sender) && !pc->remoteDescription())
                co_await sendOffer(peer);
        }
    } catch (...) {
        appLog().d(QStringLiteral("onSignal erro (tipo=%1, de=%2): %3").arg(signal.kind, signal.sender, meshNegotiationFailure()),
                   std::current_exception());
    }
}

QCoro::Task<> MeshPeerNegotiator::drainCandidates(std::shared_ptr<MeshPeer> peer)
{
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    if (!pc || peer->pendingCandidates.isEmpty())
        co_return;
    // The queue is emptied before the first wait, so another drain running meanwhile finds nothing
    // to add twice, and the loop walks a list nobody else changes.
    const QList<RtcIceCandidate> pending = std::exchange(peer->pendingCandidates, {});
    for (const RtcIceCandidate& candidate : pending) {
        // Caught per candidate: one that is rejected does not cost the rest.
        try {
            auto adding = pc->addCandidate(candidate);
            co_await adding;
        } catch (...) {
            appLog().d(QStringLiteral("addCandidate falhou: %1").arg(meshNegotiationFailure()));
        }
    }
}

QCoro::Task<> MeshPeerNegotiator::restartIce(std::shared_ptr<MeshPeer> peer)
{
    const std::shared_ptr<RtcPeerConnection> pc = peer->pc;
    if (!pc)
        co_return;
    try {
        auto restarting = pc->restartIce();
        co_await restarting;
    } catch (...) {
        appLog().d(QStringLiteral("restartIce falhou: %1").arg(meshNegotiationFailure()));
    }
}
