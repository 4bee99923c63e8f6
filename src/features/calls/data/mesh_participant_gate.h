#pragma once

#include "features/calls/data/mesh_call_context.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>

class CallsApi;

/// Who may reach the call: the users known to be in it (its participants, participants
/// reported as accepted, users invited from this client, or a fresh state query that lists
/// them). A signal from anyone else asks the server once; a sender the answer still lacks
/// is a stranger, whose signals are dropped. Names are compared lower-cased.
class MeshParticipantGate final : public QObject {
    Q_OBJECT
public:
    MeshParticipantGate(const MeshCallContext& context, std::function<std::shared_ptr<CallsApi>()> callsApi);

    /// A new call: only `names` are known.
    void reset(const QStringList& names);
    bool isKnown(const QString& username) const;
    /// The user is in the call (invited or accepted): known, and no stranger any more.
    void admit(const QString& username);
    bool isStranger(const QString& lowerName) const { return m_strangers.contains(lowerName); }
    bool isAsking(const QString& lowerName) const { return m_refreshing.contains(lowerName); }
    /// Asks the server who is in the call, for the sender `lowerName`: the users it lists
    /// become known, and the sender a stranger if it is not among them. Failures are logged.
    QCoro::Task<> ask(QString lowerName);

private:
    const MeshCallContext& m_context;
    std::function<std::shared_ptr<CallsApi>()> m_callsApi;
    QSet<QString> m_known;
    /// Senders a state query is being made for, and those it did not list.
    QSet<QString> m_refreshing;
    QSet<QString> m_strangers;
};
