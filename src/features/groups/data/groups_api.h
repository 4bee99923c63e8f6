#pragma once

#include "core/errors/http_error.h"
#include "core/json/ordered_json.h"
#include "features/groups/domain/group.h"
#include "features/groups/domain/group_permissions.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class ApiClient;

/// The group endpoints of the server.
///
/// Each reply goes through `expectMap` with the operation's words ("criar grupo", "ler
/// grupo"...): a body that is not a JSON object fails with ServerException "Resposta
/// inesperada ao <words>.", an "error" text (even an empty one) with "Falha ao <words>:
/// <error>", and a status outside 200..299 with "Falha ao <words>.". A failed exchange
/// (no connection, a time-out, a status of 500 or more) reaches the caller as HttpError.
/// Every body is sent with its keys in the order the server's documentation gives them.
class GroupsApi {
public:
    explicit GroupsApi(std::shared_ptr<ApiClient> client);

    /// Creates a group; gives the reply object.
    QCoro::Task<QJsonObject> create(QString title, QStringList usernames, GroupPermissions permissions);
    QCoro::Task<Group> get(qint64 conversationId);
    /// Saves the title and images, then (only when that succeeded) the permissions.
    QCoro::Task<> updateSettings(qint64 conversationId, std::optional<QString> avatarDataUrl,
                                 std::optional<QString> coverDataUrl, GroupPermissions permissions, bool removeAvatar,
                                 bool removeCover, QString title);
    /// "approve", "reject", "promote" or "demote".
    QCoro::Task<> memberAction(qint64 conversationId, QString username, QString action);
    QCoro::Task<> removeMember(qint64 conversationId, QString username);
    QCoro::Task<> addMembers(qint64 conversationId, QStringList usernames);
    QCoro::Task<> leave(qint64 conversationId);
    /// A new invite token; empty when the reply has none.
    QCoro::Task<QString> rotateInviteToken(qint64 conversationId);

    static QJsonObject expectMap(const HttpResponse& reply, const QString& words);

private:
    QCoro::Task<QJsonObject> post(QString path, OrderedJsonMembers body, QString words);

    std::shared_ptr<ApiClient> m_client;
};
