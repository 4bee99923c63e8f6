/*
 * Turns a presence into its Portuguese text by testing ever longer spans since the last-seen time;
 * the first that fits wins, so the order of the tests matters. Calendar days are compared in local
 * time, spans in elapsed seconds.
 */
#include "features/presence/domain/format_presence.h"

namespace {

bool sameDay(const QDateTime& a, const QDateTime& b)
{
    return a.toLocalTime().date() == b.toLocalTime().date();
}

} // namespace

QString formatPresence(const Presence& presence, const QDateTime& now)
{
    if (presence.online)
        return QStringLiteral("online");
    if (!presence.lastSeen)
        return QStringLiteral("sem informação");
    const QDateTime seen = *presence.lastSeen;
    const qint64 seconds = seen.secsTo(now);
    // A last-seen time ahead of now gives a negative span and lands here too.
    if (seconds < 60)
        return QStringLiteral("visto agora");
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QStringLiteral("visto há %1 min").arg(minutes);
    const qint64 hours = seconds / 3600;
    // Seen at 23:00 and read at 01:00 is 2 hours but another day, so the text becomes "visto
    // ontem".
    if (hours < 24 && sameDay(seen, now))
        return QStringLiteral("visto há %1h").arg(hours);
    if (sameDay(seen, now.addSecs(-86400)))
        return QStringLiteral("visto ontem");
    const qint64 days = seconds / 86400;
    if (days < 7)
        return QStringLiteral("visto há %1 dias").arg(days);
    return QStringLiteral("visto em ") + seen.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}
