#include "data/http/api_client.h"

#include "core/json/json_bytes.h"
#include "data/http/reply_file_pump.h"
#include "data/http/reply_file_writer.h"
#include "data/http/server_base_url.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>

#include <QCoro/QCoroFuture>

namespace {

bool isJsonContentType(const QByteArray& contentType)
{
    const QByteArray mediaType = contentType.split(';').value(0).trimmed().toLower();
    return mediaType == "application/json" || (mediaType.startsWith("application/") && mediaType.endsWith("+json"));
}

// An empty body decodes to null; a body that is not JSON stays undefined (its text is
// still in HttpResponse::body).
QJsonValue decodeJson(const QByteArray& body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue(QJsonValue::Null);
    QJsonParseError error{};
    const QJsonDocument document = parseJsonBytes(body, &error);
    if (error.error == QJsonParseError::NoError) {
        if (document.isObject())
            return document.object();
        if (document.isArray())
            return document.array();
    }
    // A bare scalar ("ok", 12, true): parse it as the only element of an array.
    const QJsonDocument wrapped = parseJsonBytes("[" + body + "]", &error);
    if (error.error == QJsonParseError::NoError && wrapped.isArray() && wrapped.array().size() == 1)
        return wrapped.array().first();
    return QJsonValue(QJsonValue::Undefined);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && a.port() == b.port();
}

// Network-layer failures (no usable reply) by the reply's error code. Codes of the
// content, protocol-operation and server ranges mean the server answered with a status.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    const int code = static_cast<int>(error);
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolUnknownError;
}

HttpErrorKind kindOfTransportFailure(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::TimeoutError:
        return HttpErrorKind::ConnectionTimeout;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::Cancelled;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpErrorKind::BadCertificate;
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::ProtocolUnknownError:
        return HttpErrorKind::Other;
    default:
        return HttpErrorKind::ConnectionError;
    }
}

enum class Phase { Connecting, Sending, Receiving };
enum class Abort { None, ConnectTimeout, SendTimeout, ReceiveTimeout, Cancelled, SaveFailed, TooLarge };

// A body held in memory waits unread in the reply up to this much; past it the network
// thread stops reading the socket until the body has been taken. Without the bound the
// network thread reads on by itself, so a body refused at the cap was still gathered far
// beyond it before the refusal reached the connection.
constexpr qint64 kMaxUnreadReplyBytes = 1024 * 1024;

// The length a reply announced for its body, when it announced one.
std::optional<qint64> announcedLength(const QNetworkReply* reply)
{
    bool ok = false;
    const qint64 length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    return ok && length >= 0 ? std::optional<qint64>(length) : std::nullopt;
}

} // namespace

ApiClient::ApiClient(QUrl baseUrl, std::shared_ptr<Clock> clock, std::vector<std::shared_ptr<HttpInterceptor>> interceptors,
                     QObject* parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_clock(std::move(clock))
    , m_interceptors(std::move(interceptors))
    , m_network(new QNetworkAccessManager(this))
{
    // Redirects are followed by the client itself (see transport) so that cookies are chosen
    // per hop, and the chain's cookie step owns the Cookie and Set-Cookie headers.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::ApiClient(std::shared_ptr<ApiClient> shared, std::shared_ptr<CancelToken> session)
    : m_baseUrl(shared->m_baseUrl)
    , m_shared(std::move(shared))
    , m_session(std::move(session))
{
}

std::shared_ptr<ApiClient> ApiClient::forSession(std::shared_ptr<ApiClient> shared, std::shared_ptr<CancelToken> session)
{
    return std::shared_ptr<ApiClient>(new ApiClient(std::move(shared), std::move(session)));
}

// Requests still running end as cancelled, while the chain they run through still exists.
// A session's client has none of its own: they run on the shared client.
ApiClient::~ApiClient()
{
    if (!m_network)
        return;
    const auto replies = m_network->findChildren<QNetworkReply*>();
    for (QNetworkReply* reply : replies)
        if (!reply->isFinished())
            reply->abort();
}

QUrl ApiClient::resolve(const QString& path, const QUrlQuery& query) const
{
    QUrl url(path);
    if (url.isRelative())
        url = m_baseUrl.resolved(url);
    if (!query.isEmpty()) {
        // A literal "+" reads as a space on the server: send it encoded.
        const auto plus = [](QString text) { return text.replace(QLatin1Char('+'), QLatin1String("%2B")); };
        QUrlQuery merged(url);
        for (const auto& [key, value] : query.queryItems(QUrl::FullyEncoded))
            merged.addQueryItem(plus(key), plus(value));
        url.setQuery(merged);
    }
    return url;
}

QCoro::Task<HttpResponse> ApiClient::get(QString path, QUrlQuery query, RequestOptions options)
{
    HttpRequest request;
    request.method = "GET";
    request.path = std::move(path);
    request.query = std::move(query);
    co_return co_await send(std::move(request), std::move(options));
}

QCoro::Task<HttpResponse> ApiClient::post(QString path, QByteArray body, QByteArray contentType, RequestOptions options)
{
    HttpRequest request;
    request.method = "POST";
    request.path = std::move(path);
    request.body = std::move(body);
    request.setHeader("Content-Type", contentType);
    co_return co_await send(std::move(request), std::move(options));
}

QCoro::Task<HttpResponse> ApiClient::del(QString path, QUrlQuery query, RequestOptions options)
{
    HttpRequest request;
    request.method = "DELETE";
    request.path = std::move(path);
    request.query = std::move(query);
    co_return co_await send(std::move(request), std::move(options));
}

QCoro::Task<HttpResponse> ApiClient::send(HttpRequest request, RequestOptions options)
{
    if (m_shared) {
        // Nothing of an ended session leaves: not even the chain sees the request, so no
        // cookie (perhaps the next user's) is ever put on it.
        if (!options.outlivesSession) {
            if (m_session && m_session->isCancelled())
                throw HttpError(HttpErrorKind::Cancelled, QStringLiteral("the session ended before it was sent"),
                                request.method, request.path);
            options.cancelToken = CancelToken::either(options.cancelToken, m_session);
        }
        const std::shared_ptr<ApiClient> shared = m_shared; // this client may go while the request runs
        co_return co_await shared->send(std::move(request), std::move(options));
    }
    // The chain is held by this call: a request ended by the client's destruction still runs
    // its error hooks.
    const std::vector<std::shared_ptr<HttpInterceptor>> chain = m_interceptors;
    for (const auto& [key, value] : options.query.queryItems(QUrl::FullyEncoded))
        request.query.addQueryItem(key, value);
    request.url = resolve(request.path, request.query);
    for (const auto& [name, value] : options.headers)
        request.setHeader(name, value);

    std::optional<HttpError> failure;
    std::size_t firstErrorHook = 0;
    try {
        for (const auto& step : chain)
            step->onRequest(request);
    } catch (const HttpError& error) {
        failure = error;
    }

    HttpResponse response;
    if (!failure) {
        try {
            response = co_await transport(request, options);
        } catch (const HttpError& error) {
            failure = error;
        }
    }

    if (!failure) {
        for (std::size_t i = 0; i < chain.size() && !failure; ++i) {
            try {
                chain[i]->onResponse(request, response);
                auto settling = chain[i]->settle(request, &response);
                co_await settling;
            } catch (const HttpError& error) {
                failure = error;
                firstErrorHook = i + 1;
            }
        }
    }

    if (failure) {
        for (std::size_t i = firstErrorHook; i < chain.size(); ++i) {
            try {
                chain[i]->onError(request, *failure);
                const HttpError current = *failure; // what settle reads, whatever replaces it
                auto settling = chain[i]->settle(request, current.response() ? &*current.response() : nullptr);
                co_await settling;
            } catch (const HttpError& replacement) {
                failure = replacement;
            }
        }
        throw HttpError(*failure);
    }
    co_return response;
}

// Sends the request, following redirects that keep the same or a safer scheme, and applies
// the status rule to the final reply.
QCoro::Task<HttpResponse> ApiClient::transport(HttpRequest& request, const RequestOptions& options)
{
    for (int hop = 0;; ++hop) {
        if (!isAllowedServerAddress(request.url))
            throw HttpError(HttpErrorKind::Other, QStringLiteral("refused to send to an address without TLS outside this computer"),
                            request.method, request.path);

        HttpResponse response = co_await exchange(request, options);

        const QByteArray location = response.headerValues("Location").value(0).trimmed();
        if (isRedirectStatus(response.statusCode) && !location.isEmpty() && hop < kMaxRedirects) {
            const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
            const bool downgrade = request.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
                                   target.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0;
            if (target.isValid() && !downgrade && isAllowedServerAddress(target)) {
                HttpRequest next = request;
                next.url = target;
                const bool becomesGet = response.statusCode == 303 ? request.method != "HEAD"
                                                                   : (response.statusCode == 301 || response.statusCode == 302) &&
                                                                         request.method == "POST";
                if (becomesGet) {
                    next.method = "GET";
                    next.body.clear();
                    next.removeHeader("Content-Type");
                    next.removeHeader("Content-Length");
                }
                // Credentials are chosen again for the new address, never carried over.
                next.removeHeader("Cookie");
                if (!sameOrigin(request.url, target))
                    next.removeHeader("Authorization");
                for (const auto& step : m_interceptors)
                    step->onRedirect(request, response, next);
                request = std::move(next);
                continue;
            }
        }

        if (response.statusCode >= 500 || response.statusCode <= 0)
            throw HttpError(HttpErrorKind::BadResponse,
                            response.statusCode > 0 ? QStringLiteral("the server answered with status %1").arg(response.statusCode)
                                                    : QStringLiteral("the reply had no status"),
                            request.method, request.path, response);
        co_return response;
    }
}

// One request and its reply, watched by the connect, send and receive timers.
QCoro::Task<HttpResponse> ApiClient::exchange(const HttpRequest& request, const RequestOptions& options)
{
    const auto fail = [&](HttpErrorKind kind, const QString& message) {
        return HttpError(kind, message, request.method, request.path);
    };
    if (options.cancelToken && options.cancelToken->isCancelled())
        throw fail(HttpErrorKind::Cancelled, QStringLiteral("cancelled before it was sent"));

    QNetworkRequest networkRequest(request.url);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    networkRequest.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    networkRequest.setTransferTimeout(0); // the client's own timers below decide
    networkRequest.setAttribute(QNetworkRequest::EmitAllUploadProgressSignalsAttribute, true);
    for (const auto& [name, value] : request.headers)
        networkRequest.setRawHeader(name, value);
    if (!request.body.isEmpty() && !request.hasHeader("Content-Type"))
        networkRequest.setRawHeader("Content-Type", "application/octet-stream");

    // A body saved to a file goes there as it arrives, written on a worker thread; it is
    // never held whole in memory.
    std::unique_ptr<ReplyFileWriter> sink;
    if (!options.saveTo.isEmpty()) {
        sink = std::make_unique<ReplyFileWriter>(options.saveTo);
        auto opening = sink->open();
        const bool opened = co_await opening;
        if (!opened)
            throw fail(HttpErrorKind::Other, QStringLiteral("the file to save the reply in could not be opened"));
        if (options.cancelToken && options.cancelToken->isCancelled())
            throw fail(HttpErrorKind::Cancelled, QStringLiteral("cancelled before it was sent"));
    }

    QNetworkReply* reply = start(networkRequest, request.method, request.body);
    // A download moves from the reply to the disk writer while the writer keeps up.
    std::optional<ReplyFilePump> pump;
    if (sink)
        pump.emplace(reply, *sink);
    else
        reply->setReadBufferSize(kMaxUnreadReplyBytes);

    // Every connection below has the timer as its context: they all end with this frame.
    Phase phase = Phase::Connecting;
    Abort abort = Abort::None;
    bool certificateRejected = false;
    const std::unique_ptr<ClockTimer> timer = m_clock->createTimer();
    timer->setSingleShot(true);
    const auto arm = [&](Phase next) {
        phase = next;
        timer->start(next == Phase::Connecting ? kConnectTimeout : next == Phase::Sending ? kSendTimeout : kReceiveTimeout);
    };
    // The abort is queued: aborting finishes the reply, which resumes this coroutine and ends
    // the frame that owns the emitting timer. Once the reply is collected it is on its way
    // out (a download still closes its file after that): nothing is left to abort.
    bool collected = false;
    const auto abortWith = [&abort, &pump, &collected, reply](Abort reason) {
        if (abort != Abort::None || collected || reply->isFinished())
            return;
        abort = reason;
        if (pump)
            pump->stop();
        QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
    };

    QObject::connect(timer.get(), &ClockTimer::timeout, timer.get(), [&] {
        abortWith(phase == Phase::Connecting ? Abort::ConnectTimeout
                  : phase == Phase::Sending  ? Abort::SendTimeout
                                             : Abort::ReceiveTimeout);
    });
    // The body counts as sent when the socket has taken all of it: "requestSent" alone only
    // means that the whole request was handed to the socket's buffer.
    bool bodySent = request.body.isEmpty();
    QObject::connect(reply, &QNetworkReply::uploadProgress, timer.get(), [&](qint64 sent, qint64 total) {
        if (options.onSendProgress && sent > 0)
            options.onSendProgress(sent, total);
        if (sent <= 0 || phase == Phase::Receiving)
            return;
        bodySent = total > 0 && sent >= total;
        arm(bodySent ? Phase::Receiving : Phase::Sending);
    });
    QObject::connect(reply, &QNetworkReply::requestSent, timer.get(), [&] {
        if (phase != Phase::Receiving)
            arm(bodySent ? Phase::Receiving : Phase::Sending);
    });
    // Everything needed from the reply is taken when it finishes: the reply may be gone by
    // the time this coroutine resumes (the client is being destroyed).
    struct Outcome {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        HttpResponse response;
        QByteArray contentType;
    } outcome;
    // A body held in memory has a cap: a reply that announces more is refused at its
    // headers, one that sends more is refused as soon as it has.
    const bool headOnly = request.method == "HEAD";
    QObject::connect(reply, &QNetworkReply::metaDataChanged, timer.get(), [&] {
        arm(Phase::Receiving);
        const std::optional<qint64> length = announcedLength(reply);
        if (!sink && !headOnly && length && *length > kMaxReplyBytes)
            abortWith(Abort::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, timer.get(), [&](qint64, qint64) { arm(Phase::Receiving); });

    if (pump)
        pump->writeFailed = [&] { abortWith(Abort::SaveFailed); };
    QObject::connect(reply, &QNetworkReply::readyRead, timer.get(), [&] {
        if (pump) {
            pump->pump();
            return;
        }
        if (abort != Abort::None)
            return;
        outcome.response.body.append(reply->readAll());
        if (outcome.response.body.size() > kMaxReplyBytes)
            abortWith(Abort::TooLarge);
    });
    QObject::connect(reply, &QNetworkReply::sslErrors, timer.get(), [&](const QList<QSslError>&) {
        // Never ignored: the handshake fails and the reply finishes with an error.
        certificateRejected = true;
    });
    QPromise<void> finishing;
    QFuture<void> finished = finishing.future();
    finishing.start();
    const auto collect = [&] {
        collected = true;
        if (pump)
            pump->stop();
        timer->stop();
        outcome.error = reply->error();
        outcome.response.statusCode = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.response.headers = reply->rawHeaderPairs();
        if (sink) {
            // What is left is at most the reply's own small buffer.
            if (abort == Abort::None && reply->isOpen())
                sink->write(reply->readAll());
        } else if (abort == Abort::None && reply->isOpen()) {
            outcome.response.body.append(reply->readAll());
            if (outcome.response.body.size() > kMaxReplyBytes)
                abort = Abort::TooLarge;
        }
        outcome.contentType = reply->rawHeader("Content-Type");
        reply->deleteLater();
        finishing.finish();
    };
    QObject::connect(reply, &QNetworkReply::finished, timer.get(), collect);
    if (options.cancelToken)
        QObject::connect(options.cancelToken.get(), &CancelToken::cancelled, timer.get(),
                         [&] { abortWith(Abort::Cancelled); });

    arm(Phase::Connecting);
    if (reply->isFinished())
        collect();
    co_await finished;
    if (sink) {
        // The file is closed on every outcome, once the last chunk is on disk; a download that
        // failed leaves no file behind, removed on the writer's thread like its writes.
        const bool failed = abort != Abort::None || certificateRejected || isTransportFailure(outcome.error);
        if (failed) {
            auto discarding = sink->discard();
            co_await discarding;
        } else {
            auto closing = sink->close();
            const bool whole = co_await closing;
            if (!whole) {
                abort = Abort::SaveFailed;
                auto discarding = sink->discard();
                co_await discarding;
            }
        }
    }

    switch (abort) {
    case Abort::ConnectTimeout:
        throw fail(HttpErrorKind::ConnectionTimeout, QStringLiteral("no connection within 30 s"));
    case Abort::SendTimeout:
        throw fail(HttpErrorKind::SendTimeout, QStringLiteral("sending stalled for 30 s"));
    case Abort::ReceiveTimeout:
        throw fail(HttpErrorKind::ReceiveTimeout, QStringLiteral("no reply data for 30 s"));
    case Abort::Cancelled:
        throw fail(HttpErrorKind::Cancelled, QStringLiteral("cancelled"));
    case Abort::SaveFailed:
        throw fail(HttpErrorKind::Other, QStringLiteral("the reply could not be written to its file"));
    case Abort::TooLarge:
        throw fail(HttpErrorKind::Other,
                   QStringLiteral("the reply is larger than %1 MiB").arg(kMaxReplyBytes / (1024 * 1024)));
    case Abort::None:
        break;
    }

    if (certificateRejected)
        throw fail(HttpErrorKind::BadCertificate, QStringLiteral("the server's certificate was rejected"));
    // The error's name, not Qt's text: that text quotes the whole address, query included.
    if (isTransportFailure(outcome.error))
        throw fail(kindOfTransportFailure(outcome.error),
                   QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(outcome.error)));

    HttpResponse response = std::move(outcome.response);
    if (options.saveTo.isEmpty() && options.responseType == RequestOptions::ResponseType::Auto &&
        isJsonContentType(outcome.contentType))
        response.json = decodeJson(response.body);
    co_return response;
}

QNetworkReply* ApiClient::start(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body)
{
    if (method == "GET" && body.isEmpty())
        return m_network->get(request);
    if (method == "HEAD")
        return m_network->head(request);
    if (method == "DELETE" && body.isEmpty())
        return m_network->deleteResource(request);
    if (method == "POST")
        return m_network->post(request, body);
    if (method == "PUT")
        return m_network->put(request, body);
    return m_network->sendCustomRequest(request, method, body);
}
