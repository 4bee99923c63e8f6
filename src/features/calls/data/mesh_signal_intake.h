#pragma once

#include "features/calls/data/mesh_call_context.h"
#include "features/calls/domain/call_signal.h"

#include <QCoro/QCoroTask>
#include <QSet>

class MeshLocalMedia;
class MeshParticipantGate;
class MeshPeerNegotiator;
class MeshPeerRoster;

/// Where every signal of the call enters, from the poll or the real-time channel: signals of
/// another call, the user's own and repeated ones are dropped; a sender not known to be in
/// the call is held until the server was asked; a known sender gets a peer, and its signal
/// is held until the peer's connection exists.
class MeshSignalIntake {
public:
    struct Parts {
        const MeshCallContext& context;
        MeshParticipantGate& gate;
        MeshPeerRoster& roster;
        MeshLocalMedia& media;
        MeshPeerNegotiator& negotiator;
    };

    explicit MeshSignalIntake(Parts parts);

    /// True when the signal was handled or dropped, false when it must come again (its
    /// sender is being checked, or has no connection yet).
    QCoro::Task<bool> take(CallSignal signal);
    /// Forgets the signals seen (a call ended).
    void reset() { m_seenSignalIds.clear(); }

private:
    Parts m_parts;
    QSet<qint64> m_seenSignalIds;
};
