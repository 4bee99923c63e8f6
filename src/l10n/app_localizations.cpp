/*
 * Gives each QML engine its catalogue: attachTo() stores a pointer on the engine, and create()
 * returns it, or builds one for the system locale if the property is missing or null.
 */
#include "l10n/app_localizations.h"

#include "l10n/app_localizations_delegate.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace {
constexpr const char* kEngineProperty = "_kova_app_localizations";
}

std::unique_ptr<AppLocalizations> AppLocalizations::forLocale(const QLocale& systemLocale)
{
    return AppLocalizationsDelegate::load(AppLocalizationsDelegate::resolve(systemLocale));
}

void AppLocalizations::attachTo(QQmlEngine* engine, AppLocalizations* catalogue)
{
    engine->setProperty(kEngineProperty, QVariant::fromValue<QObject*>(catalogue));
}

AppLocalizations* AppLocalizations::create(QQmlEngine* engine, QJSEngine*)
{
    if (auto* attached = qobject_cast<AppLocalizations*>(engine->property(kEngineProperty).value<QObject*>())) {
        // Without this the engine would own the attached catalogue and delete it, although it has
        // to outlive the engine.
        QJSEngine::setObjectOwnership(attached, QJSEngine::CppOwnership);
        return attached;
    }
    return forLocale(QLocale::system()).release(); // owned by the engine
}
