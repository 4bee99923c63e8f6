/*
 * Checks a webhook address in steps from blank to malformed to wrong scheme, and returns the text
 * of the first problem found.
 */
#include "features/integrations/domain/webhook_validation.h"

#include <QUrl>

std::optional<QString> WebhookValidation::validateUrl(const QString& text)
{
    const QString address = text.trimmed();
    if (address.isEmpty())
        return QStringLiteral("URL obrigatória.");
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid())
        return QStringLiteral("URL inválida.");
    if (url.scheme().isEmpty())
        return QStringLiteral("URL inválida.");
    // The authority is the "//" part right after "<scheme>:".
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    // QUrl also accepts addresses without an authority. In "data:ab" the colon is at 4 and the
    // next two characters are "ab", not "//", so it is refused here, before the https check.
    if (colon < 0 || address.mid(colon + 1, 2) != QLatin1String("//"))
        return QStringLiteral("URL inválida.");
    if (url.scheme().toLower() != QLatin1String("https"))
        return QStringLiteral("A URL deve usar https.");
    return std::nullopt;
}
