#pragma once

#include "core/time/server_clock.h"
#include "data/http/http_interceptor.h"

#include <memory>

// Feeds the server clock from every reply of the shared HTTP client, error replies
// included. The send time travels with each request, so overlapping requests never mix
// up their samples. A reply without a usable "Date" header is simply skipped.
class ServerClockInterceptor final : public HttpInterceptor {
public:
    /// Key of the request's send time (local, microseconds since the epoch) in its extra values.
    static constexpr const char* kSentAtKey = "_serverClockSentAt";

    explicit ServerClockInterceptor(std::shared_ptr<ServerClock> clock);

    void onRequest(HttpRequest& request) override;
    void onResponse(const HttpRequest& request, HttpResponse& response) override;
    void onError(const HttpRequest& request, HttpError& error) override;

private:
    void calibrar(const HttpRequest& request, const HttpResponse& response);

    std::shared_ptr<ServerClock> m_clock;
};
