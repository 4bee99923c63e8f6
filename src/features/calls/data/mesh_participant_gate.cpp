/*
 * Sorts the senders of signals with three sets of lower-cased names: known, being asked about, and
 * strangers. `ask` fills them from the server's participant list, and `admit` or `reset` changes
 * them directly. An answer can arrive after the call has changed, so `ask` compares the context's
 * generation before it touches the sets.
 */
#include "features/calls/data/mesh_participant_gate.h"

#include "core/logger/app_logger.h"
#include "core/result/error_cause.h"
#include "features/calls/data/calls_api.h"

#include <QPointer>

MeshParticipantGate::MeshParticipantGate(const MeshCallContext& context, std::function<std::shared_ptr<CallsApi>()> callsApi)
    : m_context(context)
    , m_callsApi(std::move(callsApi))
{
}

void MeshParticipantGate::reset(const QStringList& names)
{
    m_known.clear();
    m_refreshing.clear();
    m_strangers.clear();
    for (const QString& name : names)
        m_known.insert(name.toLower());
}

bool MeshParticipantGate::isKnown(const QString& username) const
{
    return m_known.contains(username.toLower());
}

void MeshParticipantGate::admit(const QString& username)
{
    const QString lower = username.toLower();
    m_known.insert(lower);
    m_strangers.remove(lower);
}

QCoro::Task<> MeshParticipantGate::ask(QString lowerName)
{
    if (!m_context.call)
        co_return;
    QPointer<MeshParticipantGate> self(this);
    const quint64 generation = m_context.generation;
    const qint64 callId = m_context.call->id;
    // Marked before the first wait, so further signals from this sender see `isAsking` and start
    // no second query.
    m_refreshing.insert(lowerName);
    try {
        const std::shared_ptr<CallsApi> calls = m_callsApi();
        auto asking = calls->estado(callId);
        const Call server = co_await asking;
        // `self` comes first: `m_context` is a member and cannot be read once the gate is gone.
        if (!self || m_context.generation != generation)
            co_return;
        for (const QString& name : server.peers)
            m_known.insert(name.toLower());
        if (!m_known.contains(lowerName))
            m_strangers.insert(lowerName);
    } catch (...) {
        appLog().d(QStringLiteral("[call] consulta de participantes falhou: %1")
                       .arg(ErrorCause::describeException(std::current_exception())));
    }
    // After a failure the sender is neither known nor a stranger, so its next signal asks again.
    if (self && m_context.generation == generation)
        m_refreshing.remove(lowerName);
}
