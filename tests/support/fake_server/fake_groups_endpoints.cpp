/*
 * Implements group creation, reading, editing, permissions, membership and invite tokens on the
 * JSON objects in `state.groups`. Creation and reading handle their own checks, while the other
 * endpoints go through `onGroup`, which finds the group, makes sure the acting user belongs to it
 * and hands the stored object to the action. Actions check rights, edit and answer. Member lists
 * are edited as copies and written back at the end, so a refusal on the way leaves the group
 * unchanged.
 */
#include "support/fake_server/fake_groups_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"

#include <QDateTime>

namespace {

using Handler = FakeChatServer::Handler;

// Returns a copy: a change to it reaches the group only when inserted again under "members".
QJsonArray membersOf(const QJsonObject& group)
{
    return group.value(QStringLiteral("members")).toArray();
}

// Gives the position in the member array, or -1 when the user is not in it. Members waiting for
// approval are found as well.
qsizetype memberIndex(const QJsonObject& group, const QString& user)
{
    const QJsonArray members = membersOf(group);
    for (qsizetype i = 0; i < members.size(); ++i)
        if (members[i].toObject().value(QStringLiteral("user_name")).toString() == user)
            return i;
    return -1;
}

// Looks up the role on each call, so a promotion or demotion takes effect with the next request.
bool isAdmin(const QJsonObject& group, const QString& user)
{
    const qsizetype i = memberIndex(group, user);
    return i >= 0 && membersOf(group)[i].toObject().value(QStringLiteral("role")).toString() == u"admin";
}

/// Admins may do everything; other members what the group's permission flag allows.
bool allowed(const QJsonObject& group, const QString& user, const char* permission)
{
    // Admins pass before the flags are read, so switching a flag off never restricts them.
    if (isAdmin(group, user))
        return true;
    // A null `permission` means admins only. A flag missing from the group's permissions reads as
    // false and refuses plain members.
    return permission && memberIndex(group, user) >= 0 &&
           group.value(QStringLiteral("permissions")).toObject().value(QLatin1String(permission)).toBool();
}

// For group 7 and serial 2 this gives "convite-7-2". The id keeps tokens of different groups
// apart, the serial those of one group.
QString newToken(qint64 id, int serial)
{
    return QStringLiteral("convite-%1-%2").arg(id).arg(serial);
}

/// Runs `action` on the group named by the body's "conversation_id" when the acting user
/// may see it.
FakeResponse onGroup(const FakeRequest& request, FakeServerState& state,
                     const std::function<FakeResponse(QJsonObject& group, const QJsonObject& body, const QString& me)>& action)
{
    // The checks run in a fixed order that decides the answer when several fail: 401 without a
    // user, 405 for a wrong method, 404 for an unknown group, 403 for a non-member.
    const QString me = actingUserOf(request, state);
    if (me.isEmpty())
        return notSignedIn();
    if (request.method != "POST")
        return refusal(405, QStringLiteral("Método não suportado."));
    const QJsonObject body = request.json();
    const qint64 id = body.value(QStringLiteral("conversation_id")).toInteger();
    auto it = state.groups.find(id);
    if (it == state.groups.end())
        return refusal(404, QStringLiteral("Grupo não encontrado."));
    if (memberIndex(it.value(), me) < 0)
        return refusal(403, QStringLiteral("Você não participa deste grupo."));
    // The action gets a reference to the stored group, so its inserts persist without a further
    // write. It must not remove that group from `state.groups` while it holds the reference.
    return action(it.value(), body, me);
}

// The method is not checked here; the handler that calls this has already refused anything but
// POST. The current time is passed in so that the joining time and the sidebar row follow the
// server's clock.
FakeResponse createGroup(const FakeRequest& request, FakeServerState& state, qint64 nowMs)
{
    const QString me = actingUserOf(request, state);
    if (me.isEmpty())
        return notSignedIn();
    const QJsonObject body = request.json();
    const QString title = body.value(QStringLiteral("title")).toString().trimmed();
    if (title.isEmpty())
        return refusal(400, QStringLiteral("Informe o título do grupo."));
    const QString joined = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toString(Qt::ISODate);
    // The creator is the first member and the sole admin at this point, and nobody starts out
    // pending.
    QJsonArray members{QJsonObject{{QStringLiteral("user_name"), me}, {QStringLiteral("role"), QStringLiteral("admin")},
                                   {QStringLiteral("joined_at"), joined}, {QStringLiteral("is_pending"), 0}}};
    for (const QJsonValue& name : body.value(QStringLiteral("members")).toArray()) {
        const QString user = name.toString();
        if (!fakeUserExists(state, user))
            return refusal(404, QStringLiteral("Usuário não encontrado: ") + user);
        // The creator is already in the list, so a request that names them again does not add a
        // second entry or lower their role.
        if (user != me)
            members.append(QJsonObject{{QStringLiteral("user_name"), user}, {QStringLiteral("role"), QStringLiteral("member")},
                                       {QStringLiteral("joined_at"), joined}, {QStringLiteral("is_pending"), 0}});
    }
    // The id is taken after all checks, so a refused request uses none up and leaves no half-made
    // group.
    const qint64 id = state.nextGroupId++;
    state.groups.insert(id, QJsonObject{{QStringLiteral("id"), id},
                                        {QStringLiteral("title"), title},
                                        {QStringLiteral("created_by"), me},
                                        {QStringLiteral("created_at"), joined},
                                        {QStringLiteral("permissions"), body.value(QStringLiteral("permissions")).toObject()},
                                        {QStringLiteral("invite_token"), newToken(id, 1)},
                                        {QStringLiteral("members"), members}});
    state.sidebar.addGroup(id, title, nowMs);
    return success({{QStringLiteral("conversation_id"), id}});
}

// Builds an answer for one particular reader: the stored group plus `my_role`, with the members as
// a separate list enriched from user profiles.
FakeResponse readGroup(const FakeRequest& request, FakeServerState& state)
{
    const QString me = actingUserOf(request, state);
    if (me.isEmpty())
        return notSignedIn();
    // Text that is not a number becomes 0 and is then looked up like any other id.
    const qint64 id = request.queryValue(QStringLiteral("id")).toLongLong();
    if (!state.groups.contains(id))
        return refusal(404, QStringLiteral("Grupo não encontrado."));
    // This is a copy, so the keys added and removed below affect the reply and not the stored
    // group.
    QJsonObject group = state.groups.value(id);
    if (memberIndex(group, me) < 0)
        return refusal(403, QStringLiteral("Você não participa deste grupo."));
    QJsonArray members;
    for (const QJsonValue& m : membersOf(group)) {
        QJsonObject member = m.toObject();
        const QJsonObject profile = fakeProfileOf(state, member.value(QStringLiteral("user_name")).toString());
        // The profile fills gaps only: a display name or avatar stored on the member entry wins.
        for (const char* key : {"display_name", "avatar"})
            if (!member.contains(QLatin1String(key)) && profile.contains(QLatin1String(key)))
                member.insert(QLatin1String(key), profile.value(QLatin1String(key)));
        members.append(member);
    }
    group.insert(QStringLiteral("my_role"), isAdmin(group, me) ? QStringLiteral("admin") : QStringLiteral("member"));
    group.remove(QStringLiteral("members"));
    // The serial is the server's own counter for `rotateInvite`, so it is kept out of the reply.
    group.remove(QStringLiteral("invite_serial"));
    return FakeResponse::json(QJsonObject{{QStringLiteral("group"), group}, {QStringLiteral("members"), members}});
}

// Changes the title and pictures. The title is required even when a request is about a picture
// alone, and all checks come before the first write, so a refused request changes nothing.
FakeResponse updateGroup(QJsonObject& group, const QJsonObject& body, const QString& me)
{
    if (!allowed(group, me, "edit_group_settings"))
        return refusal(403, QStringLiteral("Sem permissão para editar o grupo."));
    const QString title = body.value(QStringLiteral("title")).toString().trimmed();
    if (title.isEmpty())
        return refusal(400, QStringLiteral("Informe o título do grupo."));
    // Just the prefix of the data URL is checked. The picture itself is not decoded or stored; the
    // group gets a name derived from its id.
    for (const char* key : {"avatar_data_url", "cover_data_url"})
        if (body.contains(QLatin1String(key)) && !body.value(QLatin1String(key)).toString().startsWith(QLatin1String("data:image/")))
            return refusal(400, QStringLiteral("Imagem inválida."));
    group.insert(QStringLiteral("title"), title);
    // Group 7 gets "/uploads/group_avatars/g7.png", a full path, whereas its cover below is the
    // bare name "c7.png".
    if (body.contains(QStringLiteral("avatar_data_url")))
        group.insert(QStringLiteral("avatar"), QStringLiteral("/uploads/group_avatars/g%1.png").arg(group.value(QStringLiteral("id")).toInteger()));
    // Removal comes after setting, so when a request carries both, removal wins; the cover follows
    // the same order.
    if (body.value(QStringLiteral("avatar_remove")).toBool())
        group.remove(QStringLiteral("avatar"));
    if (body.contains(QStringLiteral("cover_data_url")))
        group.insert(QStringLiteral("cover"), QStringLiteral("c%1.png").arg(group.value(QStringLiteral("id")).toInteger()));
    if (body.value(QStringLiteral("cover_remove")).toBool())
        group.remove(QStringLiteral("cover"));
    return success();
}

// Replaces the whole permissions object and does not merge it: a flag left out of the request is
// gone afterwards and reads as false.
FakeResponse setPermissions(QJsonObject& group, const QJsonObject& body, const QString& me)
{
    if (!isAdmin(group, me))
        return refusal(403, QStringLiteral("Apenas administradores alteram as permissões."));
    group.insert(QStringLiteral("permissions"), body.value(QStringLiteral("permissions")).toObject());
    return success();
}

// One endpoint for leaving, removing, approving, rejecting, promoting and demoting. Each branch
// checks its own right and edits the copied member list; the shared insert at the end stores it.
FakeResponse memberAction(QJsonObject& group, const QJsonObject& body, const QString& me)
{
    const QString action = body.value(QStringLiteral("action")).toString();
    QJsonArray members = membersOf(group);
    // Leaving comes first because it needs neither a `user_name` nor any permission.
    if (action == u"leave") {
        // The index cannot be -1 here, since `onGroup` has already refused users who are not in
        // the group.
        members.removeAt(memberIndex(group, me));
        group.insert(QStringLiteral("members"), members);
        return success();
    }
    const QString user = body.value(QStringLiteral("user_name")).toString();
    const qsizetype i = memberIndex(group, user);
    if (i < 0)
        return refusal(404, QStringLiteral("Membro não encontrado."));
    // Also a copy: a changed member must be put back into `members[i]`, as approving and promoting
    // do.
    QJsonObject member = members[i].toObject();
    const bool pending = member.value(QStringLiteral("is_pending")).toInteger() == 1;
    if (action == u"remove") {
        // Removing can be granted to plain members through the flag, while approving and changing
        // roles below are reserved for admins.
        if (!allowed(group, me, "remove_members"))
            return refusal(403, QStringLiteral("Sem permissão para remover membros."));
        members.removeAt(i);
    } else if (action == u"approve" || action == u"reject") {
        if (!isAdmin(group, me))
            return refusal(403, QStringLiteral("Apenas administradores aprovam entradas."));
        // Without this check, rejecting could drop somebody who is already a full member.
        if (!pending)
            return refusal(409, QStringLiteral("Este membro não está aguardando aprovação."));
        // Approving keeps the entry and clears its mark; rejecting deletes the entry.
        if (action == u"approve") {
            member.insert(QStringLiteral("is_pending"), 0);
            members[i] = member;
        } else {
            members.removeAt(i);
        }
    } else if (action == u"promote" || action == u"demote") {
        if (!isAdmin(group, me))
            return refusal(403, QStringLiteral("Apenas administradores mudam papéis."));
        // The role is set outright, so promoting an admin or demoting a plain member succeeds and
        // changes nothing.
        member.insert(QStringLiteral("role"), action == u"promote" ? QStringLiteral("admin") : QStringLiteral("member"));
        members[i] = member;
    } else {
        return refusal(400, QStringLiteral("Ação inválida."));
    }
    group.insert(QStringLiteral("members"), members);
    return success();
}

// Appends known users to the group. It needs `state` to look names up, which is why its handler
// wraps it in a lambda instead of passing it straight to `onGroup`.
FakeResponse addMembers(QJsonObject& group, const QJsonObject& body, const QString& me, FakeServerState& state)
{
    if (!allowed(group, me, "add_members"))
        return refusal(403, QStringLiteral("Sem permissão para adicionar membros."));
    QJsonArray members = membersOf(group);
    const bool approval = group.value(QStringLiteral("permissions")).toObject().value(QStringLiteral("approve_new_members")).toBool();
    for (const QJsonValue& name : body.value(QStringLiteral("user_names")).toArray()) {
        const QString user = name.toString();
        // An unknown name ends the request before the list is written back, so names accepted
        // earlier in the loop are not added either.
        if (!fakeUserExists(state, user))
            return refusal(404, QStringLiteral("Usuário não encontrado: ") + user);
        // Someone already in the group is skipped without an error and keeps their role and
        // pending mark.
        if (memberIndex(group, user) >= 0)
            continue;
        // The new member waits for approval only if the group asks for it and the one adding is
        // not an admin. With approval on, a plain member's addition gets 1 and an admin's gets 0.
        members.append(QJsonObject{{QStringLiteral("user_name"), user},
                                   {QStringLiteral("role"), QStringLiteral("member")},
                                   {QStringLiteral("is_pending"), approval && !isAdmin(group, me) ? 1 : 0}});
    }
    group.insert(QStringLiteral("members"), members);
    return success();
}

// Replaces the stored token, so the group holds one token at a time and the reply carries the new
// one.
FakeResponse rotateInvite(QJsonObject& group, const QString& me)
{
    if (!allowed(group, me, "invite_link_or_qr"))
        return refusal(403, QStringLiteral("Sem permissão para gerar convites."));
    // A new group has no serial stored and its token used 1, hence the default: the first rotation
    // gives 2, the next 3.
    const int serial = group.value(QStringLiteral("invite_serial")).toInt(1) + 1;
    group.insert(QStringLiteral("invite_serial"), serial);
    group.insert(QStringLiteral("invite_token"), newToken(group.value(QStringLiteral("id")).toInteger(), serial));
    return success({{QStringLiteral("invite_token"), group.value(QStringLiteral("invite_token"))}});
}

} // namespace

void installFakeGroupsEndpoints(FakeChatServer& server)
{
    // The handler keeps this pointer for the server's clock, so the server has to outlive the
    // handler.
    FakeChatServer* self = &server;
    server.handle(QStringLiteral("/api/groups.php"), [self](const FakeRequest& request, FakeServerState& state) {
        if (request.method != "POST")
            return refusal(405, QStringLiteral("Método não suportado."));
        return createGroup(request, state, self->nowMs());
    });
    server.handle(QStringLiteral("/api/group_info.php"), readGroup);
    server.handle(QStringLiteral("/api/group_update.php"), [](const FakeRequest& request, FakeServerState& state) {
        // `updateGroup` has exactly the parameters `onGroup` passes on, so it needs no wrapper;
        // the next two handlers work the same way.
        return onGroup(request, state, updateGroup);
    });
    server.handle(QStringLiteral("/api/group_permissions.php"), [](const FakeRequest& request, FakeServerState& state) {
        return onGroup(request, state, setPermissions);
    });
    server.handle(QStringLiteral("/api/group_member.php"), [](const FakeRequest& request, FakeServerState& state) {
        return onGroup(request, state, memberAction);
    });
    server.handle(QStringLiteral("/api/group_members_add.php"), [](const FakeRequest& request, FakeServerState& state) {
        return onGroup(request, state, [&state](QJsonObject& group, const QJsonObject& body, const QString& me) {
            return addMembers(group, body, me, state);
        });
    });
    server.handle(QStringLiteral("/api/group_invite_rotate.php"), [](const FakeRequest& request, FakeServerState& state) {
        // The body is dropped here because rotation needs nothing from it beyond the group id,
        // which `onGroup` has already used.
        return onGroup(request, state, [](QJsonObject& group, const QJsonObject&, const QString& me) { return rotateInvite(group, me); });
    });
}
