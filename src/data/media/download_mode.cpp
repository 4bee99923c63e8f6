/*
 * Turns download modes into their names and back, with the switch as the single table of names for
 * both directions.
 */
#include "data/media/download_mode.h"

QString downloadModeName(DownloadMode mode)
{
    switch (mode) {
    case DownloadMode::always: return QStringLiteral("always");
    case DownloadMode::wifiOnly: return QStringLiteral("wifiOnly");
    case DownloadMode::never: return QStringLiteral("never");
    }
    // Reached only by a value outside the enumerators, such as 7 cast to DownloadMode.
    return QStringLiteral("wifiOnly");
}

QString toString(DownloadMode mode)
{
    return QStringLiteral("DownloadMode.") + downloadModeName(mode);
}

std::optional<DownloadMode> downloadModeFromName(const QString& name)
{
    for (DownloadMode mode : {DownloadMode::always, DownloadMode::wifiOnly, DownloadMode::never})
        if (name == downloadModeName(mode))
            return mode;
    return std::nullopt;
}
