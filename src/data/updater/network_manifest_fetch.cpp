/*
 * Performs the manifest GET over QNetworkAccessManager and gathers the reply in memory under a
 * size cap. Signal handlers do the work while the coroutine waits for the reply to finish: they
 * ask followRedirect about hops, collect the body and abort when a rule is broken. Each abort
 * first sets a shared flag, and after the wait those flags are read before the reply's own error,
 * because the abort itself leaves an error behind that would hide the reason.
 */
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
    // deleteLater, because the coroutine can resume inside one of the reply's own signals, where a
    // direct delete would destroy the sender.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    auto follow = request.followRedirect;
    // Shared with the handlers, which stay connected until the reply is really deleted, when this
    // coroutine's frame may be gone.
    auto refused = std::make_shared<bool>(false);
    auto body = std::make_shared<QByteArray>();
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, follow, refused, body](const QUrl& target) {
        body->clear(); // what a redirect carried is not the manifest
        // A relative target becomes absolute, as followRedirect expects.
        const QUrl hop = reply->url().resolved(target);
        if (!follow || follow(hop)) {
            // Under the user-verified policy the hop waits for this signal.
            emit reply->redirectAllowed();
        } else {
            *refused = true;
            reply->abort();
        }
    });

    // The body is taken as it arrives, so a reply past the cap is stopped there instead of
    // being gathered whole: first by its announced length, then by what has arrived.
    auto tooLarge = std::make_shared<bool>(false);
    const auto refuseTooLarge = [reply, tooLarge] {
        if (*tooLarge)
            return;
        *tooLarge = true;
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuseTooLarge] {
        bool ok = false;
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
        // Exactly kMaxManifestBytes (1048576) passes; one byte more does not. A missing or
        // unreadable length leaves ok false, and the count of arrived bytes decides.
        if (ok && announced > kMaxManifestBytes)
            refuseTooLarge();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge, refuseTooLarge] {
        if (*tooLarge)
            return;
        body->append(reply->readAll());
        if (body->size() > kMaxManifestBytes)
            refuseTooLarge();
    });

    co_await qCoro(reply).waitForFinished();

    const QString address = request.url.toString();
    if (*tooLarge)
        throw HttpError(HttpErrorKind::Other,
                        QStringLiteral("the update manifest is larger than %1 KiB").arg(kMaxManifestBytes / 1024), "GET",
                        address);
    if (*refused)
        throw HttpError(HttpErrorKind::Cancelled, QStringLiteral("redirect refused"), "GET", address);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports a status such as 404 as an error too; with a status present the reply is still
    // handed back, so that peek() can judge it.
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
    // Takes whatever readyRead did not deliver, under the same cap.
    body->append(reply->readAll());
    if (body->size() > kMaxManifestBytes)
        throw HttpError(HttpErrorKind::Other,
                        QStringLiteral("the update manifest is larger than %1 KiB").arg(kMaxManifestBytes / 1024), "GET",
                        address);
    response.body = *body;
    co_return response;
}

} // namespace

ManifestFetch networkManifestFetch(std::shared_ptr<QNetworkAccessManager> network, std::chrono::milliseconds timeout)
{
    // The returned function shares ownership of the manager and each call passes its own copy, so
    // the manager outlives a request in progress.
    return [network = std::move(network), timeout](ManifestRequest request) {
        return fetch(network, timeout, std::move(request));
    };
}
