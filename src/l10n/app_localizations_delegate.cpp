/*
 * Maps a locale to a catalogue by language alone: resolve() swaps an unsupported locale for
 * English, so load() given its result never reaches the throwing branch.
 */
#include "l10n/app_localizations_delegate.h"

#include "l10n/app_localizations_en.h"
#include "l10n/app_localizations_pt.h"

#include <stdexcept>

QList<QLocale> AppLocalizationsDelegate::supportedLocales()
{
    return {QLocale(QLocale::English), QLocale(QLocale::Portuguese)};
}

bool AppLocalizationsDelegate::isSupported(const QLocale& locale)
{
    // A new language must be added here, in supportedLocales() and in the switch of load();
    // accepting it here alone would make load() throw.
    return locale.language() == QLocale::English || locale.language() == QLocale::Portuguese;
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const QLocale& locale)
{
    switch (locale.language()) {
    case QLocale::English:
        return std::make_unique<AppLocalizationsEn>();
    case QLocale::Portuguese:
        return std::make_unique<AppLocalizationsPt>();
    default:
        throw std::invalid_argument("AppLocalizations: unsupported locale \"" + locale.name().toStdString()
                                    + "\"; the supported languages are en and pt");
    }
}

QLocale AppLocalizationsDelegate::resolve(const QLocale& systemLocale)
{
    return isSupported(systemLocale) ? systemLocale : supportedLocales().first();
}
