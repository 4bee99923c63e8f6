/*
 * Runs the group operations through GroupsApi, turns their exceptions into Results and mirrors new
 * and renamed groups into the local cache. Most methods just pass the API's task to `resultOfCall`
 * with a text for the user and one for the log. `create` and `saveSettings` do more: they wait for
 * the server, ask `isCurrent` whether the session still lasts, and only then write. The cache is
 * therefore never ahead of the server, and both methods hold the repository alive until the write
 * is done.
 */
#include "features/groups/data/groups_repository.h"

#include "core/json/json_strict.h"
#include "core/result/call_result.h"
#include "core/time/clock.h"
#include "data/local/app_database.h"
#include "data/session/session_guard.h"
#include "features/groups/data/groups_api.h"

namespace {

// Fills only the id, type and title; the other columns stay as ConversationWrite leaves them. Both
// cache writers use it, so a group created here and one first seen on a rename get the same kind
// of row.
ConversationWrite newGroupRow(qint64 conversationId, const QString& title)
{
    ConversationWrite row;
    row.id = conversationId;
    row.type = QStringLiteral("group");
    row.title = title;
    return row;
}

} // namespace

GroupsRepository::GroupsRepository(std::shared_ptr<GroupsApi> api, std::shared_ptr<AppDatabase> db, std::shared_ptr<Clock> clock,
                                   std::shared_ptr<const SessionGuard> session)
    : m_api(std::move(api))
    , m_db(std::move(db))
    , m_clock(std::move(clock))
    , m_session(std::move(session))
{
}

QCoro::Task<Result<qint64>> GroupsRepository::create(QStringList usernames, GroupPermissions permissions, QString title)
{
    // Keeps the repository, and with it the database and the session guard, alive until the reply
    // has been handled. The repository must be owned by a shared_ptr, or shared_from_this throws.
    const auto self = shared_from_this();
    std::exception_ptr error;
    try {
        QCoro::Task<QJsonObject> pending = m_api->create(title, usernames, permissions);
        const QJsonObject reply = co_await std::move(pending);
        // A missing id gives 0, which is still an Ok; an id that is not a number throws and ends
        // in the handler below.
        const qint64 id = JsonStrict::integer(reply, QStringLiteral("conversation_id")).value_or(0);
        // Asked after the reply, since the session may end during the wait. The caller still gets
        // the id then; only the cache row is left out.
        if (id > 0 && isCurrent()) {
            QCoro::Task<> writing = m_db->upsertConversation(newGroupRow(id, title));
            co_await std::move(writing);
        }
        co_return Ok(id);
    } catch (...) {
        // Failures of the request, of reading the id and of the cache write all arrive here. In
        // the last two the server has already accepted the creation, so an Err does not prove that
        // no group was made.
        error = std::current_exception();
    }
    co_return callFailure(error, QStringLiteral("Falha ao criar grupo."), QStringLiteral("groups.create failed"));
}

QCoro::Task<Result<Group>> GroupsRepository::get(qint64 conversationId)
{
    // No reference to the repository is held: the API's task keeps what it needs, and nothing is
    // written to the cache.
    return resultOfCall(m_api->get(conversationId), QStringLiteral("Falha ao carregar grupo."), QStringLiteral("groups.get failed"));
}

QCoro::Task<Result<void>> GroupsRepository::updateSettings(qint64 conversationId, std::optional<QString> avatarDataUrl,
                                                           std::optional<QString> coverDataUrl, GroupPermissions permissions,
                                                           bool removeAvatar, bool removeCover, QString title)
{
    // `saveSettings` is a separate coroutine so that its cache write also falls under
    // `resultOfCall`: an exception from either step becomes the same kind of Err.
    return resultOfCall(saveSettings(conversationId, std::move(avatarDataUrl), std::move(coverDataUrl), permissions, removeAvatar,
                                     removeCover, std::move(title)),
                        QStringLiteral("Falha ao atualizar grupo."), QStringLiteral("groups.update failed"));
}

QCoro::Task<> GroupsRepository::saveSettings(qint64 conversationId, std::optional<QString> avatarDataUrl,
                                             std::optional<QString> coverDataUrl, GroupPermissions permissions,
                                             bool removeAvatar, bool removeCover, QString title)
{
    const auto self = shared_from_this(); // the title is written into the cache after the reply
    // Covers both requests, settings and permissions. If either throws, the lines below are
    // skipped and the cached title stays as it was.
    QCoro::Task<> saving =
        m_api->updateSettings(conversationId, avatarDataUrl, coverDataUrl, permissions, removeAvatar, removeCover, title);
    co_await std::move(saving);
    if (!isCurrent())
        co_return; // the user's session ended while the server answered
    // Read after the reply, so the row carries the time the server's answer was handled, not the
    // time the user pressed save.
    const qint64 now = m_clock->nowMs();
    // Update and insert share one transaction, so no other write comes between finding the row
    // missing and creating it. The update goes first because it keeps the row's other columns; 0
    // means that no row was changed, and only then is a bare row inserted.
    QCoro::Task<> writing = m_db->transaction([conversationId, title, now](CacheOperations& ops) {
        if (ops.conversations().setGroupTitle(conversationId, title, now) == 0)
            ops.conversations().upsert(newGroupRow(conversationId, title));
    });
    co_await std::move(writing);
}

bool GroupsRepository::isCurrent() const
{
    // Without a guard the session counts as lasting, so each reply may be written.
    return !m_session || m_session->isCurrent();
}

// The calls below need nothing of the repository once they have started.

QCoro::Task<Result<void>> GroupsRepository::_memberAction(qint64 conversationId, QString username, QString action,
                                                          QString words)
{
    // `action` is copied, not moved, because the log text below reads it too and the order in
    // which arguments are evaluated is not fixed. The text built from `words` appears only for
    // failures that are not an AppException; a refusal shows the API's own message, "Falha ao
    // atualizar membro: ...".
    return resultOfCall(m_api->memberAction(conversationId, std::move(username), action),
                        QStringLiteral("Falha ao ") + words + QLatin1Char('.'),
                        QStringLiteral("groups.") + action + QStringLiteral(" failed"));
}

QCoro::Task<Result<void>> GroupsRepository::approveMember(qint64 conversationId, QString username)
{
    // The first text is the action for the server and the log ("groups.approve failed"), the
    // second the words for the user ("Falha ao aprovar entrada."). The three methods below follow
    // the same pattern.
    return _memberAction(conversationId, std::move(username), QStringLiteral("approve"), QStringLiteral("aprovar entrada"));
}

QCoro::Task<Result<void>> GroupsRepository::rejectMember(qint64 conversationId, QString username)
{
    return _memberAction(conversationId, std::move(username), QStringLiteral("reject"), QStringLiteral("rejeitar entrada"));
}

QCoro::Task<Result<void>> GroupsRepository::promoteMember(qint64 conversationId, QString username)
{
    return _memberAction(conversationId, std::move(username), QStringLiteral("promote"), QStringLiteral("promover membro"));
}

QCoro::Task<Result<void>> GroupsRepository::demoteMember(qint64 conversationId, QString username)
{
    return _memberAction(conversationId, std::move(username), QStringLiteral("demote"), QStringLiteral("rebaixar membro"));
}

QCoro::Task<Result<void>> GroupsRepository::removeMember(qint64 conversationId, QString username)
{
    // Goes past `_memberAction` because the API has its own method for removal, with its own
    // failure words.
    return resultOfCall(m_api->removeMember(conversationId, std::move(username)), QStringLiteral("Falha ao remover membro."),
                        QStringLiteral("groups.removeMember failed"));
}

QCoro::Task<Result<void>> GroupsRepository::addMembers(qint64 conversationId, QStringList usernames)
{
    return resultOfCall(m_api->addMembers(conversationId, std::move(usernames)), QStringLiteral("Falha ao adicionar membros."),
                        QStringLiteral("groups.addMembers failed"));
}

QCoro::Task<Result<void>> GroupsRepository::leave(qint64 conversationId)
{
    return resultOfCall(m_api->leave(conversationId), QStringLiteral("Falha ao sair do grupo."), QStringLiteral("groups.leave failed"));
}

QCoro::Task<Result<QString>> GroupsRepository::rotateInviteToken(qint64 conversationId)
{
    return resultOfCall(m_api->rotateInviteToken(conversationId), QStringLiteral("Falha ao gerar link de convite."),
                        QStringLiteral("groups.rotateInviteToken failed"));
}
