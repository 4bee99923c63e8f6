/*
 * Keeps a log of call signals and lets a receiver fetch them or get them live.
 * fakeCallSignalResponse answers the signalling actions and returns nullopt for others, so its
 * caller can go on to its own actions. A POST appends to the shared log and pushes that same entry
 * to the receiver; a GET reads the log, filtered by receiver, call and last id seen.
 */
#include "support/fake_server/fake_call_signal_endpoints.h"

#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"
#include "support/fake_server/fake_ws_endpoints.h"

// Ids rise by one per stored signal and entries go to the end, so log order is id order. An
// Undefined payload leaves the key out, as QJsonObject does not store such values.
qint64 addFakeCallSignal(FakeServerState& state, qint64 callId, const QString& from, const QString& to, const QString& type,
                         const QJsonValue& payload)
{
    const qint64 id = state.callSignals.nextSignalId++;
    state.callSignals.signalLog.append(QJsonObject{{QStringLiteral("sinal_id"), id},
                                                   {QStringLiteral("chamada_id"), callId},
                                                   {QStringLiteral("de"), from},
                                                   {QStringLiteral("para"), to},
                                                   {QStringLiteral("tipo"), type},
                                                   {QStringLiteral("payload"), payload}});
    return id;
}

std::optional<FakeResponse> fakeCallSignalResponse(FakeChatServer& server, const FakeRequest& request, FakeServerState& state,
                                                   const QString& me)
{
    if (request.method == "GET") {
        const QString action = request.queryValue(QStringLiteral("acao"));
        if (action == u"ice_config")
            return FakeResponse::json(state.callSignals.iceReply.value_or(QJsonObject{{QStringLiteral("iceServers"), QJsonArray()}}));
        if (action != u"sinais")
            return std::nullopt;
        const qint64 callId = request.queryValue(QStringLiteral("chamada_id")).toLongLong();
        const qint64 since = request.queryValue(QStringLiteral("desde")).toLongLong();
        QJsonArray list;
        for (const QJsonObject& signal : std::as_const(state.callSignals.signalLog)) {
            if (signal.value(QStringLiteral("para")).toString().compare(me, Qt::CaseInsensitive) != 0)
                continue;
            if (signal.value(QStringLiteral("chamada_id")).toInteger() != callId)
                continue;
            // Strictly greater, so a client passes the last id it has: desde=5 skips signal 5 and
            // serves 6. A missing desde reads as 0.
            if (signal.value(QStringLiteral("sinal_id")).toInteger() <= since)
                continue;
            QJsonObject served = signal;
            served.remove(QStringLiteral("para"));
            list.append(served);
        }
        return FakeResponse::json(QJsonObject{{QStringLiteral("sinais"), list}});
    }
    if (request.method != "POST")
        return std::nullopt;
    const QJsonObject body = request.json();
    if (body.value(QStringLiteral("acao")).toString() != u"sinalizar")
        return std::nullopt;
    const qint64 callId = body.value(QStringLiteral("chamada_id")).toInteger();
    const QString to = body.value(QStringLiteral("para")).toString();
    const QString type = body.value(QStringLiteral("tipo")).toString();
    // The call has to be stored already; addFakeCallSignal itself makes no such check.
    if (!state.calls.contains(callId))
        return refusal(404, QStringLiteral("Chamada não encontrada."));
    if (to.isEmpty() || type.isEmpty())
        return refusal(400, QStringLiteral("Sinal inválido."));
    // A dropped type is neither logged nor pushed, yet the sender still gets the success answer
    // below.
    if (!state.callSignals.dropTypes.contains(type)) {
        addFakeCallSignal(state, callId, me, to, type, body.value(QStringLiteral("payload")));
        // The live channel carries it too, to the receiver's own signed-in connections.
        QJsonObject signal = state.callSignals.signalLog.last();
        // Taken off this copy alone; the log entry keeps it because the GET filter matches on it.
        signal.remove(QStringLiteral("para"));
        pushWsEventToUser(server, to,
                          QJsonObject{{QStringLiteral("event"), QStringLiteral("chamada:sinal")}, {QStringLiteral("data"), signal}});
    }
    return success();
}
