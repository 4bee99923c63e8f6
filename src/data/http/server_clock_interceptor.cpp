/*
 * Stamps each request with the local send time and, when a reply or an error holding a reply comes
 * back, hands the clock one sample: the reply's date, that stamp and the local receive time.
 */
#include "data/http/server_clock_interceptor.h"

#include "core/time/http_date.h"

ServerClockInterceptor::ServerClockInterceptor(std::shared_ptr<ServerClock> clock)
    : m_clock(std::move(clock))
{
}

void ServerClockInterceptor::onRequest(HttpRequest& request)
{
    request.extra.insert(QLatin1String(kSentAtKey), QVariant::fromValue<qint64>(m_clock->localNowMicros()));
}

void ServerClockInterceptor::onResponse(const HttpRequest& request, HttpResponse& response)
{
    calibrar(request, response);
}

void ServerClockInterceptor::onError(const HttpRequest& request, HttpError& error)
{
    if (error.response())
        calibrar(request, *error.response());
}

void ServerClockInterceptor::calibrar(const HttpRequest& request, const HttpResponse& response)
{
    const QList<QByteArray> dates = response.headerValues("Date");
    // Several Date headers would leave it open which one to believe, so exactly one is required.
    if (dates.size() != 1 || dates.first().trimmed().isEmpty())
        return;
    const QVariant sentAt = request.extra.value(QLatin1String(kSentAtKey));
    // A request without a stamp yields an invalid QVariant, which fails this type test.
    if (sentAt.typeId() != QMetaType::LongLong)
        return;
    const std::optional<qint64> serverMicros = parseHttpDate(dates.first());
    if (!serverMicros)
        return;
    m_clock->aprender(*serverMicros, sentAt.toLongLong(), m_clock->localNowMicros());
}
