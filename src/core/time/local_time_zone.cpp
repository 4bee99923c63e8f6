#include "core/time/local_time_zone.h"

namespace LocalTimeZone {

namespace {

struct ThreadCopy {
    QTimeZone zone = QTimeZone::systemTimeZone();
    qint64 readAtMs = steadyNowMs();
};

// The years whose rules a zone file holds (1900 to 2200); times outside them, and a zone
// the system could not name, go through the C library's local time.
constexpr qint64 kEarliest = -2'208'988'800'000LL;
constexpr qint64 kLatest = 7'258'118'400'000LL;

} // namespace

qint64 steadyNowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const QTimeZone& zoneAsOf(qint64 steadyMs)
{
    thread_local ThreadCopy copy;
    // A time before the copy's own (another caller's clock) counts as stale too.
    if (steadyMs - copy.readAtMs >= kMaxAge.count() || steadyMs < copy.readAtMs) {
        copy.zone = QTimeZone::systemTimeZone();
        copy.readAtMs = steadyMs;
    }
    return copy.zone;
}

const QTimeZone& zone() { return zoneAsOf(steadyNowMs()); }

QDateTime fromMSecsSinceEpoch(qint64 msecs)
{
    const QTimeZone& local = zone();
    if (!local.isValid() || msecs < kEarliest || msecs > kLatest)
        return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(msecs, local);
}

QDate dateOf(qint64 msecs) { return fromMSecsSinceEpoch(msecs).date(); }

} // namespace LocalTimeZone
