#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

/// The time text of a list row (conversation rows, call history rows), counted by calendar
/// date so that a daylight-saving change never shifts a day: the whole days from the date
/// of `when` (in its own time zone) to `today`; 0 gives "HH:mm", 1 "Ontem", 7 or more
/// "dd/MM", and anything else (2 to 6, or a date after today) the weekday abbreviated in
/// Brazilian Portuguese ("dom.", "seg.", ..., "sáb."). An invalid time gives "".
QString relativeDayTimeText(const QDateTime& when, const QDate& today);

/// The same, with today's date taken from `now` in the time zone of `when`.
QString relativeDayTimeText(const QDateTime& when, const QDateTime& now);
