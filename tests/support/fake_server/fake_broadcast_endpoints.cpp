/*
 * Keeps broadcast lists by owner and records the messages sent to them, without delivering
 * anything to the members here. Both handlers first settle the acting user, then work on
 * state.broadcasts, where a list made by one is what the other looks up. Ids come from counters in
 * that state, one for lists and one for sends.
 */
#include "support/fake_server/fake_broadcast_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"

namespace {

// Takes a copy, so the stored list keeps the owner that the lookups depend on.
QJsonObject servedBroadcastList(QJsonObject list)
{
    list.remove(QStringLiteral("owner"));
    return list;
}

FakeResponse broadcastLists(const FakeRequest& request, FakeServerState& state)
{
    const QString me = actingUserOf(request, state);
    if (me.isEmpty())
        return notSignedIn();
    if (request.method == "GET") {
        const QString wanted = request.queryValue(QStringLiteral("id"));
        QJsonArray mine;
        // Lists of other owners are skipped before the id is compared, so asking for someone
        // else's list gets the same 404 as an unknown id.
        for (const QJsonObject& list : state.broadcasts.lists) {
            if (list.value(QStringLiteral("owner")).toString() != me)
                continue;
            // The id is compared as text: "7" finds list 7, while "07" does not.
            if (!wanted.isEmpty() && QString::number(list.value(QStringLiteral("id")).toInteger()) == wanted)
                return FakeResponse::json(QJsonObject{{QStringLiteral("list"), servedBroadcastList(list)}});
            mine.append(servedBroadcastList(list));
        }
        if (!wanted.isEmpty())
            return refusal(404, QStringLiteral("Lista não encontrada."));
        return FakeResponse::json(QJsonObject{{QStringLiteral("lists"), mine}});
    }
    if (request.method != "POST")
        return refusal(405, QStringLiteral("Método não suportado."));
    const QJsonObject body = request.json();
    const QString title = body.value(QStringLiteral("title")).toString().trimmed();
    if (title.isEmpty())
        return refusal(400, QStringLiteral("Informe o nome da lista."));
    const QJsonArray members = body.value(QStringLiteral("members")).toArray();
    if (members.isEmpty())
        return refusal(400, QStringLiteral("Escolha ao menos um membro."));
    // The members are checked before an id is taken, so a refused request neither stores a list
    // nor uses up a number.
    for (const QJsonValue& member : members)
        if (!fakeUserExists(state, member.toString()))
            return refusal(404, QStringLiteral("Usuário não encontrado: ") + member.toString());
    const qint64 id = state.broadcasts.nextListId++;
    // The member count is fixed here, so code that changes the members must update it as well.
    state.broadcasts.lists.append(QJsonObject{{QStringLiteral("id"), id},
                                              {QStringLiteral("owner"), me},
                                              {QStringLiteral("title"), title},
                                              {QStringLiteral("members"), members},
                                              {QStringLiteral("member_count"), members.size()}});
    return success({{QStringLiteral("id"), id}});
}

FakeResponse broadcastSend(const FakeRequest& request, FakeServerState& state)
{
    const QString me = actingUserOf(request, state);
    if (me.isEmpty())
        return notSignedIn();
    if (request.method != "POST")
        return refusal(405, QStringLiteral("Método não suportado."));
    const QJsonObject body = request.json();
    const qint64 listId = body.value(QStringLiteral("list_id")).toInteger();
    bool found = false;
    // Id and owner must match on the same list; owning some other list is not enough.
    for (const QJsonObject& list : state.broadcasts.lists)
        found = found || (list.value(QStringLiteral("id")).toInteger() == listId && list.value(QStringLiteral("owner")).toString() == me);
    if (!found)
        return refusal(404, QStringLiteral("Lista não encontrada."));
    if (body.value(QStringLiteral("message")).toString().trimmed().isEmpty())
        return refusal(400, QStringLiteral("Mensagem vazia."));
    // The body is kept as received, untrimmed and with its list id, so the record shows what the
    // client really sent. Refused requests never get this far.
    state.broadcasts.sends.append(request.body);
    return success({{QStringLiteral("id"), state.broadcasts.nextSendId++}});
}

} // namespace

void installFakeBroadcastEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/broadcast_lists.php"), broadcastLists);
    server.handle(QStringLiteral("/api/broadcast_send.php"), broadcastSend);
}
