#include "data/updater/network_manifest_fetch.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <QCoro/QCoroNetworkReply>

namespace {

QCoro::Task<HttpResponse> fetch(std::shared_ptr<QNetworkAccessManager> network, std::chrono::milliseconds timeout,
                                ManifestRequest request)
{
    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    networkRequest.setMaximumRedirectsAllowed(5);
    networkRequest.setTransferTimeout(int(timeout.count()));
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply* reply = network->get(networkRequest);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto follow = request.followRedirect;
    auto refused = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, follow, refused](const QUrl& target) {
        const QUrl hop = reply->url().resolved(target);
        if (!follow || follow(hop)) {
            emit reply->redirectAllowed();
        } else {
            *refused = true;
            reply->abort();
        }
    });

    co_await qCoro(reply).waitForFinished();

    const QString address = request.url.toString();
    if (*refused)
        throw HttpError(HttpErrorKind::Cancelled, QStringLiteral("redirect refused"), "GET", address);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        const HttpErrorKind kind = reply->error() == QNetworkReply::OperationCanceledError ? HttpErrorKind::Cancelled
                                 : reply->error() == QNetworkReply::TimeoutError          ? HttpErrorKind::ReceiveTimeout
                                 : reply->error() == QNetworkReply::SslHandshakeFailedError ? HttpErrorKind::BadCertificate
                                                                                             : HttpErrorKind::ConnectionError;
        throw HttpError(kind, reply->errorString(), "GET", address);
    }
    HttpResponse response;
    response.statusCode = status.toInt();
    for (const auto& [name, value] : reply->rawHeaderPairs())
        response.headers << qMakePair(name, value);
    response.body = reply->readAll();
    co_return response;
}

} // namespace

ManifestFetch networkManifestFetch(std::shared_ptr<QNetworkAccessManager> network, std::chrono::milliseconds timeout)
{
    return [network = std::move(network), timeout](ManifestRequest request) {
        return fetch(network, timeout, std::move(request));
    };
}
