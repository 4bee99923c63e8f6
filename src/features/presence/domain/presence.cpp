/*
 * Builds a presence from loosely typed JSON, whether an HTTP reply or a socket event. Each field
 * is read according to its JSON type, and an unreadable one falls back to offline or to no
 * last-seen time without failing the whole.
 */
#include "features/presence/domain/presence.h"

#include "core/time/iso_date_time.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace {

bool readOnline(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool();
    case QJsonValue::Double:
        return value.toDouble() == 1.0 || QString::number(value.toDouble()).toLower() == QLatin1String("true");
    case QJsonValue::String:
        return value.toString() == QLatin1String("1") || value.toString().toLower() == QLatin1String("true");
    default:
        return false;
    }
}

std::optional<QDateTime> readLastSeen(const QJsonValue& value)
{
    if (value.isString()) {
        QString text = value.toString();
        if (text.isEmpty())
            return std::nullopt;
        if (!text.contains(QLatin1Char('T'))) {
            // "2024-05-01 10:20:30" becomes "2024-05-01T10:20:30" before parsing; later blanks
            // stay.
            const qsizetype blank = text.indexOf(QLatin1Char(' '));
            if (blank >= 0)
                text[blank] = QLatin1Char('T');
        }
        const auto parsed = parseIsoDateTime(text);
        if (!parsed)
            return std::nullopt;
        return parsed->toLocalTime();
    }
    if (value.isDouble()) {
        // The fraction is dropped first, so 1.9 counts as 1. At the limit, 8.64e12 seconds make
        // 8.64e15 milliseconds, well inside a qint64, so the multiplication below cannot overflow.
        // Zero is a real time, the epoch, not an absent one.
        const double seconds = std::trunc(value.toDouble());
        // Beyond the range of milliseconds a date can carry, nothing is known.
        if (!std::isfinite(seconds) || std::abs(seconds) > 8.64e12)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(qint64(seconds) * 1000, Qt::LocalTime);
    }
    return std::nullopt;
}

} // namespace

Presence Presence::fromJson(const QString& contact, const QJsonObject& json)
{
    Presence presence;
    presence.contact = contact;
    presence.online = readOnline(json.value(QStringLiteral("online")));
    presence.lastSeen = readLastSeen(json.value(QStringLiteral("last_seen")));
    return presence;
}
