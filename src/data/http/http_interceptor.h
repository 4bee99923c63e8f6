#pragma once

#include "core/errors/http_error.h"
#include "data/http/http_request.h"

#include <QCoro/QCoroTask>

// A step of the shared HTTP client's chain. The client runs every request hook in the
// chain's order, sends the request, then runs every response hook (or every error hook)
// in the same order.
//
// A hook may throw an HttpError: thrown from a request hook it stops the request before
// it is sent; thrown from a response hook it turns the response into that error, and the
// error hooks of the steps after it run instead of their response hooks. An error hook
// may throw another HttpError to replace the one it was given.
//
// Right after a step's response or error hook, the client awaits the step's `settle`: the
// work that hook started and that the exchange must not end before (the cookie step's
// write of its file). What `settle` throws counts as thrown by that hook.
class HttpInterceptor {
public:
    virtual ~HttpInterceptor() = default;

    virtual void onRequest(HttpRequest& request) { Q_UNUSED(request); }

    /// A redirect is being followed: `from` was answered by `hop`, and `next` is about to
    /// be sent in its place (with the headers `from` had).
    virtual void onRedirect(const HttpRequest& from, const HttpResponse& hop, HttpRequest& next)
    {
        Q_UNUSED(from);
        Q_UNUSED(hop);
        Q_UNUSED(next);
    }

    virtual void onResponse(const HttpRequest& request, HttpResponse& response)
    {
        Q_UNUSED(request);
        Q_UNUSED(response);
    }

    virtual void onError(const HttpRequest& request, HttpError& error)
    {
        Q_UNUSED(request);
        Q_UNUSED(error);
    }

    /// `reply`: the response, or the reply the error carries (null when it has none). Both
    /// stay valid until the returned task ends.
    virtual QCoro::Task<> settle(const HttpRequest& request, const HttpResponse* reply)
    {
        Q_UNUSED(request);
        Q_UNUSED(reply);
        co_return;
    }
};
