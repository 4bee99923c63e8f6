#include "data/http/auth_interceptor.h"

AuthInterceptor::AuthInterceptor(std::shared_ptr<AuthEvents> events)
    : m_events(std::move(events))
{
}

void AuthInterceptor::onResponse(const HttpRequest&, HttpResponse& response)
{
    if (response.statusCode == 401)
        m_events->notifySessionExpired();
}

void AuthInterceptor::onError(const HttpRequest&, HttpError& error)
{
    if (error.hasResponse() && error.statusCode() == 401)
        m_events->notifySessionExpired();
}
