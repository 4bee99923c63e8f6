/*
 * Computes the choices and Portuguese labels of the offline settings, and formats sizes, counts
 * and sync times for display. The functions depend on their arguments and on two constant lists
 * built at first use. Finding the nearest font scale, its index and the scale at a slider stop all
 * rely on the same ascending list, so they agree with each other.
 */
#include "features/profile/domain/offline_settings_rules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace OfflineSettingsRules {

const QList<double>& fontOptions()
{
    static const QList<double> options{0.85, 1.0, 1.15, 1.3};
    return options;
}

double nearestFontOption(double scale)
{
    const QList<double>& options = fontOptions();
    double best = options.first();
    double bestDistance = std::abs(best - scale);
    for (double option : options) {
        const double distance = std::abs(option - scale);
        // Strictly less, so the earlier and smaller option wins a tie. A scale of 1.2 is 0.05 from
        // 1.15 and 0.1 from 1.3, which gives 1.15; NaN never compares as less and gives 0.85.
        if (distance < bestDistance) {
            best = option;
            bestDistance = distance;
        }
    }
    return best;
}

int fontOptionIndex(double scale)
{
    // The exact comparison of doubles in indexOf works because the value searched for was taken
    // from this same list.
    return int(fontOptions().indexOf(nearestFontOption(scale)));
}

QString fontOptionLabel(double option)
{
    // These limits repeat the values of fontOptions() and must change with them. They are tested
    // in ascending order, so 1.1 fails the first two and is "Grande".
    if (option <= 0.85)
        return QStringLiteral("Pequeno");
    if (option <= 1.0)
        return QStringLiteral("Padrão");
    if (option <= 1.15)
        return QStringLiteral("Grande");
    return QStringLiteral("Muito grande");
}

double fontOptionAt(double position)
{
    const QList<double>& options = fontOptions();
    // A NaN or infinite position becomes stop 0, as NaN would pass through clamp and has no int
    // value. Position 1.5 rounds to stop 2, which is 1.15, and 7 is clamped to stop 3, which is
    // 1.3.
    double rounded = std::isfinite(position) ? std::round(position) : 0.0;
    rounded = std::clamp(rounded, 0.0, double(options.size() - 1));
    return options.at(int(rounded));
}

const QList<int>& syncWindowOptions()
{
    static const QList<int> options{1, 2, 3, 6, 12};
    return options;
}

QString syncWindowLabel(int months)
{
    if (months == 12)
        return QStringLiteral("1 ano (máximo)");
    return months == 1 ? QStringLiteral("1 mês") : QString::number(months) + QStringLiteral(" meses");
}

QList<int> pageSizeOptions(int current)
{
    QList<int> options{10, 20, 30, 50, 100};
    // A current value outside the list must stay selectable: 25 is appended, then sorted into 10,
    // 20, 25, 30, 50, 100.
    if (!options.contains(current))
        options.append(current);
    std::sort(options.begin(), options.end());
    return options;
}

QString formatBytes(qint64 bytes)
{
    constexpr qint64 kKb = 1024;
    constexpr qint64 kMb = 1048576;
    constexpr qint64 kGb = 1073741824;
    if (bytes < 1)
        return QStringLiteral("0 KB");
    if (bytes >= kGb)
        return QString::number(double(bytes) / double(kGb), 'f', 2) + QStringLiteral(" GB");
    // Rounded to the nearest whole: 1536 bytes are 1.5 and show as "2 KB", while 1 to 511 bytes
    // show as "0 KB".
    if (bytes < kMb)
        return QString::number(qint64(std::llround(double(bytes) / double(kKb)))) + QStringLiteral(" KB");
    // QString::number ignores the locale, so the decimal mark is a point: 1572864 bytes give "1.5
    // MB".
    return QString::number(double(bytes) / double(kMb), 'f', 1) + QStringLiteral(" MB");
}

QString formatCount(qint64 count)
{
    if (count <= 999)
        return QString::number(count);
    QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // The default options leave the group separators on: 1234567 becomes "1.234.567".
    brazil.setNumberOptions(QLocale::DefaultNumberOptions);
    return brazil.toString(count);
}

QString relativeSyncTime(const std::optional<QDateTime>& lastSync, const QDateTime& now)
{
    if (!lastSync || !lastSync->isValid())
        return QStringLiteral("Nunca");
    // Positive when the sync lies in the past.
    const qint64 seconds = lastSync->secsTo(now);
    if (seconds < 0)
        return lastSync->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    if (seconds < 60)
        return QStringLiteral("Agora há pouco");
    // Each division drops the remainder, so 3599 seconds are 59 minutes and 7199 seconds are 1
    // hour.
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return minutes == 1 ? QStringLiteral("Há 1 minuto") : QStringLiteral("Há %1 minutos").arg(minutes);
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return hours == 1 ? QStringLiteral("Há 1 hora") : QStringLiteral("Há %1 horas").arg(hours);
    // Counts elapsed spans of 24 hours, not calendar days: 47 hours ago is still 1 day and reads
    // "Ontem".
    const qint64 days = hours / 24;
    if (days == 1)
        return QStringLiteral("Ontem");
    if (days < 7)
        return QStringLiteral("Há %1 dias").arg(days);
    return lastSync->toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace OfflineSettingsRules
