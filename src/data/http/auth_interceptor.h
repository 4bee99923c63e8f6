#pragma once

#include "data/http/auth_events.h"
#include "data/http/http_interceptor.h"

#include <memory>

class SessionGeneration;

// Raises the session-expired signal for every 401 reply, whether it arrives as a response
// (the usual path) or inside an error. The reply itself passes on unchanged.
//
// Each request is stamped with the session generation it was sent in. A 401 answering a
// request of an earlier generation speaks of a session that is already over (a sign-out,
// an expiry, another sign-in came in between): it is logged and ends nothing.
class AuthInterceptor final : public HttpInterceptor {
public:
    /// The request's extra value that holds its session generation.
    static constexpr const char* kGenerationKey = "_sessionGeneration";

    /// Without a generation every 401 counts.
    explicit AuthInterceptor(std::shared_ptr<AuthEvents> events, std::shared_ptr<SessionGeneration> generation = nullptr);

    void onRequest(HttpRequest& request) override;
    void onResponse(const HttpRequest& request, HttpResponse& response) override;
    void onError(const HttpRequest& request, HttpError& error) override;

private:
    void unauthorized(const HttpRequest& request);

    std::shared_ptr<AuthEvents> m_events;
    std::shared_ptr<SessionGeneration> m_generation;
};
