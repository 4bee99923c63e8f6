/*
 * Fetches one page of the attachments exchanged with a contact. The query names the contact, the
 * tab, the page size and, for later pages, a cursor; an accepted reply goes to
 * SharedMediaRules::parsePage, and a refused one becomes an exception with a text to show.
 */
#include "features/profile/data/shared_media_api.h"

#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"
#include "core/logger/app_logger.h"
#include "data/http/api_client.h"

#include <QUrl>
#include <QUrlQuery>

SharedMediaApi::SharedMediaApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

SharedMediaApi::~SharedMediaApi() = default;

QString SharedMediaApi::serverBase() const
{
    return m_client ? m_client->baseUrl().toString() : QString();
}

QCoro::Task<SharedMediaPage> SharedMediaApi::fetch(QString contact, SharedMediaTab tab, qint64 beforeId)
{
    // Keeps the client alive during the wait, after which nothing of this object is used.
    const std::shared_ptr<ApiClient> client = m_client;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("contact"), QString::fromLatin1(QUrl::toPercentEncoding(contact)));
    query.addQueryItem(QStringLiteral("tab"), sharedMediaTabKey(tab));
    query.addQueryItem(QStringLiteral("page_size"), QString::number(kPageSize));
    // A first page is asked for with 0 or less, which leaves the cursor out of the query.
    if (beforeId > 0)
        query.addQueryItem(QStringLiteral("before_id"), QString::number(beforeId));
    const QString path = QStringLiteral("/api/conversation_attachments.php");
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->get(path, query);
        response = co_await std::move(pending);
    } catch (const HttpError& error) {
        appLog().d(QStringLiteral("[galeria] falha ao carregar"), error);
        throw NetworkException(QStringLiteral("Sem conexão."));
    }
    const QJsonObject reply = response.json.toObject();
    const QJsonValue success = reply.value(QLatin1String("success"));
    // "success" must be a JSON true: 1 or the text "true" is refused, and so is a 404 that claims
    // success.
    if (response.statusCode < 400 && response.json.isObject() && success.isBool() && success.toBool()) {
        const SharedMediaPage page = SharedMediaRules::parsePage(reply);
        co_return page;
    }
    // A reply that is not an object has no "error" here, so it gets the general text.
    const QJsonValue error = reply.value(QLatin1String("error"));
    throw AppException(error.isString() ? error.toString() : QStringLiteral("Falha ao carregar."));
}
