#pragma once

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

/// The system's time zone, read once per thread, for turning many stored times into local
/// ones. A `Qt::LocalTime` conversion asks the C library to look for a changed zone file
/// every time (a file-system call per value, which dominates reading a page of messages);
/// this one reads the zone's rules once. Values made here keep the zone the program found
/// for this thread; they compare and convert like local times.
namespace LocalTimeZone {

/// The time zone itself.
const QTimeZone& zone();
/// The time at these epoch milliseconds in the system's zone.
QDateTime fromMSecsSinceEpoch(qint64 msecs);
/// The calendar day of these epoch milliseconds in the system's zone.
QDate dateOf(qint64 msecs);

} // namespace LocalTimeZone
