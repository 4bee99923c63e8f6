/*
 * Carries out the broadcast operations against the server: each one sends a single request through
 * the client, awaits the reply and reduces it to a domain value or an exception. Reads pass their
 * reply through expectMap, writes through expectWritten, which starts with expectMap and adds its
 * own checks. The client pointer is the only state, and no operation changes it.
 */
#include "features/broadcast/data/broadcast_api.h"

#include "core/errors/app_exception.h"
#include "core/json/json_strict.h"
#include "core/json/ordered_json.h"
#include "data/http/api_client.h"

#include <QJsonArray>
#include <QUrlQuery>

namespace {

const QString kListsPath = QStringLiteral("/api/broadcast_lists.php");
const QString kSendPath = QStringLiteral("/api/broadcast_send.php");

} // namespace

BroadcastApi::BroadcastApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

// Tests the shape before the error text, so a caller that gets a body back can look up its fields
// directly. The status plays no part here: a 404 with {"error":"x"} fails with the text x, not
// with the number.
QJsonObject BroadcastApi::expectMap(const HttpResponse& reply, const QString& words)
{
    if (!reply.json.isObject())
        throw ServerException(QStringLiteral("Resposta inesperada ao ") + words + QLatin1Char('.'));
    const QJsonObject body = reply.json.toObject();
    const QJsonValue error = body.value(QStringLiteral("error"));
    // Only a JSON string counts as an error; null, false or a number under this key lets the body
    // through.
    if (error.isString())
        throw ServerException(QStringLiteral("Falha ao ") + words + QStringLiteral(": ") + error.toString());
    return body;
}

qint64 BroadcastApi::expectWritten(const HttpResponse& reply, const QString& words, bool needsId)
{
    const QJsonObject body = expectMap(reply, words);
    // Comes after expectMap so that the server's own words win: a 403 with an error text reports
    // that text, while a 403 with {} reports the general failure together with its status.
    if (!reply.isSuccess())
        throw ServerException(QStringLiteral("Falha ao ") + words + QLatin1Char('.'), reply.statusCode);
    // The number is truncated, so 7.9 gives 7, while 0.9 gives 0 and is refused when needsId is
    // set.
    const qint64 id = JsonStrict::integer(body, QStringLiteral("id")).value_or(0);
    if (needsId && id <= 0)
        throw ServerException(QStringLiteral("Resposta inesperada ao ") + words + QLatin1Char('.'), reply.statusCode);
    return id;
}

QCoro::Task<QList<BroadcastList>> BroadcastApi::list()
{
    // The coroutine's own pointer keeps the client alive while the reply is awaited, even if this
    // object is destroyed meanwhile. Nothing after the await touches a member; keep it so.
    const std::shared_ptr<ApiClient> client = m_client;
    QCoro::Task<HttpResponse> pending = client->get(kListsPath);
    const HttpResponse reply = co_await std::move(pending);
    const QJsonObject body = expectMap(reply, QStringLiteral("listar transmissões"));
    QList<BroadcastList> lists;
    const QJsonValue items = body.value(QStringLiteral("lists"));
    // A missing or non-array "lists" gives an empty result, and elements that are not objects are
    // skipped: [1, {"id": 5}] yields one list. A wrongly typed number inside an object still
    // throws and fails the whole read.
    if (items.isArray()) {
        for (const QJsonValue& item : items.toArray())
            if (item.isObject())
                lists << BroadcastList::fromJson(item.toObject());
    }
    co_return lists;
}

QCoro::Task<BroadcastList> BroadcastApi::get(qint64 listId)
{
    const std::shared_ptr<ApiClient> client = m_client;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::number(listId));
    QCoro::Task<HttpResponse> pending = client->get(kListsPath, query);
    const HttpResponse reply = co_await std::move(pending);
    const QJsonObject body = expectMap(reply, QStringLiteral("ler transmissão"));
    const QJsonValue list = body.value(QStringLiteral("list"));
    // A single read has no empty value to fall back on, so a missing object is an error here,
    // unlike in list().
    if (!list.isObject())
        throw ServerException(QStringLiteral("Resposta sem campo list."));
    co_return BroadcastList::fromJson(list.toObject());
}

QCoro::Task<qint64> BroadcastApi::create(QString title, QStringList members)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const QByteArray body =
        orderedJsonObject({{QStringLiteral("title"), title}, {QStringLiteral("members"), QJsonArray::fromStringList(members)}});
    QCoro::Task<HttpResponse> pending = client->post(kListsPath, body, QByteArrayLiteral("application/json"));
    const HttpResponse reply = co_await std::move(pending);
    co_return expectWritten(reply, QStringLiteral("criar lista"), true);
}

QCoro::Task<qint64> BroadcastApi::send(QString clientNonce, qint64 listId, QString message)
{
    const std::shared_ptr<ApiClient> client = m_client;
    // A QJsonObject sorts its keys and would put "client_nonce" first; the ordered writer keeps
    // the sequence given here.
    const QByteArray body = orderedJsonObject({{QStringLiteral("list_id"), listId},
                                               {QStringLiteral("message"), message},
                                               {QStringLiteral("client_nonce"), clientNonce}});
    QCoro::Task<HttpResponse> pending = client->post(kSendPath, body, QByteArrayLiteral("application/json"));
    const HttpResponse reply = co_await std::move(pending);
    // An id is not required here, so a 2xx reply without one counts as sent and gives 0; a caller
    // must not read 0 as a failure.
    co_return expectWritten(reply, QStringLiteral("enviar transmissão"), false);
}
