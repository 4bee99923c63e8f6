#pragma once

#include "l10n/app_localizations.h"

#include <QList>
#include <QLocale>

#include <memory>

/// Which catalogue a locale gets. The language is taken after Qt's replacement of
/// deprecated language codes ("iw" reads as Hebrew, "in" as Indonesian), so only
/// English and Portuguese, in any country, are supported.
class AppLocalizationsDelegate {
public:
    /// English then Portuguese, in this order of preference.
    static QList<QLocale> supportedLocales();

    static bool isSupported(const QLocale& locale);

    /// The catalogue of a supported locale; throws std::invalid_argument for any other.
    static std::unique_ptr<AppLocalizations> load(const QLocale& locale);

    /// The locale the application shows for the system's: the system locale when its
    /// language is supported, English otherwise.
    static QLocale resolve(const QLocale& systemLocale);
};
