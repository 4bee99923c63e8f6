#pragma once

#include "core/result/result.h"
#include "features/groups/domain/group.h"
#include "features/groups/domain/group_permissions.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class AppDatabase;
class Clock;
class GroupsApi;
class SessionGuard;

/// The groups API as Results, keeping the conversations cache in step when a group is
/// created or renamed. One per signed-in user (their session scope builds it): a reply
/// that arrives once their session is over writes nothing.
///
/// An AppException (every refusal of the server) becomes an Err with its message and is
/// not logged; any other failure (no connection, a status of 500 or more, a reply value of
/// the wrong kind, a cache failure) becomes an Err with the operation's fixed text and is
/// logged as a warning. Nothing is retried.
class GroupsRepository : public std::enable_shared_from_this<GroupsRepository> {
public:
    /// `session` says whether the user's session still lasts; none: every reply counts.
    GroupsRepository(std::shared_ptr<GroupsApi> api, std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                     std::shared_ptr<const SessionGuard> session = nullptr);

    /// Gives the new group's conversation id (0 when the reply has none; no cache row then).
    QCoro::Task<Result<qint64>> create(QStringList usernames, GroupPermissions permissions, QString title);
    QCoro::Task<Result<Group>> get(qint64 conversationId);
    /// Saves the settings and permissions, then writes the title into the group's cache row
    /// (unless the session ended meanwhile).
    QCoro::Task<Result<void>> updateSettings(qint64 conversationId, std::optional<QString> avatarDataUrl,
                                             std::optional<QString> coverDataUrl, GroupPermissions permissions,
                                             bool removeAvatar, bool removeCover, QString title);
    QCoro::Task<Result<void>> approveMember(qint64 conversationId, QString username);
    QCoro::Task<Result<void>> rejectMember(qint64 conversationId, QString username);
    QCoro::Task<Result<void>> promoteMember(qint64 conversationId, QString username);
    QCoro::Task<Result<void>> demoteMember(qint64 conversationId, QString username);
    QCoro::Task<Result<void>> removeMember(qint64 conversationId, QString username);
    QCoro::Task<Result<void>> addMembers(qint64 conversationId, QStringList usernames);
    QCoro::Task<Result<void>> leave(qint64 conversationId);
    QCoro::Task<Result<QString>> rotateInviteToken(qint64 conversationId);

private:
    /// Whether the user's session still lasts: a reply may still be written.
    bool isCurrent() const;
    QCoro::Task<Result<void>> _memberAction(qint64 conversationId, QString username, QString action, QString words);
    /// Saves at the server, then writes only the title and type of the group's cache row
    /// (other columns kept); a missing row is created as after a create.
    QCoro::Task<> saveSettings(qint64 conversationId, std::optional<QString> avatarDataUrl,
                               std::optional<QString> coverDataUrl, GroupPermissions permissions, bool removeAvatar,
                               bool removeCover, QString title);

    std::shared_ptr<GroupsApi> m_api;
    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<const SessionGuard> m_session;
};
