#pragma once

#include "data/http/http_interceptor.h"
#include "data/http/persistent_cookie_jar.h"

#include <memory>

// The cookie step of the shared HTTP client: puts the jar's cookies for the request's
// address into its "Cookie" header, and stores the "Set-Cookie" headers of every reply,
// error replies and redirect hops included. A reply that set cookies is handed over once
// the jar's file holds them (written off the UI thread); when it cannot be written, the
// reply becomes an HttpError of kind Other that carries it.
class CookieInterceptor final : public HttpInterceptor {
public:
    explicit CookieInterceptor(std::shared_ptr<PersistentCookieJar> jar);

    void onRequest(HttpRequest& request) override;
    void onRedirect(const HttpRequest& from, const HttpResponse& hop, HttpRequest& next) override;
    void onResponse(const HttpRequest& request, HttpResponse& response) override;
    void onError(const HttpRequest& request, HttpError& error) override;
    QCoro::Task<> settle(const HttpRequest& request, const HttpResponse* reply) override;

    /// The "Cookie" header value for an address; empty when the jar has none for it.
    static QByteArray cookieHeader(const QNetworkCookieJar& jar, const QUrl& url);

private:
    void setCookieHeader(HttpRequest& request) const;
    void storeFrom(const HttpRequest& request, const HttpResponse& response) const;

    std::shared_ptr<PersistentCookieJar> m_jar;
};
