/*
 * Turns each group operation into one HTTP exchange, or two for the settings, and its reply into a
 * value or an exception. The operations that change something build an ordered body and hand it to
 * `post`, which sends it as JSON and passes the reply through `expectMap`; reading a group uses
 * the client directly but checks the reply the same way. The object holds nothing but the shared
 * client, so no call leaves state behind for the next.
 */
#include "features/groups/data/groups_api.h"

#include "core/errors/app_exception.h"
#include "core/json/json_strict.h"
#include "core/json/ordered_json.h"
#include "data/http/api_client.h"

#include <QJsonArray>

namespace {

// A body that names the group first, as every group operation but the creation does.
OrderedJsonMembers withConversation(qint64 conversationId, const OrderedJsonMembers& members)
{
    // The id goes in front by list concatenation: a title "A" for group 7 becomes
    // "conversation_id": 7, then "title": "A". A QJsonObject would not do here, since it sorts its
    // keys.
    return OrderedJsonMembers{{QStringLiteral("conversation_id"), conversationId}} + members;
}

} // namespace

GroupsApi::GroupsApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

QJsonObject GroupsApi::expectMap(const HttpResponse& reply, const QString& words)
{
    // Checked before the status, so even a 200 with an array or an empty body fails here.
    if (!reply.json.isObject())
        throw ServerException(QStringLiteral("Resposta inesperada ao ") + words + QLatin1Char('.'), reply.statusCode);
    const QJsonObject body = reply.json.toObject();
    const QJsonValue error = body.value(QStringLiteral("error"));
    // The text wins over the status: a 200 with {"error": "x"} still fails, and a 403 with it
    // shows "x" to the user. An "error" of another kind, such as null or false, is passed over and
    // the status decides.
    if (error.isString())
        throw ServerException(QStringLiteral("Falha ao ") + words + QStringLiteral(": ") + error.toString(), reply.statusCode);
    // A refusal without a text (a 403 or 404 with an empty object) is still a failure.
    if (!reply.isSuccess())
        throw ServerException(QStringLiteral("Falha ao ") + words + QLatin1Char('.'), reply.statusCode);
    return body;
}

QCoro::Task<QJsonObject> GroupsApi::post(QString path, OrderedJsonMembers body, QString words)
{
    // The coroutine's own reference keeps the client alive while the request is pending. After the
    // wait only parameters, locals and the static `expectMap` are used, so this object may be gone
    // by then.
    const std::shared_ptr<ApiClient> client = m_client;
    QCoro::Task<HttpResponse> pending = client->post(path, orderedJsonObject(body), QByteArrayLiteral("application/json"));
    const HttpResponse reply = co_await std::move(pending);
    co_return expectMap(reply, words);
}

QCoro::Task<QJsonObject> GroupsApi::create(QString title, QStringList usernames, GroupPermissions permissions)
{
    // The one body without "conversation_id", because the server gives the id in its reply.
    QCoro::Task<QJsonObject> pending = post(QStringLiteral("/api/groups.php"),
                                            {{QStringLiteral("title"), title},
                                             {QStringLiteral("members"), QJsonArray::fromStringList(usernames)},
                                             {QStringLiteral("permissions"), permissions.toJson()}},
                                            QStringLiteral("criar grupo"));
    co_return co_await std::move(pending);
}

QCoro::Task<Group> GroupsApi::get(qint64 conversationId)
{
    const std::shared_ptr<ApiClient> client = m_client;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("id"), QString::number(conversationId));
    QCoro::Task<HttpResponse> pending = client->get(QStringLiteral("/api/group_info.php"), query);
    const HttpResponse reply = co_await std::move(pending);
    // Two kinds of failure can leave this line: ServerException from the reply check, and
    // JsonTypeError from `fromJson` when a value such as "id" has the wrong kind.
    co_return Group::fromJson(expectMap(reply, QStringLiteral("ler grupo")));
}

QCoro::Task<> GroupsApi::updateSettings(qint64 conversationId, std::optional<QString> avatarDataUrl,
                                        std::optional<QString> coverDataUrl, GroupPermissions permissions,
                                        bool removeAvatar, bool removeCover, QString title)
{
    // The title is sent on each save, changed or not. The image keys below are left out altogether
    // when there is nothing to send, rather than sent as null or false.
    OrderedJsonMembers settings = withConversation(conversationId, {{QStringLiteral("title"), title}});
    if (avatarDataUrl)
        settings.append({QStringLiteral("avatar_data_url"), *avatarDataUrl});
    if (coverDataUrl)
        settings.append({QStringLiteral("cover_data_url"), *coverDataUrl});
    if (removeAvatar)
        settings.append({QStringLiteral("avatar_remove"), true});
    if (removeCover)
        settings.append({QStringLiteral("cover_remove"), true});
    QCoro::Task<QJsonObject> saving = post(QStringLiteral("/api/group_update.php"), settings, QStringLiteral("atualizar grupo"));
    co_await std::move(saving);
    // Started only after the first reply has been checked: a refusal throws at the wait above and
    // this request is never made. If this one fails, the title and images are already saved at the
    // server. `post` is called here on this object after a wait, so the caller must keep the
    // GroupsApi alive until then, as GroupsRepository::saveSettings does by holding itself.
    QCoro::Task<QJsonObject> permitting =
        post(QStringLiteral("/api/group_permissions.php"),
             withConversation(conversationId, {{QStringLiteral("permissions"), permissions.toJson()}}),
             QStringLiteral("atualizar permissões"));
    co_await std::move(permitting);
}

QCoro::Task<> GroupsApi::memberAction(qint64 conversationId, QString username, QString action)
{
    // `action` goes to the server as given, without a check here. The failure words are the same
    // whatever the action, so a refused "promote" reads "Falha ao atualizar membro".
    QCoro::Task<QJsonObject> pending =
        post(QStringLiteral("/api/group_member.php"),
             withConversation(conversationId, {{QStringLiteral("user_name"), username}, {QStringLiteral("action"), action}}),
             QStringLiteral("atualizar membro"));
    co_await std::move(pending);
}

QCoro::Task<> GroupsApi::removeMember(qint64 conversationId, QString username)
{
    // Same endpoint and body shape as `memberAction`, written out separately so that a failure
    // says "remover membro".
    QCoro::Task<QJsonObject> pending = post(
        QStringLiteral("/api/group_member.php"),
        withConversation(conversationId, {{QStringLiteral("user_name"), username}, {QStringLiteral("action"), QStringLiteral("remove")}}),
        QStringLiteral("remover membro"));
    co_await std::move(pending);
}

QCoro::Task<> GroupsApi::addMembers(qint64 conversationId, QStringList usernames)
{
    QCoro::Task<QJsonObject> pending =
        post(QStringLiteral("/api/group_members_add.php"),
             withConversation(conversationId, {{QStringLiteral("user_names"), QJsonArray::fromStringList(usernames)}}),
             QStringLiteral("adicionar membros"));
    co_await std::move(pending);
}

QCoro::Task<> GroupsApi::leave(qint64 conversationId)
{
    // The body names no user: "leave" with "self_leave" stands in place of the "user_name" that
    // the other member operations send.
    QCoro::Task<QJsonObject> pending =
        post(QStringLiteral("/api/group_member.php"),
             withConversation(conversationId, {{QStringLiteral("action"), QStringLiteral("leave")}, {QStringLiteral("self_leave"), true}}),
             QStringLiteral("sair do grupo"));
    co_await std::move(pending);
}

QCoro::Task<QString> GroupsApi::rotateInviteToken(qint64 conversationId)
{
    QCoro::Task<QJsonObject> pending =
        post(QStringLiteral("/api/group_invite_rotate.php"), withConversation(conversationId, {}), QStringLiteral("gerar convite"));
    const QJsonObject reply = co_await std::move(pending);
    // Only a missing token falls back to the empty text; one that is not a JSON string throws
    // JsonTypeError.
    co_return JsonStrict::text(reply, QStringLiteral("invite_token")).value_or(QStringLiteral(""));
}
