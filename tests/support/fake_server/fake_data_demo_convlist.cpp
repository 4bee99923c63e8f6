/*
 * Builds the sidebar of "demo" from direct and group rows, then groups some of them into custom
 * lists by key. Each helper returns a reference to the row it has just added, so a flag such as
 * pinned or archived can be set in the same statement. Run it before seedDemoChatHistory, which
 * takes its group ids from these rows.
 */
#include "support/fake_server/fake_data_demo.h"

#include "support/fake_server/fake_server_state.h"

#include <QDateTime>

void seedDemoConversations(FakeServerState& state)
{
    FakeSidebar& sidebar = state.sidebar;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    constexpr qint64 minute = 60'000;
    constexpr qint64 day = 24 * 60 * minute;

    // The age is in milliseconds and is subtracted from one shared "now", so the spacing between
    // rows is exact. The returned reference is good until another row is added.
    const auto dm = [&](const char* peer, const QString& title, qint64 ago, const QString& preview, int unread = 0) -> QJsonObject& {
        QJsonObject& row = sidebar.addDm(QLatin1String(peer), title, now - ago);
        row.insert(QStringLiteral("last_preview"), preview);
        row.insert(QStringLiteral("unread_count"), unread);
        return row;
    };
    // A group the server already knows by this title keeps its id, so its row opens it.
    const auto groupIdOf = [&state](const QString& title) {
        // Searches the groups by title. Without a match a new id is taken from the counter, but no
        // group is created here; seedDemoChatHistory does that for the two titles it knows.
        for (auto it = state.groups.cbegin(); it != state.groups.cend(); ++it)
            if (it.value().value(QStringLiteral("title")).toString() == title)
                return it.key();
        return state.nextGroupId++;
    };
    const auto group = [&](const QString& title, qint64 ago, const QString& preview, int unread = 0) -> QJsonObject& {
        QJsonObject& row = sidebar.addGroup(groupIdOf(title), title, now - ago);
        row.insert(QStringLiteral("last_preview"), preview);
        row.insert(QStringLiteral("unread_count"), unread);
        return row;
    };

    dm("ana", QStringLiteral("Ana Souza"), 4 * minute, QStringLiteral("Combinado, te vejo às *19h*!"), 2)
        .insert(QStringLiteral("is_pinned"), true);
    // The key now: later rows may move the list's storage.
    const QString teamKey =
        FakeSidebar::targetKeyOf(group(QStringLiteral("Equipe Kova"), 12 * minute, QStringLiteral("Rui: subi a versão nova"), 128));
    dm("bia", QStringLiteral("Bia Lima"), 55 * minute, QStringLiteral("Oi! Vamos conversar por aqui?"))
        .insert(QStringLiteral("manual_unread"), true);
    // Three minutes past a full day, so this row is more than 24 hours old.
    dm("rui", QStringLiteral("Rui Costa"), day + 3 * minute, QStringLiteral("📞 Ligação de voz · Perdida"));
    group(QStringLiteral("Família"), 2 * day, QStringLiteral("Mãe: foto do almoço"), 5).insert(QStringLiteral("is_muted"), true);
    dm("caio", QStringLiteral("Caio Mendes"), 3 * day, QStringLiteral("Valeu pela ajuda"))
        .insert(QStringLiteral("is_favorite"), true);
    dm("duda", QStringLiteral("Duda Prado"), 4 * day, QStringLiteral("📹 Chamada de vídeo · 12:04"));
    group(QStringLiteral("Projeto Atlas"), 5 * day, QStringLiteral("Lia entrou no grupo"));
    dm("lia", QStringLiteral("Lia Torres"), 9 * day, QStringLiteral("Mandei o arquivo por e-mail"));
    dm("theo", QStringLiteral("Theo Ramos"), 20 * day, QStringLiteral("Até a próxima!"));
    dm("nina", QStringLiteral("Nina Alves"), 40 * day, QStringLiteral("Feliz aniversário! 🎉"));
    // The archived rows come last in the code whatever their age: this one is 6 days old and
    // follows one of 40 days.
    dm("otavio", QStringLiteral("Otávio Reis"), 6 * day, QStringLiteral("Arquivei o grupo antigo"))
        .insert(QStringLiteral("is_archived"), true);
    group(QStringLiteral("Vizinhos"), 15 * day, QStringLiteral("Reunião do condomínio na quinta"))
        .insert(QStringLiteral("is_archived"), true);

    // A group's key depends on an id chosen at run time, so it was saved above, while direct rows
    // have keys made from the user name. An archived row can be listed too, as "dm:otavio" shows.
    sidebar.addCustomList(QStringLiteral("Trabalho"), {teamKey, QStringLiteral("dm:rui"), QStringLiteral("dm:lia"),
                                                       QStringLiteral("dm:otavio")});
    sidebar.addCustomList(QStringLiteral("Família"), {QStringLiteral("dm:ana"), QStringLiteral("dm:nina")});
    // No keys are given, which provides a list without members.
    sidebar.addCustomList(QStringLiteral("Amigos"));
}
