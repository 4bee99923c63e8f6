/*
 * Carries cookies between the jar and the HTTP headers. Requests and redirect hops take their
 * header from the jar, and replies feed it through storeFrom. settle then waits for the jar's
 * flush, so it has to run after that storing.
 */
#include "data/http/cookie_interceptor.h"

#include <QNetworkCookie>

CookieInterceptor::CookieInterceptor(std::shared_ptr<PersistentCookieJar> jar)
    : m_jar(std::move(jar))
{
}

QByteArray CookieInterceptor::cookieHeader(const QNetworkCookieJar& jar, const QUrl& url)
{
    QList<QByteArray> pairs;
    for (const QNetworkCookie& cookie : jar.cookiesForUrl(url))
        pairs << cookie.toRawForm(QNetworkCookie::NameAndValueOnly);
    // Cookies a=1 and b=2 give "a=1; b=2"; no cookies give an empty value.
    return pairs.join("; ");
}

void CookieInterceptor::setCookieHeader(HttpRequest& request) const
{
    const QByteArray header = cookieHeader(*m_jar, request.url);
    // Clears any header already present, so cookies set for another address don't stay on the
    // request.
    if (header.isEmpty())
        request.removeHeader("Cookie");
    else
        request.setHeader("Cookie", header);
}

void CookieInterceptor::storeFrom(const HttpRequest& request, const HttpResponse& response) const
{
    QList<QNetworkCookie> cookies;
    for (const QByteArray& value : response.headerValues("Set-Cookie"))
        cookies << QNetworkCookie::parseCookies(value);
    if (!cookies.isEmpty())
        m_jar->store(cookies, request.url);
}

void CookieInterceptor::onRequest(HttpRequest& request)
{
    setCookieHeader(request);
}

void CookieInterceptor::onRedirect(const HttpRequest& from, const HttpResponse& hop, HttpRequest& next)
{
    // Store first, so that a cookie set by this hop is already in the next request's header.
    storeFrom(from, hop);
    setCookieHeader(next);
}

void CookieInterceptor::onResponse(const HttpRequest& request, HttpResponse& response)
{
    storeFrom(request, response);
}

void CookieInterceptor::onError(const HttpRequest& request, HttpError& error)
{
    if (error.response())
        storeFrom(request, *error.response());
}

QCoro::Task<> CookieInterceptor::settle(const HttpRequest& request, const HttpResponse* reply)
{
    if (!reply || reply->headerValues("Set-Cookie").isEmpty())
        co_return;
    // Copied before the wait, since the caller's request and reply, or this interceptor, might not
    // outlive it.
    const std::shared_ptr<PersistentCookieJar> jar = m_jar;
    const QByteArray method = request.method;
    const QString path = request.path;
    const HttpResponse response = *reply;
    auto flushing = jar->flush();
    const bool written = co_await flushing;
    if (!written)
        throw HttpError(HttpErrorKind::Other, QStringLiteral("the reply's cookies could not be saved"), method, path,
                        response);
}
