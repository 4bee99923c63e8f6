/*
 * Pure functions over the call's data and plain lists: they keep no state and their results depend
 * on the arguments alone. Names are compared exactly when choosing whom to call or notify, but
 * ignoring case when excluding people from the roster or the invite sheet.
 */
#include "screens/calls/call_screen_rules.h"

namespace CallScreenRules {

QString formatCallDuration(qint64 seconds)
{
    const qint64 total = std::max<qint64>(0, seconds);
    // For 3725 seconds: h is 1, the remaining 125 give m 2 and s 5, hence "1:02:05".
    const qint64 h = total / 3600;
    const qint64 m = (total % 3600) / 60;
    const qint64 s = total % 60;
    const QString mm = QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
    const QString ss = QStringLiteral("%1").arg(s, 2, 10, QLatin1Char('0'));
    if (h == 0)
        return mm + QLatin1Char(':') + ss;
    return QString::number(h) + QLatin1Char(':') + mm + QLatin1Char(':') + ss;
}

QString callStatusLabel(bool declined, qint64 elapsedSeconds, bool isCaller, RtcPhase phase, RtcCallState state)
{
    switch (state) {
    case RtcCallState::Ended:
        return declined ? QStringLiteral("Recusada") : QStringLiteral("Encerrada");
    case RtcCallState::Connected:
        return formatCallDuration(elapsedSeconds);
    case RtcCallState::Connecting:
        break;
    }
    return isCaller && phase == RtcPhase::Ringing ? QStringLiteral("Chamando…") : QStringLiteral("Conectando…");
}

QString mainPeer(const Call& call, const QString& me)
{
    for (const QString& p : call.peers)
        if (!p.isEmpty() && p != me)
            return p;
    // This can be the user's own name, when they started a call that lists nobody else.
    return call.initiatedBy.value_or(QString());
}

QStringList startParticipants(const Call& call, const QString& me, const QString& peer)
{
    // The list is chosen before filtering. If the active list holds only the user, the full list
    // is not consulted and the result is the main peer alone.
    const QStringList& source = call.activePeers.isEmpty() ? call.peers : call.activePeers;
    QStringList participants;
    for (const QString& p : source)
        if (!p.isEmpty() && p != me)
            participants << p;
    if (participants.isEmpty() && !peer.isEmpty())
        participants << peer;
    return participants;
}

QStringList roster(const Call& call, const QString& me, const QStringList& activePeers, const QStringList& invited,
                   const QSet<QString>& departed)
{
    const QString meLower = me.toLower();
    const QStringList& source = call.activePeers.isEmpty() ? call.peers : call.activePeers;
    QStringList names;
    for (const QString& p : source)
        if (!p.isEmpty() && p.toLower() != meLower && !names.contains(p))
            names << p;
    // Later lists only append, so people already shown keep their place when someone joins or is
    // invited.
    for (const QStringList* more : {&activePeers, &invited})
        for (const QString& p : *more)
            if (!names.contains(p))
                names << p;
    QStringList shown;
    // Filtering last makes a departure win over all three sources. The set must hold lower-cased
    // names for the lookup to match.
    for (const QString& p : std::as_const(names))
        if (!departed.contains(p.toLower()))
            shown << p;
    return shown;
}

QStringList recordingTargets(const Call& call, const QString& me)
{
    QStringList targets;
    for (const QString& p : call.peers)
        if (!p.isEmpty() && p != me)
            targets << p;
    return targets;
}

QStringList inviteCandidates(const QStringList& contactNames, const QString& me, const QStringList& roster,
                             const QStringList& streamUsers)
{
    // Every key is lower-cased, so a contact "Ana" is left out when "ana" is already in the call.
    QSet<QString> excluded{me.toLower()};
    for (const QStringList* list : {&roster, &streamUsers})
        for (const QString& name : *list)
            excluded.insert(name.toLower());
    QStringList candidates;
    for (const QString& name : contactNames)
        if (!excluded.contains(name.toLower()))
            candidates << name;
    return candidates;
}

QString recordingNotice(bool recording)
{
    return recording ? QStringLiteral("📹 Esta chamada está sendo gravada.") : QStringLiteral("🛑 A gravação foi encerrada.");
}

} // namespace CallScreenRules
