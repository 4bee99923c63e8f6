#include "core/time/local_time_zone.h"

namespace LocalTimeZone {

const QTimeZone& zone()
{
    thread_local const QTimeZone system = QTimeZone::systemTimeZone();
    return system;
}

namespace {

// The years whose rules a zone file holds (1900 to 2200); times outside them, and a zone
// the system could not name, go through the C library's local time.
constexpr qint64 kEarliest = -2'208'988'800'000LL;
constexpr qint64 kLatest = 7'258'118'400'000LL;

} // namespace

QDateTime fromMSecsSinceEpoch(qint64 msecs)
{
    const QTimeZone& local = zone();
    if (!local.isValid() || msecs < kEarliest || msecs > kLatest)
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(msecs, local);
}

QDate dateOf(qint64 msecs) { return fromMSecsSinceEpoch(msecs).date(); }

} // namespace LocalTimeZone
