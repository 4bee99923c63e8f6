/*
 * Picks the text catalogue for a QML object, preferring the singleton of its engine.
 */
#include "screens/contacts/contacts_texts.h"

#include "l10n/app_localizations.h"

#include <QLocale>
#include <QQmlEngine>

#include <memory>

const AppLocalizations& contactsTextsFor(const QObject* qmlObject)
{
    if (QQmlEngine* engine = qmlEngine(qmlObject)) {
        const int type = qmlTypeId("Kova", 1, 0, "AppLocalizations");
        if (type >= 0)
            if (auto* texts = engine->singletonInstance<AppLocalizations*>(type))
                return *texts;
    }
    // Built on the first call that needs it and kept until exit, so the returned reference stays
    // valid.
    static const std::unique_ptr<AppLocalizations> fallback = AppLocalizations::forLocale(QLocale::system());
    return *fallback;
}
