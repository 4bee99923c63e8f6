#include "features/conversations/data/conversations_api.h"

#include "core/json/json_read.h"
#include "core/json/ordered_json.h"
#include "core/text/ecma_text.h"
#include "data/http/api_client.h"
#include "features/conversations/domain/sidebar_action_exception.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

QString trimmedError(const QJsonObject& body)
{
    return EcmaText::trim(JsonRead::textOrEmpty(body.value(QLatin1StringView("error"))));
}

QString failureText(const QJsonObject& body, const QString& fallback)
{
    QString error = trimmedError(body);
    return error.isEmpty() ? fallback : error;
}

} // namespace

ConversationsApi::ConversationsApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QUrl ConversationsApi::baseUrl() const
{
    return m_client->baseUrl();
}

QCoro::Task<SidebarSnapshot> ConversationsApi::fetchSidebar()
{
    std::shared_ptr<ApiClient> client = m_client;
    auto request = client->get(sidebarPath);
    const HttpResponse reply = co_await request;

    const bool isObject = reply.json.isObject();
    const QJsonObject body = isObject ? reply.json.toObject() : QJsonObject();
    const QString httpText =
        QStringLiteral("Não foi possível carregar suas conversas (HTTP %1).").arg(reply.statusCode);
    if (!reply.isSuccess())
        throw SidebarActionException(failureText(body, httpText));
    // No body (or a JSON null) reads as an empty sidebar; a body that is something else
    // (an HTML page, a list) is not a sidebar and must not wipe the lists.
    const bool absent = reply.body.trimmed().isEmpty() || reply.json.isNull();
    if (!isObject && !absent)
        throw SidebarActionException(httpText);

    SidebarSnapshot snapshot;
    for (const char* key : {"dms", "groups", "archived_dms", "archived_groups"}) {
        const QJsonValue rows = body.value(QLatin1StringView(key));
        if (!rows.isArray())
            continue;
        for (const QJsonValue& row : rows.toArray())
            if (row.isObject())
                snapshot.rows.append(row.toObject());
    }
    const QJsonValue lists = body.value(QLatin1StringView("custom_lists"));
    if (lists.isArray())
        for (const QJsonValue& value : lists.toArray())
            if (std::optional<CustomList> list = CustomList::fromJson(value))
                snapshot.customLists.append(std::move(*list));
    co_return snapshot;
}

QCoro::Task<> ConversationsApi::sidebarAction(QString acao, QString alvo, std::optional<qint64> listId)
{
    const QByteArray body = listId ? orderedJsonObject({{QStringLiteral("acao"), acao},
                                                        {QStringLiteral("alvo"), alvo},
                                                        {QStringLiteral("list_id"), *listId}})
                                   : orderedJsonObject({{QStringLiteral("acao"), acao}, {QStringLiteral("alvo"), alvo}});
    auto post = _postSidebar(body);
    co_await post;
}

QCoro::Task<> ConversationsApi::markRead(qint64 conversationId, std::optional<QString> peer)
{
    const QString alvo = peer && !peer->isEmpty() ? QStringLiteral("dm:") + *peer
                                                  : QStringLiteral("group:") + QString::number(conversationId);
    auto action = sidebarAction(QStringLiteral("marcar_lida"), alvo);
    co_await action;
}

QCoro::Task<> ConversationsApi::createCustomList(QString titulo)
{
    auto post = _postSidebar(orderedJsonObject(
        {{QStringLiteral("acao"), QStringLiteral("custom_list_create")}, {QStringLiteral("titulo"), titulo}}));
    co_await post;
}

QCoro::Task<> ConversationsApi::deleteCustomList(qint64 listId)
{
    auto post = _postSidebar(orderedJsonObject(
        {{QStringLiteral("acao"), QStringLiteral("custom_list_delete")}, {QStringLiteral("list_id"), listId}}));
    co_await post;
}

QCoro::Task<> ConversationsApi::addCustomListItem(qint64 listId, QString alvo)
{
    auto post = _postSidebar(orderedJsonObject({{QStringLiteral("acao"), QStringLiteral("custom_list_add_item")},
                                                {QStringLiteral("list_id"), listId},
                                                {QStringLiteral("alvo"), alvo}}));
    co_await post;
}

QCoro::Task<> ConversationsApi::_postSidebar(QByteArray body)
{
    std::shared_ptr<ApiClient> client = m_client;
    auto request = client->post(actionPath, body, QByteArrayLiteral("application/json"));
    const HttpResponse reply = co_await request;
    const QJsonObject answer = reply.json.isObject() ? reply.json.toObject() : QJsonObject();
    const QJsonValue success = answer.value(QLatin1StringView("success"));
    // Both must hold: a 4xx that claims success is still a refusal.
    if (reply.isSuccess() && success.isBool() && success.toBool())
        co_return;
    throw SidebarActionException(
        failureText(answer, QStringLiteral("A ação da lista falhou (HTTP %1).").arg(reply.statusCode)));
}
