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
/// most, so a change of the system's zone shows within that minute. Values made here carry
/// the zone by name: they compare, convert and give dates and clock times like local times,
/// but `toString()` with `Qt::ISODate` (or a QVariant's or QJsonValue's text) adds an offset
/// a local time leaves out, so text meant for the server or for storage is made from
/// `toLocalTime()` or the epoch milliseconds.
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
/// The time at these epoch milliseconds in the system's zone.
QDateTime fromMSecsSinceEpoch(qint64 msecs);
/// The calendar day of these epoch milliseconds in the system's zone. Many calls in a row
/// (a list's day separators) cost one question to the zone per offset span met.
QDate dateOf(qint64 msecs);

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
