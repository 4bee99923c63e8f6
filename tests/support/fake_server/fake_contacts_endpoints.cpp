/*
 * Answers the contact requests of a signed-in user out of state.contactRows, where one row is a
 * one-way relation from owner_name to contact_name with a status. The handler at the end finds the
 * acting user first and passes the name on as `me`, so the functions for each method rely on it
 * not being empty. A POST adds a pending row owned by the sender. A PUT from the other side
 * settles that row and, when accepting, makes sure that a row exists in the opposite direction
 * too.
 */
#include "support/fake_server/fake_contacts_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"

namespace {

// A missing key or a value that is not a string gives an empty string, so callers can compare
// fields without checking their type first.
QString text(const QJsonObject& row, const char* key)
{
    return row.value(QLatin1String(key)).toString();
}

/// The row with the directory's name, avatar and about filled in where it has none.
QJsonObject withProfile(QJsonObject row, FakeServerState& state, const QString& user)
{
    // `row` is a copy, so filling it in leaves state.contactRows as it was. Only the presence of a
    // key counts: a row that holds an empty display_name keeps it.
    const QJsonObject profile = fakeProfileOf(state, user);
    for (const char* key : {"display_name", "avatar", "about"})
        if (!row.contains(QLatin1String(key)) && profile.contains(QLatin1String(key)))
            row.insert(QLatin1String(key), profile.value(QLatin1String(key)));
    return row;
}

// Without a search text this lists the relations `me` owns, whatever their status; with one it
// goes through all user names instead. A `q` of only spaces is trimmed to nothing and so gives the
// plain list.
FakeResponse listContacts(const FakeRequest& request, FakeServerState& state, const QString& me)
{
    QJsonArray rows;
    const QString q = request.queryValue(QStringLiteral("q")).trimmed();
    if (q.isEmpty()) {
        for (const QJsonObject& row : state.contactRows)
            if (text(row, "owner_name") == me)
                rows.append(withProfile(row, state, text(row, "contact_name")));
        return FakeResponse::json(QJsonObject{{QStringLiteral("contacts"), rows}});
    }
    // Search: every other user whose name or display name holds the text, with the
    // relation's id and status when there is one.
    for (const QString& name : fakeUserNames(state)) {
        const QString display = fakeProfileOf(state, name).value(QStringLiteral("display_name")).toString();
        // A match in either name is enough and case is ignored: "LIM" finds "bia" through the
        // display name "Bia Lima".
        if (name == me || (!name.contains(q, Qt::CaseInsensitive) && !display.contains(q, Qt::CaseInsensitive)))
            continue;
        // Id 0 and no status tell the client that `me` has no relation with this person; the loop
        // below overwrites them when there is one.
        QJsonObject row{{QStringLiteral("id"), 0}, {QStringLiteral("owner_name"), me}, {QStringLiteral("contact_name"), name}};
        // The loop goes on after a match on purpose of order: a declined request followed by a new
        // one leaves two rows for the same pair, and the later row's id and status win.
        for (const QJsonObject& relation : state.contactRows) {
            if (text(relation, "owner_name") == me && text(relation, "contact_name") == name) {
                row.insert(QStringLiteral("id"), relation.value(QStringLiteral("id")));
                row.insert(QStringLiteral("status"), relation.value(QStringLiteral("status")));
            }
        }
        rows.append(withProfile(row, state, name));
    }
    return FakeResponse::json(QJsonObject{{QStringLiteral("contacts"), rows}});
}

// A request is one pending row seen from either end. With `received` the row's contact must be
// `me` and the owner is reported; otherwise the owner must be `me` and the contact is reported. A
// pending row from "bia" to "demo" thus shows under "requests" for "demo" and under "sent" for
// "bia".
FakeResponse listRequests(FakeServerState& state, const QString& me, bool received)
{
    QJsonArray rows;
    for (const QJsonObject& row : state.contactRows) {
        if (text(row, "status") != QLatin1String("pending"))
            continue;
        const QString owner = text(row, "owner_name");
        const QString contact = text(row, "contact_name");
        if (received && contact == me) {
            const QJsonObject profile = fakeProfileOf(state, owner);
            // QJsonObject leaves out a key whose value is undefined, so a request stored without a
            // note has no "message" here at all.
            rows.append(QJsonObject{{QStringLiteral("requester"), owner},
                                    {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                    {QStringLiteral("display_name"), profile.value(QStringLiteral("display_name"))},
                                    {QStringLiteral("avatar"), profile.value(QStringLiteral("avatar"))},
                                    {QStringLiteral("message"), row.value(QStringLiteral("request_message"))}});
        } else if (!received && owner == me) {
            const QJsonObject profile = fakeProfileOf(state, contact);
            rows.append(QJsonObject{{QStringLiteral("target"), contact},
                                    {QStringLiteral("id"), row.value(QStringLiteral("id"))},
                                    {QStringLiteral("display_name"), profile.value(QStringLiteral("display_name"))},
                                    {QStringLiteral("avatar"), profile.value(QStringLiteral("avatar"))},
                                    {QStringLiteral("message"), row.value(QStringLiteral("request_message"))}});
        }
    }
    return FakeResponse::json(QJsonObject{{received ? QStringLiteral("requests") : QStringLiteral("sent"), rows}});
}

FakeResponse addContact(const FakeRequest& request, FakeServerState& state, const QString& me)
{
    const QJsonObject body = request.json();
    const QString contact = body.value(QStringLiteral("contact")).toString().trimmed();
    if (contact.isEmpty())
        return refusal(400, QStringLiteral("Informe o contato."));
    if (contact == me)
        return refusal(400, QStringLiteral("Você não pode adicionar a si mesmo."));
    if (!fakeUserExists(state, contact))
        return refusal(404, QStringLiteral("Usuário não encontrado."));
    // Only rows owned by the sender block a request, and a declined one does not, so asking again
    // after a refusal adds a second row. A pending request in the opposite direction does not
    // block either; answerRequest settles both when one is accepted.
    for (const QJsonObject& row : state.contactRows)
        if (text(row, "owner_name") == me && text(row, "contact_name") == contact && text(row, "status") != QLatin1String("declined"))
            return refusal(409, QStringLiteral("Pedido já enviado."));
    // The id is drawn after all the checks, so a refused request uses none up.
    QJsonObject row{{QStringLiteral("id"), state.nextContactId++},
                    {QStringLiteral("owner_name"), me},
                    {QStringLiteral("contact_name"), contact},
                    {QStringLiteral("status"), QStringLiteral("pending")}};
    if (body.contains(QStringLiteral("note")))
        row.insert(QStringLiteral("request_message"), body.value(QStringLiteral("note")));
    state.contactRows.append(row);
    return success({{QStringLiteral("id"), row.value(QStringLiteral("id"))}});
}

FakeResponse answerRequest(const FakeRequest& request, FakeServerState& state, const QString& me)
{
    const QJsonObject body = request.json();
    const QString requester = body.value(QStringLiteral("requester")).toString();
    const QString action = body.value(QStringLiteral("action")).toString();
    if (action != QLatin1String("accept") && action != QLatin1String("decline"))
        return refusal(400, QStringLiteral("Ação inválida."));
    for (QJsonObject& row : state.contactRows) {
        // The row sought belongs to the requester, not to the user who answers. It must still be
        // pending, so a request already answered is no longer found and ends in the 404.
        if (text(row, "owner_name") != requester || text(row, "contact_name") != me ||
            text(row, "status") != QLatin1String("pending"))
            continue;
        if (action == QLatin1String("decline")) {
            row.insert(QStringLiteral("status"), QStringLiteral("declined"));
            return success();
        }
        row.insert(QStringLiteral("status"), QStringLiteral("accepted"));
        // listContacts shows a user only the rows they own, so an accepted relation needs one row
        // each way. If "demo" accepts "bia", an existing row from "demo" to "bia" becomes accepted
        // whatever its status was; without one, a new row is appended.
        bool mirrored = false;
        for (QJsonObject& other : state.contactRows) {
            if (text(other, "owner_name") == me && text(other, "contact_name") == requester) {
                other.insert(QStringLiteral("status"), QStringLiteral("accepted"));
                mirrored = true;
            }
        }
        if (!mirrored)
            state.contactRows.append(QJsonObject{{QStringLiteral("id"), state.nextContactId++},
                                                 {QStringLiteral("owner_name"), me},
                                                 {QStringLiteral("contact_name"), requester},
                                                 {QStringLiteral("status"), QStringLiteral("accepted")}});
        // The return has to follow the append directly: growing the list can move its rows, which
        // would leave `row` and the outer loop's iterators dangling.
        return success();
    }
    return refusal(404, QStringLiteral("Pedido não encontrado."));
}

} // namespace

void installFakeContactsEndpoints(FakeChatServer& server)
{
    server.handle(QStringLiteral("/api/contacts.php"), [](const FakeRequest& request, FakeServerState& state) {
        // The user is settled before the method is looked at, so a request without one gets the
        // notSignedIn() answer even when its method is unsupported.
        const QString me = actingUserOf(request, state);
        if (me.isEmpty())
            return notSignedIn();
        if (request.method == "GET") {
            const QString type = request.queryValue(QStringLiteral("type"));
            if (type == QLatin1String("requests"))
                return listRequests(state, me, true);
            if (type == QLatin1String("sent_requests"))
                return listRequests(state, me, false);
            // An absent or unknown `type` ends up here too, as the plain list or a search.
            return listContacts(request, state, me);
        }
        if (request.method == "POST")
            return addContact(request, state, me);
        if (request.method == "PUT")
            return answerRequest(request, state, me);
        return refusal(405, QStringLiteral("Método não suportado."));
    });
}
