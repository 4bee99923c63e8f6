#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <chrono>
#include <limits>

/// The system's time zone, read once per thread and again when that copy is a minute old,
/// for turning many stored times into local ones. A `Qt::LocalTime` conversion asks the C
/// library to look for a changed zone file every time (a file-system call per value, which
/// dominates reading a page of messages); this one reads the zone's rules once a minute at
/// most, so a change of the system's zone shows within that minute.
///
/// The times made here (since 1970) carry, as their zone, the fixed offset the system's zone
/// has at that instant (`Qt::TimeZone`, a zone like "UTC+01:00"): the zone keeps one offset
/// from one transition to the next, and a time inside the span of the time before is made
/// without asking the zone again (Qt 6.4 works a named zone's time out afresh for every
/// value, some microseconds each). They stand for the same instant, date, clock time and
/// offset as the local time, compare and convert like it, but:
/// - `toString()` with `Qt::ISODate` (or a QVariant's or QJsonValue's text) adds the offset a
///   local time leaves out, so text meant for the server or for storage is made from
///   `toLocalTime()` or the epoch milliseconds;
/// - calendar arithmetic (`addDays`, `addMonths`, a "now" taken into the value's `timeZone()`)
///   keeps the offset across a change of daylight time: take `toLocalTime()` first.
namespace LocalTimeZone {

/// How old this thread's copy of the zone may get before it is read again.
inline constexpr std::chrono::milliseconds kMaxAge{60'000};

/// The time zone itself.
const QTimeZone& zone();
/// The zone as this thread holds it at `steadyMs` (milliseconds of the steady clock): the
/// copy is read again when it is `kMaxAge` old by then. `zone()` passes the steady clock's now.
const QTimeZone& zoneAsOf(qint64 steadyMs);
/// Milliseconds of the steady clock, the time `zone()` passes to `zoneAsOf`.
qint64 steadyNowMs();
/// The time at these epoch milliseconds in the system's zone (see above). Many calls in a
/// row cost one question to the zone per offset span met.
QDateTime fromMSecsSinceEpoch(qint64 msecs);
/// The calendar day of these epoch milliseconds in the system's zone. Many calls in a row
/// (a list's day separators) cost one question to the zone per offset span met.
QDate dateOf(qint64 msecs);

/// The times of many instants read together (the rows of a page), as
/// `fromMSecsSinceEpoch` makes them: this thread's copy of the zone is taken once, when the
/// object is made, and a time inside the offset span of the time before it is made without
/// asking the zone or the clock again. Made for one batch and dropped after it (a change of
/// the system's zone shows in the next batch).
class LocalTimes {
public:
    LocalTimes();
    QDateTime fromMSecsSinceEpoch(qint64 msecs);

private:
    const QTimeZone& m_zone;
    qint64 m_from = 0;  // the span the last time was in (none yet: empty)
    qint64 m_until = 0;
    QTimeZone m_fixed; // that span's offset as a zone
};

/// Where a zone keeps one offset from UTC: from a transition (`from`, inclusive) to the
/// next (`until`, exclusive), in epoch milliseconds.
struct OffsetSpan {
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 until = std::numeric_limits<qint64>::max();
    int offsetSeconds = 0;
    bool contains(qint64 msecs) const { return msecs >= from && msecs < until; }
};
/// The span of `zone`'s offset around `msecs`, as the zone's own transitions give it.
OffsetSpan offsetSpanAt(const QTimeZone& zone, qint64 msecs);

} // namespace LocalTimeZone
