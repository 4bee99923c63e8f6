#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// What the offline data page shows for its settings and the cache statistics.
namespace OfflineSettingsRules {

/// The font scales offered, smallest first: 0.85, 1.0, 1.15, 1.3.
const QList<double>& fontOptions();
/// The option nearest to `scale`; a tie keeps the smaller option.
double nearestFontOption(double scale);
/// The option's position in fontOptions() (0 to 3).
int fontOptionIndex(double scale);
/// "Pequeno" (at most 0.85), "Padrão" (at most 1.0), "Grande" (at most 1.15), else "Muito grande".
QString fontOptionLabel(double option);
/// The option at a slider position: rounded to a whole stop and clamped to 0..3.
double fontOptionAt(double position);

/// The sync windows offered, in months.
const QList<int>& syncWindowOptions();
/// "1 mês", "<n> meses", or "1 ano (máximo)" for 12.
QString syncWindowLabel(int months);

/// The page sizes offered: 10, 20, 30, 50, 100 and the current value, ascending, once each.
QList<int> pageSizeOptions(int current);

/// "0 KB" under 1 byte, whole KB under 1 MiB, MB with one decimal under 1 GiB, else GB with two.
QString formatBytes(qint64 bytes);
/// Plain digits up to 999, then grouped with points ("12.345").
QString formatCount(qint64 count);
/// How long ago the last sync was, from `now`: "Nunca", "Agora há pouco", "Há <n> minutos",
/// "Há <n> horas", "Ontem", "Há <n> dias", then the date; a time after `now` gives date and time.
QString relativeSyncTime(const std::optional<QDateTime>& lastSync, const QDateTime& now);

} // namespace OfflineSettingsRules
