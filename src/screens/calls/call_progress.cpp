/*
 * Follows one call from start to end by turning the engine's signals into a phase, a state and a
 * duration. Each signal first updates the members, then the ringback service, then the listeners,
 * so a slot that asks for statusLabel sees current values. The timer exists only between a
 * connection and the end of the call.
 */
#include "screens/calls/call_progress.h"

#include "core/async/detached.h"
#include "core/text/sanitize.h"
#include "core/time/clock.h"
#include "features/calls/data/call_ringback_service.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "screens/calls/call_screen_rules.h"

CallProgress::CallProgress(Parts parts, Call call, QString me, QString peer, QObject* parent)
    : QObject(parent)
    , m_parts(std::move(parts))
    , m_call(std::move(call))
    , m_me(std::move(me))
    , m_peer(std::move(peer))
{
    // A call without a known initiator is treated as incoming.
    m_isCaller = m_call.initiatedBy && *m_call.initiatedBy == m_me;
}

CallProgress::~CallProgress()
{
    m_durationTimer.reset();
    if (m_parts.ringback)
        detached(m_parts.ringback->stop(), QStringLiteral("[call-ui] ringback stop"));
}

void CallProgress::start()
{
    MeshWebrtcCallService* engine = m_parts.engine.get();
    // Connected before the engine is started, so that a state reported during the start is not
    // missed.
    connect(engine, &MeshWebrtcCallService::callState, this, &CallProgress::onEngineState);
    const QStringList participants = CallScreenRules::startParticipants(m_call, m_me, m_peer);
    if (m_isCaller)
        detached(engine->startOutgoing(m_call, m_me, participants), QStringLiteral("[call-ui] start outgoing"));
    else
        detached(engine->acceptIncoming(m_call, m_me, participants), QStringLiteral("[call-ui] accept incoming"));
    // Picks up a phase already reached during the start, since phaseChanged is connected only
    // afterwards.
    m_phase = engine->phase();
    syncRingback();
    connect(engine, &MeshWebrtcCallService::phaseChanged, this, [this] {
        m_phase = m_parts.engine->phase();
        syncRingback();
        emit changed();
    });
}

void CallProgress::onEngineState(RtcCallState state)
{
    switch (state) {
    case RtcCallState::Connected:
        // Set once, so a reconnection continues the same duration instead of restarting it.
        if (!m_connectedAtMs)
            m_connectedAtMs = m_parts.clock->elapsedMs();
        if (!m_durationTimer) {
            m_durationTimer = m_parts.clock->createTimer();
            connect(m_durationTimer.get(), &ClockTimer::timeout, this, [this] {
                if (m_connectedAtMs) {
                    // Measured from the clock and not by counting ticks, so late ticks add no
                    // drift: 61,900 ms after connecting gives 61.
                    m_elapsedSeconds = (m_parts.clock->elapsedMs() - *m_connectedAtMs) / 1000;
                    emit ticked();
                }
            });
            m_durationTimer->start(std::chrono::milliseconds(kTickMs));
        }
        break;
    case RtcCallState::Ended:
        m_durationTimer.reset();
        // Read before stateChanged goes out, because statusLabel prefers this text to the declined
        // or ended wording.
        m_failure = m_parts.engine->failure();
        break;
    case RtcCallState::Connecting:
        break;
    }
    m_state = state;
    syncRingback();
    emit stateChanged(state);
}

void CallProgress::syncRingback()
{
    if (m_parts.ringback)
        detached(m_parts.ringback->sincronizar(m_isCaller, m_phase, m_state), QStringLiteral("[call-ui] ringback sync"));
}

void CallProgress::noteDeclined(const QString& username)
{
    // Another invited user's decline leaves the label alone.
    if (username == m_peer)
        m_declined = true;
}

QString CallProgress::statusLabel() const
{
    if (m_state == RtcCallState::Ended && !m_failure.isEmpty())
        return sanitizeForText(m_failure);
    return sanitizeForText(CallScreenRules::callStatusLabel(m_declined, m_elapsedSeconds, m_isCaller, m_phase, m_state));
}

QString CallProgress::stateName() const
{
    switch (m_state) {
    case RtcCallState::Connected: return QStringLiteral("connected");
    case RtcCallState::Ended: return QStringLiteral("ended");
    case RtcCallState::Connecting: break;
    }
    return QStringLiteral("connecting");
}
