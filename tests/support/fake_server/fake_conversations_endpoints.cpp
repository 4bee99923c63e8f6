// The sidebar endpoints: "/api/conversations.php" (GET) and
// "/api/conversation_sidebar_action.php" (POST, JSON {"acao", ...}).

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"
#include "support/fake_server/fake_endpoints.h"

#include <QJsonArray>

namespace {

FakeResponse methodNotAllowed()
{
    return FakeResponse::failure(QStringLiteral("Método não permitido."), 405);
}

// Reads a flag stored as a boolean, a number or text. Any number but 0 is true, while text must be
// "1", "true" or "yes" in any case: the number 2 is true, the text "2" is false. Null or a missing
// value turns into empty text and so is false.
bool flagValue(const QJsonValue& v)
{
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    const QString text = v.toString().toLower();
    return text == u"1" || text == u"true" || text == u"yes";
}

// Takes the id as a number or as text, so 12 and " 12 " both give 12. A missing or unreadable id
// gives 0, which then goes through the same lookup as any other id.
qint64 listIdOf(const QJsonObject& body)
{
    const QJsonValue v = body.value(QLatin1StringView("list_id"));
    if (v.isDouble())
        return v.toInteger();
    return v.toString().trimmed().toLongLong();
}

// A group the server keeps members of lists only for them; a row seeded without a group
// record is everyone's.
bool listsFor(const QJsonObject& row, const FakeServerState& state, const QString& me)
{
    const auto group = state.groups.constFind(row.value(QLatin1StringView("conversation_id")).toInteger());
    if (group == state.groups.cend() || me.isEmpty())
        return true;
    // Names are compared without case, and a member's role or pending mark plays no part. For a
    // group with the members "demo" and "ana", the row shows for "Demo" but not for "rui".
    for (const QJsonValue& member : group->value(QLatin1StringView("members")).toArray())
        if (member.toObject().value(QLatin1StringView("user_name")).toString().compare(me, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Sorts each row the user may see into exactly one of four arrays, by type and archive flag. A row
// whose type is not "group" counts as a direct conversation, and rows keep their stored order
// within each array.
FakeResponse sidebar(const FakeRequest& request, FakeServerState& state)
{
    if (request.method != "GET")
        return methodNotAllowed();
    const QString me = actingUserOf(request, state);
    QJsonArray dms, groups, archivedDms, archivedGroups;
    for (const QJsonObject& row : state.sidebar.rows) {
        if (!listsFor(row, state, me))
            continue;
        const bool group = row.value(QLatin1StringView("type")).toString() == QLatin1StringView("group");
        const bool archived = flagValue(row.value(QLatin1StringView("is_archived")));
        (group ? (archived ? archivedGroups : groups) : (archived ? archivedDms : dms)).append(row);
    }
    QJsonArray lists;
    for (const FakeSidebar::CustomList& list : state.sidebar.customLists)
        lists.append(QJsonObject{{"id", list.id}, {"title", list.title}, {"items", QJsonArray::fromStringList(list.items)}});
    return FakeResponse::json(QJsonObject{{"success", true},
                                          {"dms", dms},
                                          {"groups", groups},
                                          {"archived_dms", archivedDms},
                                          {"archived_groups", archivedGroups},
                                          {"custom_lists", lists}});
}

// Handles the actions in three stages: those that change a conversation row, then creating a list,
// then those that need an existing list. An action that matches none of them falls through to the
// 400 at the end.
FakeResponse sidebarAction(const FakeRequest& request, FakeServerState& state)
{
    if (request.method != "POST")
        return methodNotAllowed();
    const QJsonObject body = request.json();
    const QString acao = body.value(QLatin1StringView("acao")).toString();
    const QString alvo = body.value(QLatin1StringView("alvo")).toString().trimmed();
    // A reference, so the changes below stay in the shared state and the next GET shows them.
    // Inside this function the name hides the sidebar() handler above.
    FakeSidebar& sidebar = state.sidebar;
    const FakeResponse ok = FakeResponse::json(QJsonObject{{"success", true}});

    // Maps an action to the one column it sets and the value: "unpin" writes false to is_pinned.
    // "marcar_lida" is not in the table because it changes two columns, and is checked for by
    // name.
    static const QHash<QString, QPair<const char*, bool>> flags{
        {"pin", {"is_pinned", true}},          {"unpin", {"is_pinned", false}},
        {"archive", {"is_archived", true}},    {"unarchive", {"is_archived", false}},
        {"favoritar", {"is_favorite", true}},  {"desfavoritar", {"is_favorite", false}},
        {"silenciar", {"is_muted", true}},     {"dessilenciar", {"is_muted", false}},
        {"marcar_nao_lida", {"manual_unread", true}},
    };
    if (flags.contains(acao) || acao == u"marcar_lida") {
        QJsonObject* row = sidebar.rowFor(alvo);
        if (!row)
            return FakeResponse::failure(QStringLiteral("Conversa não encontrada."), 404);
        if (acao == u"marcar_lida") {
            // A conversation can be unread through its count or through the mark "marcar_nao_lida"
            // sets, so reading it has to clear both.
            row->insert(QStringLiteral("unread_count"), 0);
            row->insert(QStringLiteral("manual_unread"), false);
        } else {
            // value() returns a temporary pair; binding it to a const reference keeps it alive for
            // both names.
            const auto& [column, value] = flags.value(acao);
            row->insert(QString::fromLatin1(column), value);
        }
        return ok;
    }

    if (acao == u"custom_list_create") {
        const QString title = body.value(QLatin1StringView("titulo")).toString().trimmed();
        if (title.isEmpty())
            return FakeResponse::failure(QStringLiteral("Informe o nome da lista."), 400);
        const qint64 id = sidebar.addCustomList(title);
        return FakeResponse::json(QJsonObject{{"success", true}, {"id", id}});
    }

    // Null when no list has the id. The lookup comes before the action is known, so each branch
    // that uses the list checks it first.
    FakeSidebar::CustomList* list = sidebar.customList(listIdOf(body));
    if (acao == u"custom_list_delete") {
        if (!list)
            return FakeResponse::failure(QStringLiteral("Lista não encontrada."), 404);
        // The id is copied because removeIf shifts the elements while it runs, and `list` points
        // at one of them.
        const qint64 id = list->id;
        sidebar.customLists.removeIf([id](const FakeSidebar::CustomList& l) { return l.id == id; });
        return ok;
    }
    if (acao == u"custom_list_add_item" || acao == u"custom_list_remove_item") {
        if (!list)
            return FakeResponse::failure(QStringLiteral("Lista não encontrada."), 404);
        // Items are conversation keys with their kind in front, such as "dm:ana"; the prefix is
        // checked, but not whether such a conversation exists.
        if (alvo.isEmpty() || !(alvo.startsWith(u"dm:") || alvo.startsWith(u"group:")))
            return FakeResponse::failure(QStringLiteral("Conversa inválida."), 400);
        // Both actions can be repeated without harm: removing an absent item changes nothing, and
        // adding one already there does not duplicate it.
        if (acao == u"custom_list_remove_item")
            list->items.removeAll(alvo);
        else if (!list->items.contains(alvo))
            list->items.append(alvo);
        return ok;
    }
    return FakeResponse::failure(QStringLiteral("Ação desconhecida."), 400);
}

} // namespace

void installFakeConversationsEndpoints(FakeChatServer& server)
{
    // Both handlers work on the one state.sidebar, so an action on the second path shows in the
    // next answer of the first.
    server.handle(QStringLiteral("/api/conversations.php"), sidebar);
    server.handle(QStringLiteral("/api/conversation_sidebar_action.php"), sidebarAction);
}
