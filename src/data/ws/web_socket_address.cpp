/*
 * Derives the socket address from the server's base address and decides which socket addresses may
 * be opened.
 */
#include "data/ws/web_socket_address.h"

#include "data/http/server_base_url.h"

QUrl webSocketAddressFor(const QUrl& serverBase)
{
    QUrl address;
    const QString scheme = serverBase.scheme().toLower();
    // Any scheme other than http, even an empty one, gives the encrypted form.
    address.setScheme(scheme == QLatin1String("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    address.setHost(serverBase.host());
    // Without an explicit port this passes -1, which leaves the port unset.
    address.setPort(serverBase.port());
    address.setPath(QStringLiteral("/ws"));
    return address;
}

QUrl webSocketAddress()
{
    return webSocketAddressFor(serverBaseUrl());
}

bool isAllowedWebSocketAddress(const QUrl& address)
{
    // Mapped back to http or https so that the server address rule decides here too.
    QUrl asHttp = address;
    const QString scheme = address.scheme().toLower();
    if (scheme == QLatin1String("wss"))
        asHttp.setScheme(QStringLiteral("https"));
    else if (scheme == QLatin1String("ws"))
        asHttp.setScheme(QStringLiteral("http"));
    else
        return false;
    return isAllowedServerAddress(asHttp);
}
