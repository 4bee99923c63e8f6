#pragma once

#include "core/errors/http_error.h"
#include "core/time/clock.h"
#include "data/http/http_interceptor.h"
#include "data/http/http_request.h"
#include "data/http/request_options.h"

#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The one HTTP client of the chat server.
//
// Every call resolves its path against the base address, runs the interceptor chain and
// answers the server's reply. Any reply whose status is below 500 is a response, 4xx
// included: callers check the status or the body's own success field. A status of 500 or
// more (or none) is thrown as an HttpError of kind BadResponse that carries the reply;
// time-outs, refused or dropped connections, certificate failures and cancellations are
// thrown as HttpErrors of their own kinds, without a reply.
//
//   auto reply = co_await api.post("/api/auth.php", orderedJsonObject({{"action", "status"}}), "application/json");
//   if (reply.statusCode == 200 && reply.json.isObject()) ...
//
// A download names a file in RequestOptions::saveTo: the body streams into it, written on
// a worker thread and never held whole in memory, and the status rule is the same. Any
// other body is held in memory and has a cap, kMaxReplyBytes: a reply that announces or
// sends more fails with an HttpError of kind Other as soon as that is known.
//
// The requests of a signed-in session end with it. The shared client belongs to no session
// (sessionlessApiClientProvider: the sign-in, the sign-out and what else is asked between
// sessions); a session's objects are handed a client of their own, `forSession`, over the
// same connection and chain (sessionApiClientProvider, SessionScope::http): every request made
// through it carries the session's token besides its own, so cancelling that token at the
// session's end abandons what is in flight, and a request made once it is cancelled fails
// at once as cancelled without being sent. An operation therefore speaks for the session it
// began in, however long it waits between its requests; one that must finish whatever
// happens to the session says so (outlivesSession).
//
// Time-outs: 30 s to connect, 30 s without progress while sending the body, 30 s without
// progress while waiting for and reading the reply. They run on the injected clock.
class ApiClient : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kConnectTimeout = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds kSendTimeout = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds kReceiveTimeout = std::chrono::seconds(30);
    static constexpr int kMaxRedirects = 5;
    static constexpr qint64 kMaxReplyBytes = 32 * 1024 * 1024;

    ApiClient(QUrl baseUrl, std::shared_ptr<Clock> clock, std::vector<std::shared_ptr<HttpInterceptor>> interceptors,
              QObject* parent = nullptr);
    ~ApiClient() override;

    const QUrl& baseUrl() const { return m_baseUrl; }
    /// The full address of a path (relative to the base address, or absolute) and a query.
    QUrl resolve(const QString& path, const QUrlQuery& query = {}) const;

    QCoro::Task<HttpResponse> get(QString path, QUrlQuery query = {}, RequestOptions options = {});
    /// POST with the bytes of a body of the given content type (a JSON body is written by
    /// orderedJsonObject, which keeps its keys' order).
    QCoro::Task<HttpResponse> post(QString path, QByteArray body, QByteArray contentType, RequestOptions options = {});
    QCoro::Task<HttpResponse> del(QString path, QUrlQuery query = {}, RequestOptions options = {});
    /// Any request; the shorthands above all end here.
    QCoro::Task<HttpResponse> send(HttpRequest request, RequestOptions options = {});

    /// A client whose requests belong to one session: each carries `session` (unless it
    /// outlives the session), and once `session` is cancelled each fails at once as cancelled
    /// and sends nothing. It shares `shared`'s connection, chain and base address, and
    /// stands for it in every API object of that session.
    static std::shared_ptr<ApiClient> forSession(std::shared_ptr<ApiClient> shared, std::shared_ptr<CancelToken> session);

private:
    ApiClient(std::shared_ptr<ApiClient> shared, std::shared_ptr<CancelToken> session);

    QCoro::Task<HttpResponse> transport(HttpRequest& request, const RequestOptions& options);
    QCoro::Task<HttpResponse> exchange(const HttpRequest& request, const RequestOptions& options);
    QNetworkReply* start(const QNetworkRequest& request, const QByteArray& method, const QByteArray& body);

    QUrl m_baseUrl;
    std::shared_ptr<Clock> m_clock;
    std::vector<std::shared_ptr<HttpInterceptor>> m_interceptors;
    QNetworkAccessManager* m_network = nullptr;
    /// A session's client: the shared client that sends its requests, and the session's token.
    std::shared_ptr<ApiClient> m_shared;
    std::shared_ptr<CancelToken> m_session;
};
