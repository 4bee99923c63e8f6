/*
 * Fills the state with groups, their sidebar rows and broadcast lists for the user "demo". Group
 * ids come from `nextGroupId`, and the same id links the stored group to its sidebar row. The
 * members and permissions have the shape that the group endpoints read, so those handlers can work
 * on the seeded groups as on ones created by request.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

#include <QDateTime>

namespace {

// `pending` is the number 0 or 1, not a boolean: the member endpoint compares `is_pending` as an
// integer with 1, and a JSON true would read as 0 there.
QJsonObject demoGroupMember(const char* user, const char* role, int pending, const QString& joined)
{
    return QJsonObject{{QStringLiteral("user_name"), QLatin1String(user)},
                       {QStringLiteral("role"), QLatin1String(role)},
                       {QStringLiteral("joined_at"), joined},
                       {QStringLiteral("is_pending"), pending}};
}

// The base set lets plain members send messages and nothing else. It is returned by value, so a
// group can change its own copy without touching the next one.
QJsonObject demoGroupPermissions()
{
    return QJsonObject{{QStringLiteral("edit_group_settings"), false}, {QStringLiteral("send_messages"), true},
                       {QStringLiteral("add_members"), false},         {QStringLiteral("remove_members"), false},
                       {QStringLiteral("invite_link_or_qr"), false},   {QStringLiteral("approve_new_members"), false},
                       {QStringLiteral("approve_members_required"), 0}};
}

} // namespace

// Two groups of "demo" with their sidebar rows: "Time de Produto", where "demo" is one of
// two admins, with a member waiting for approval and an invite token holding characters a
// link must escape; and "Clube do Livro", where "demo" is a plain member. Three broadcast
// lists, one of them without a member count.
void seedDemoGroupsAndBroadcasts(FakeServerState& state)
{
    // Users that are already known keep their profile; a plain insert would replace it and lose
    // other fields. "ana" and "demo" are not added here although the groups name them.
    for (const auto& [name, display] : {std::pair{"bruno", "Bruno Almeida"}, std::pair{"carla", "Carla Mendes"},
                                        std::pair{"diego", "Diego Ramos"}, std::pair{"elisa", "Elisa Prado"}}) {
        if (!state.users.contains(QLatin1String(name)))
            state.users.insert(QLatin1String(name), QJsonObject{{QStringLiteral("display_name"), QString::fromUtf8(display)}});
    }
    // One UTC time, twelve days back, serves as both the creation time of the groups and the
    // joining time of their members.
    const QString joined = QDateTime::currentDateTimeUtc().addDays(-12).toString(Qt::ISODate);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();

    // Taking the id advances the counter that group creation by request also uses, so a group made
    // later cannot get the id of a seeded one.
    const qint64 product = state.nextGroupId++;
    QJsonObject productPermissions = demoGroupPermissions();
    // This group departs from the base set: people added by a plain member would have to wait for
    // approval.
    productPermissions.insert(QStringLiteral("approve_new_members"), true);
    productPermissions.insert(QStringLiteral("approve_members_required"), 1);
    // In a link, an unescaped `?` in the token starts the query and `#` starts the fragment, so
    // whatever follows them would no longer belong to the token's path.
    state.groups.insert(product, QJsonObject{{QStringLiteral("id"), product},
                                             {QStringLiteral("title"), QStringLiteral("Time de Produto")},
                                             {QStringLiteral("created_by"), QStringLiteral("ana")},
                                             {QStringLiteral("created_at"), joined},
                                             {QStringLiteral("permissions"), productPermissions},
                                             {QStringLiteral("invite_token"), QStringLiteral("prod/2026?v=1#kova")},
                                             {QStringLiteral("members"),
                                              QJsonArray{demoGroupMember("ana", "admin", 0, joined), demoGroupMember("demo", "admin", 0, joined),
                                                         demoGroupMember("bruno", "member", 0, joined),
                                                         demoGroupMember("carla", "member", 0, joined),
                                                         demoGroupMember("diego", "member", 1, joined)}}});
    // The row is dated 40 minutes back, 2,400,000 ms, and carries a preview text; the book club's
    // row below gets none and is dated three days back.
    state.sidebar.addGroup(product, QStringLiteral("Time de Produto"), now - 40 * 60 * 1000)
        .insert(QStringLiteral("last_preview"), QStringLiteral("Carla: revisão às 15h"));

    const qint64 club = state.nextGroupId++;
    state.groups.insert(club, QJsonObject{{QStringLiteral("id"), club},
                                          {QStringLiteral("title"), QStringLiteral("Clube do Livro")},
                                          {QStringLiteral("created_by"), QStringLiteral("elisa")},
                                          {QStringLiteral("created_at"), joined},
                                          {QStringLiteral("permissions"), demoGroupPermissions()},
                                          {QStringLiteral("invite_token"), QStringLiteral("clube-livro")},
                                          {QStringLiteral("members"),
                                           QJsonArray{demoGroupMember("elisa", "admin", 0, joined), demoGroupMember("demo", "member", 0, joined),
                                                      demoGroupMember("ana", "member", 0, joined)}}});
    state.sidebar.addGroup(club, QStringLiteral("Clube do Livro"), now - 3 * 24 * 3600 * 1000LL);

    // Adds one broadcast list owned by "demo". The id is drawn on each call, so the order of the
    // calls decides the ids. Without `withCount` the `member_count` key is absent rather than 0,
    // and a reader has to count `members` itself.
    const auto list = [&state](const QString& title, const QStringList& members, bool withCount) {
        QJsonObject row{{QStringLiteral("id"), state.broadcasts.nextListId++},
                        {QStringLiteral("owner"), QStringLiteral("demo")},
                        {QStringLiteral("title"), title},
                        {QStringLiteral("members"), QJsonArray::fromStringList(members)}};
        if (withCount)
            row.insert(QStringLiteral("member_count"), members.size());
        state.broadcasts.lists.append(row);
    };
    list(QStringLiteral("Clientes VIP"), {QStringLiteral("bruno"), QStringLiteral("carla"), QStringLiteral("diego")}, true);
    // Two members but no `member_count`; the lists before and after it report 3 and 1.
    list(QStringLiteral("Família"), {QStringLiteral("ana"), QStringLiteral("elisa")}, false);
    list(QStringLiteral("Avisos do prédio"), {QStringLiteral("diego")}, true);
}
