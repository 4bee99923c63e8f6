/*
 * Fills a server state with a small, connected set of demo data: two people, contact relations,
 * one group and one past call. The relations and the group use the same rows and fields that the
 * contacts and sidebar endpoints read. "demo" and "ana" are only referred to by name here, not
 * created. Ids come from the state's own counters, so existing entries keep theirs, but a second
 * call would add the relations and the group again.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

#include <QDateTime>

void seedDemoContactsAndGroups(FakeServerState& state)
{
    state.users.insert(QStringLiteral("bia"), QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Bia Lima")},
                                                          {QStringLiteral("about"), QStringLiteral("Design")}});
    state.users.insert(QStringLiteral("rui"), QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Rui Costa")}});

    // Each call draws the next contact id. The note is stored only when given, so a row without
    // one has no request_message key.
    const auto relation = [&state](const char* owner, const char* contact, const char* status, const QString& note = {}) {
        QJsonObject row{{QStringLiteral("id"), state.nextContactId++},
                        {QStringLiteral("owner_name"), QLatin1String(owner)},
                        {QStringLiteral("contact_name"), QLatin1String(contact)},
                        {QStringLiteral("status"), QLatin1String(status)}};
        if (!note.isEmpty())
            row.insert(QStringLiteral("request_message"), note);
        state.contactRows.append(row);
    };
    // An accepted contact takes a row in each direction, since the contact list shows a user only
    // the rows they own.
    relation("demo", "ana", "accepted");
    relation("ana", "demo", "accepted");
    // A pending request has a single row, owned by the one who asks; the row back from "demo"
    // appears only when it is accepted.
    relation("bia", "demo", "pending", QStringLiteral("Oi! Vamos conversar por aqui?"));

    // One timestamp serves as the group's creation time and as the joining time of its members, in
    // UTC and whole seconds.
    const QString joined = QDateTime::currentDateTimeUtc().addDays(-30).toString(Qt::ISODate);
    const auto member = [&joined](const char* user, const char* role) {
        return QJsonObject{{QStringLiteral("user_name"), QLatin1String(user)}, {QStringLiteral("role"), QLatin1String(role)},
                           {QStringLiteral("joined_at"), joined}, {QStringLiteral("is_pending"), 0}};
    };
    // The id is the key in state.groups, the record's own id and part of the invite token: 7 would
    // give "convite-7-1".
    const qint64 team = state.nextGroupId++;
    state.groups.insert(team, QJsonObject{{QStringLiteral("id"), team},
                                          {QStringLiteral("title"), QStringLiteral("Equipe Kova")},
                                          {QStringLiteral("created_by"), QStringLiteral("demo")},
                                          {QStringLiteral("created_at"), joined},
                                          {QStringLiteral("permissions"), QJsonObject{{QStringLiteral("send_messages"), true},
                                                                                      {QStringLiteral("add_members"), true}}},
                                          {QStringLiteral("invite_token"), QStringLiteral("convite-%1-1").arg(team)},
                                          {QStringLiteral("members"), QJsonArray{member("demo", "admin"), member("ana", "member"),
                                                                                 member("bia", "member"), member("rui", "member")}}});

    // Counted back from now, so the call is a day old whenever the data is seeded. The history is
    // stored under the user who sees it, with the other side as `peer`.
    const QString yesterday = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate);
    state.callHistory.insert(QStringLiteral("demo"),
                             QJsonArray{QJsonObject{{QStringLiteral("peer"), QStringLiteral("ana")},
                                                    {QStringLiteral("display_peer"), QStringLiteral("Ana Souza")},
                                                    {QStringLiteral("subtitle"), QStringLiteral("Chamada conectada · 4 min")},
                                                    {QStringLiteral("missed_highlight"), false},
                                                    {QStringLiteral("sort_time"), yesterday}}});
}
