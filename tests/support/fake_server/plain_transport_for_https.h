#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>

/// Reaches the plain-http fake server for the https addresses the updater insists on:
/// every request's scheme is turned to http on the way out, nothing else changes.
class PlainTransportForHttps final : public QNetworkAccessManager {
protected:
    QNetworkReply* createRequest(Operation op, const QNetworkRequest& original, QIODevice* data) override
    {
        QNetworkRequest request(original);
        QUrl url = request.url();
        if (url.scheme() == QLatin1String("https"))
            url.setScheme(QStringLiteral("http"));
        request.setUrl(url);
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};
