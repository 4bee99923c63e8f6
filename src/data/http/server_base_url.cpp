/*
 * Turns the two configured values into one address and separately judges whether an address may be
 * used; choosing does not check, so the two are separate calls.
 */
#include "data/http/server_base_url.h"

#include <QHostAddress>

QUrl chooseServerBaseUrl(const QString& buildValue, const QString& overrideValue)
{
    const QString chosen = overrideValue.trimmed().isEmpty() ? buildValue : overrideValue.trimmed();
    return QUrl(chosen, QUrl::StrictMode);
}

QUrl serverBaseUrl()
{
    return chooseServerBaseUrl(QStringLiteral(KOVA_SERVER_BASE_URL), qEnvironmentVariable("KOVA_SERVER_URL"));
}

bool isAllowedServerAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = url.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses and does no lookup, so a host name other than
    // localhost gives a null address and is refused.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
