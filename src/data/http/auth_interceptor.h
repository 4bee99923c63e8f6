#pragma once

#include "data/http/auth_events.h"
#include "data/http/http_interceptor.h"

#include <memory>

// Raises the session-expired signal for every 401 reply, whether it arrives as a response
// (the usual path) or inside an error. The reply itself passes on unchanged.
class AuthInterceptor final : public HttpInterceptor {
public:
    explicit AuthInterceptor(std::shared_ptr<AuthEvents> events);

    void onResponse(const HttpRequest& request, HttpResponse& response) override;
    void onError(const HttpRequest& request, HttpError& error) override;

private:
    std::shared_ptr<AuthEvents> m_events;
};
