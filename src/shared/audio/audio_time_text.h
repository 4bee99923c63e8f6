#pragma once

#include <QList>
#include <QString>

#include <chrono>

/// Texts of voice-message times and speeds.
namespace AudioTimeText {

/// Whole minutes (no leading zero, not cut at 60), ":", the seconds of the minute as two
/// digits: 7 s read "0:07", 750 s "12:30", 75 min "75:00". Negative times read as zero.
QString clock(std::chrono::milliseconds time);

/// The speeds a voice bubble offers, in the order its chip cycles through them.
const QList<double>& speeds();
/// The speed after `index` in that cycle (wrapping round); an index outside the list
/// starts again at the first.
int nextSpeedIndex(int index);
/// The factor without decimals when whole, else with one, then "x": "1x", "1.5x", "0.5x".
QString speedLabel(double factor);

} // namespace AudioTimeText
