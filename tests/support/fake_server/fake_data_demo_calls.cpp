/*
 * Gives user "demo" a call history and, separately, an incoming video call. seedDemoCalls writes
 * the history straight into the state, while ringDemoUserOnConnect just installs a handler: the
 * call is created later, when a timer started by the first web socket connection fires. Both work
 * on FakeServerState, and the ringing call takes its id from the state's shared counter.
 */
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_demo.h"
#include "support/fake_server/fake_server_state.h"
#include "support/fake_server/fake_ws_endpoints.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimer>
#include <QWebSocket>

namespace {

// Callers pass local times, and the conversion to UTC gives every row the same text form. At
// UTC-3, 16:40 local becomes 19:40 with a trailing Z; milliseconds are dropped.
QJsonObject demoHistoryRow(const QString& peer, const QString& display, const QString& subtitle, bool missed,
                           const QDateTime& when)
{
    return QJsonObject{{QStringLiteral("peer"), peer},
                       {QStringLiteral("display_peer"), display},
                       {QStringLiteral("subtitle"), subtitle},
                       {QStringLiteral("missed_highlight"), missed},
                       {QStringLiteral("sort_time"), when.toUTC().toString(Qt::ISODate)}};
}

} // namespace

void seedDemoCalls(FakeServerState& state)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // Builds a local clock time on an earlier day: at(1, 16, 40) is yesterday at 16:40. The rows
    // below run from newest to oldest.
    auto at = [&today](int daysAgo, int hour, int minute) { return QDateTime(today.addDays(-daysAgo), QTime(hour, minute)); };
    QJsonArray history{
        demoHistoryRow(QStringLiteral("ana"), QStringLiteral("Ana Souza"), QStringLiteral("Chamada conectada · 12 min"), false,
                       now.addSecs(-25 * 60)),
        demoHistoryRow(QStringLiteral("bia"), QStringLiteral("Bia Ramos"), QStringLiteral("Chamada não atendida"), true,
                       now.addSecs(-3 * 3600)),
        demoHistoryRow(QStringLiteral("grp:1"), QStringLiteral("Equipe Kova"),
                       QStringLiteral("Chamada de vídeo conectada · 38 min"), false, at(1, 16, 40)),
        demoHistoryRow(QStringLiteral("rui"), QStringLiteral("Rui Prado"), QStringLiteral("Chamada recusada"), false,
                       at(1, 9, 5)),
        demoHistoryRow(QStringLiteral("carla"), QStringLiteral("Carla Dias"), QStringLiteral("Chamada cancelada"), false,
                       at(3, 18, 22)),
        demoHistoryRow(QStringLiteral("ana"), QStringLiteral("Ana Souza"), QStringLiteral("Chamada perdida"), true,
                       at(3, 8, 51)),
        demoHistoryRow(QStringLiteral("grp:9"), QString(), QStringLiteral("Chamada conectada · 2 min"), false,
                       at(9, 20, 15)),
        demoHistoryRow(QStringLiteral("duda"), QString(), QStringLiteral("Chamada conectada · 1 h 4 min"), false,
                       at(12, 14, 0)),
    };
    // Rows already stored for "demo" are kept after the new ones, because the insert below
    // replaces the whole entry. Seeding twice would therefore repeat the demo rows.
    for (const QJsonValue& kept : state.callHistory.value(QStringLiteral("demo")))
        history.append(kept);
    state.callHistory.insert(QStringLiteral("demo"), history);
}

void ringDemoUserOnConnect(FakeChatServer& server, int delayMs)
{
    // The flag is shared because it must outlive this function and stay writable from the handler.
    // It limits the ringing to one call, so a reconnecting client does not get another.
    auto rung = std::make_shared<bool>(false);
    QObject::connect(&server, &FakeChatServer::webSocketConnected, &server, [&server, rung, delayMs](QWebSocket*) {
        if (*rung)
            return;
        *rung = true;
        // The server is the timer's context object, so the callback is dropped if the server is
        // destroyed first and its captured reference is not used afterwards.
        QTimer::singleShot(delayMs, &server, [&server] {
            FakeServerState& state = server.state();
            const qint64 id = state.nextCallId++;
            const QString startedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
            // The mask keeps the low 31 bits of the hash, so the conversation id is between 0 and
            // 2147483647.
            const QJsonObject call{
                {QStringLiteral("id"), id},
                {QStringLiteral("conversation_id"), qint64(qHash(QStringLiteral("ana|demo")) & 0x7fffffff)},
                {QStringLiteral("modo"), QStringLiteral("video")},
                {QStringLiteral("estado"), QStringLiteral("tocando")},
                {QStringLiteral("iniciado_em"), startedAt},
                {QStringLiteral("iniciado_por"), QStringLiteral("ana")},
                {QStringLiteral("iniciado_por_nome"), QStringLiteral("Ana Souza")},
                {QStringLiteral("alvo"), QStringLiteral("demo")},
                {QStringLiteral("participantes"),
                 QJsonArray{QJsonObject{{QStringLiteral("usuario"), QStringLiteral("ana")}, {QStringLiteral("estado"), QStringLiteral("aceito")}},
                            QJsonObject{{QStringLiteral("usuario"), QStringLiteral("demo")},
                                        {QStringLiteral("estado"), QStringLiteral("tocando")}}}}};
            // Stored before the push, so the id in the event already refers to a known call.
            state.calls.insert(id, call);
            // The stored call keeps "alvo"; removing it from this copy affects just what the
            // client receives.
            QJsonObject served = call;
            served.remove(QStringLiteral("alvo"));
            pushWsEventToUser(server, QStringLiteral("demo"),
                              QJsonObject{{QStringLiteral("event"), QStringLiteral("chamada:tocando")},
                                          {QStringLiteral("data"), QJsonObject{{QStringLiteral("chamada"), served}}}});
        });
    });
}
