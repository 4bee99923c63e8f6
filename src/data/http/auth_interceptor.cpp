/*
 * Ties a 401 to the session its request was sent in. onRequest writes the current generation into
 * the request's extra values; onResponse and onError both pass a 401 to unauthorized, which
 * compares that stamp with the generation current by then.
 */
#include "data/http/auth_interceptor.h"

#include "core/logger/app_logger.h"
#include "data/session/session_generation.h"

AuthInterceptor::AuthInterceptor(std::shared_ptr<AuthEvents> events, std::shared_ptr<SessionGeneration> generation)
    : m_events(std::move(events))
    , m_generation(std::move(generation))
{
}

void AuthInterceptor::onRequest(HttpRequest& request)
{
    if (m_generation)
        request.extra.insert(QLatin1String(kGenerationKey), QVariant::fromValue<quint64>(m_generation->current()));
}

void AuthInterceptor::onResponse(const HttpRequest& request, HttpResponse& response)
{
    if (response.statusCode == 401)
        unauthorized(request);
}

void AuthInterceptor::onError(const HttpRequest& request, HttpError& error)
{
    if (error.hasResponse() && error.statusCode() == 401)
        unauthorized(request);
}

void AuthInterceptor::unauthorized(const HttpRequest& request)
{
    const QVariant stamped = request.extra.value(QLatin1String(kGenerationKey));
    // Only a valid stamp that differs is ignored: a request stamped 4 is dropped once the
    // generation is 5, while one without a stamp still raises the signal.
    if (m_generation && stamped.isValid() && stamped.value<quint64>() != m_generation->current()) {
        // The path only: the query may carry what the log must not.
        appLog().i(QStringLiteral("session: a 401 answering an earlier session was ignored (%1 %2)")
                       .arg(QString::fromLatin1(request.method), request.url.path()));
        return;
    }
    m_events->notifySessionExpired();
}
