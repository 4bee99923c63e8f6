/*
 * Filters each incoming signal, then hands it to the negotiator. The checks run from cheap to
 * costly: call, repetition and own name first, then the participant gate, then the peer's
 * connection. A signal's id is remembered only once it is consumed, so one that was held back is
 * not mistaken for a repeat when it returns.
 */
#include "features/calls/data/mesh_signal_intake.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "features/calls/data/mesh_local_media.h"
#include "features/calls/data/mesh_participant_gate.h"
#include "features/calls/data/mesh_peer_negotiator.h"
#include "features/calls/data/mesh_peer_roster.h"

MeshSignalIntake::MeshSignalIntake(Parts parts)
    : m_parts(std::move(parts))
{
}

QCoro::Task<bool> MeshSignalIntake::take(CallSignal signal)
{
    const MeshCallContext& context = m_parts.context;
    // Ids below 1 are never treated as repeats.
    if (!context.call || signal.callId != context.call->id || signal.sender.isEmpty()
        || (signal.signalId >= 1 && m_seenSignalIds.contains(signal.signalId)))
        co_return true;

    const QString senderLower = signal.sender.toLower();
    if (senderLower == context.me.toLower())
        co_return true;
    if (!m_parts.gate.isKnown(signal.sender)) {
        if (m_parts.gate.isStranger(senderLower)) {
            // The server's list does not hold the sender: consumed and ignored.
            if (signal.signalId > 0)
                m_seenSignalIds.insert(signal.signalId);
            appLog().d(QStringLiteral("onSignal: %1 não participa da chamada (tipo=%2); ignorado").arg(signal.sender, signal.kind));
            co_return true;
        }
        if (!m_parts.gate.isAsking(senderLower))
            detached(m_parts.gate.ask(senderLower), QStringLiteral("[call] participant check"));
        co_return false;
    }

    const std::shared_ptr<MeshPeer> peer = m_parts.roster.namedOrNew(signal.sender);
    // Without local media no connection is started, so the signal stays held until the capture
    // exists.
    if (m_parts.media.stream())
        m_parts.negotiator.configureInBackground(peer);
    if (!peer->pc) {
        appLog().d(QStringLiteral("onSignal: PC ainda não pronta para %1 (tipo=%2)").arg(signal.sender, signal.kind));
        co_return false;
    }
    // Recorded before the wait, so the same signal arriving again during `apply` is dropped.
    if (signal.signalId > 0)
        m_seenSignalIds.insert(signal.signalId);
    auto applying = m_parts.negotiator.apply(peer, signal);
    co_await applying;
    co_return true;
}
