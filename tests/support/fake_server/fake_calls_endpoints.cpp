/*
 * Runs the life of a fake call over one endpoint, from ringing to its end and the history rows.
 * The installed handler checks sign-in, offers the request to the signalling code, then dispatches
 * on the action. startCall and callAction change the calls in the shared server state, while
 * pushCallEvents learns what happened by comparing the call before and after, so the handler has
 * to copy it before acting. A participant's state and the call's own state are separate values,
 * and endCall is the step that closes a call and writes history.
 */
#include "support/fake_server/fake_calls_endpoints.h"

#include "support/fake_server/fake_call_signal_endpoints.h"
#include "support/fake_server/fake_chat_server.h"
#include "support/fake_server/fake_data_user.h"
#include "support/fake_server/fake_ws_endpoints.h"

#include <QDateTime>

namespace {

// Whole seconds with a trailing Z; the milliseconds are cut: 1500 gives 1970-01-01T00:00:01Z.
QString isoUtc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODate);
}

QJsonArray participantsOf(const QJsonObject& call)
{
    return call.value(QStringLiteral("participantes")).toArray();
}

// An empty result means the user is not in the call, which callAction uses as its membership test.
// Names are compared exactly, case included.
QString stateOf(const QJsonObject& call, const QString& user)
{
    for (const QJsonValue& p : participantsOf(call))
        if (p.toObject().value(QStringLiteral("usuario")).toString() == user)
            return p.toObject().value(QStringLiteral("estado")).toString();
    return {};
}

// Changes the user's entry in place or appends a new one, so a user does not get a second entry
// and the order of joining is kept.
void setState(QJsonObject& call, const QString& user, const QString& estado)
{
    QJsonArray participants = participantsOf(call);
    bool found = false;
    for (qsizetype i = 0; i < participants.size(); ++i) {
        QJsonObject p = participants[i].toObject();
        if (p.value(QStringLiteral("usuario")).toString() == user) {
            p.insert(QStringLiteral("estado"), estado);
            participants[i] = p;
            found = true;
        }
    }
    if (!found)
        participants.append(QJsonObject{{QStringLiteral("usuario"), user}, {QStringLiteral("estado"), estado}});
    call.insert(QStringLiteral("participantes"), participants);
}

// An empty object counts as not ended, which lets a missing earlier call be compared with a new
// one.
bool isEnded(const QJsonObject& call)
{
    const QString estado = call.value(QStringLiteral("estado")).toString();
    return estado == u"encerrada" || estado == u"rejeitada" || estado == u"perdida";
}

/// Ends the call and writes each participant's history row.
void endCall(QJsonObject& call, const QString& estado, FakeServerState& state, qint64 nowMs)
{
    // A second end would otherwise add another history row for each participant.
    if (isEnded(call))
        return;
    // Has to be read before the state is overwritten, as it decides the subtitle for all
    // participants.
    const bool connected = call.value(QStringLiteral("estado")).toString() == u"em_curso";
    call.insert(QStringLiteral("estado"), estado);
    call.insert(QStringLiteral("encerrada_em"), isoUtc(nowMs));
    const QString caller = call.value(QStringLiteral("iniciado_por")).toString();
    const qint64 group = call.value(QStringLiteral("grupo")).toInteger();
    for (const QJsonValue& p : participantsOf(call)) {
        const QString user = p.toObject().value(QStringLiteral("usuario")).toString();
        // The caller's row names the person called; any other row names the caller. In a group
        // call the caller's value is empty, but the group peer replaces it.
        const QString other = user == caller ? call.value(QStringLiteral("alvo")).toString() : caller;
        QString subtitle;
        bool missed = false;
        // Having connected outweighs how the call ended. If the caller leaves while it still
        // rings, estado is encerrada: the caller's row says Chamada cancelada, the other one's
        // Chamada não atendida, marked as missed.
        if (connected)
            subtitle = QStringLiteral("Chamada conectada");
        else if (estado == u"rejeitada")
            subtitle = QStringLiteral("Chamada recusada");
        else if (user == caller)
            subtitle = QStringLiteral("Chamada cancelada");
        else {
            subtitle = QStringLiteral("Chamada não atendida");
            missed = true;
        }
        // Absent keys read as 0, so a group above 0 marks a group call: 42 gives grp:42, a direct
        // call the other user's name.
        const QString peer = group > 0 ? QStringLiteral("grp:%1").arg(group) : other;
        QJsonArray history = state.callHistory.value(user);
        history.prepend(QJsonObject{{QStringLiteral("peer"), peer},
                                    {QStringLiteral("display_peer"),
                                     group > 0 ? state.groups.value(group).value(QStringLiteral("title")).toString()
                                               : fakeProfileOf(state, other).value(QStringLiteral("display_name")).toString(other)},
                                    {QStringLiteral("subtitle"), subtitle},
                                    {QStringLiteral("missed_highlight"), missed},
                                    {QStringLiteral("sort_time"), call.value(QStringLiteral("iniciado_em"))}});
        state.callHistory.insert(user, history);
    }
}

/// The call as a client sees it: the server's own bookkeeping keys left out.
QJsonObject served(QJsonObject call)
{
    call.remove(QStringLiteral("grupo"));
    call.remove(QStringLiteral("alvo"));
    return call;
}

FakeResponse withCall(const QJsonObject& call)
{
    return FakeResponse::json(QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("chamada"), served(call)}});
}

FakeResponse startCall(const QJsonObject& body, FakeServerState& state, const QString& me, qint64 nowMs)
{
    // The id is used up here, before the checks, so a refused start leaves a gap in the numbering.
    // The caller already counts as aceito and the call itself as tocando.
    QJsonObject call{{QStringLiteral("id"), state.nextCallId++},
                     {QStringLiteral("modo"), body.value(QStringLiteral("modo")).toString() == u"video" ? QStringLiteral("video")
                                                                                                   : QStringLiteral("audio")},
                     {QStringLiteral("estado"), QStringLiteral("tocando")},
                     {QStringLiteral("iniciado_em"), isoUtc(nowMs)},
                     {QStringLiteral("iniciado_por"), me},
                     {QStringLiteral("iniciado_por_nome"),
                      fakeProfileOf(state, me).value(QStringLiteral("display_name")).toString(me)},
                     {QStringLiteral("participantes"),
                      QJsonArray{QJsonObject{{QStringLiteral("usuario"), me}, {QStringLiteral("estado"), QStringLiteral("aceito")}}}}};
    const QString contact = body.value(QStringLiteral("contact")).toString();
    if (!contact.isEmpty()) {
        if (!fakeUserExists(state, contact))
            return refusal(404, QStringLiteral("Usuário não encontrado."));
        if (contact == me)
            return refusal(400, QStringLiteral("Você não pode ligar para si mesmo."));
        // A direct conversation's id as the server would number it: stable per pair.
        const QString pair = me < contact ? me + u'|' + contact : contact + u'|' + me;
        // Sorting the names first makes ana calling bob and bob calling ana both hash ana|bob. The
        // mask keeps the low 31 bits, so the id is never negative.
        call.insert(QStringLiteral("conversation_id"), qint64(qHash(pair) & 0x7fffffff));
        // Exactly one of alvo and grupo is set on a stored call, and endCall tells direct calls
        // from group calls by it.
        call.insert(QStringLiteral("alvo"), contact);
        setState(call, contact, QStringLiteral("tocando"));
    } else {
        const qint64 conversation = body.value(QStringLiteral("conversation_id")).toInteger();
        if (!state.groups.contains(conversation))
            return refusal(404, QStringLiteral("Conversa não encontrada."));
        call.insert(QStringLiteral("conversation_id"), conversation);
        call.insert(QStringLiteral("grupo"), conversation);
        for (const QJsonValue& m : state.groups.value(conversation).value(QStringLiteral("members")).toArray()) {
            const QString member = m.toObject().value(QStringLiteral("user_name")).toString();
            // Skipping the caller matters, since setState would turn the caller's aceito into
            // tocando. Members with a pending invitation are not rung.
            if (member != me && !m.toObject().value(QStringLiteral("is_pending")).toBool())
                setState(call, member, QStringLiteral("tocando"));
        }
    }
    // Stored once all checks have passed; the handler takes the id's presence as the sign that the
    // call began.
    state.calls.insert(call.value(QStringLiteral("id")).toInteger(), call);
    return withCall(call);
}

// Checks run in a fixed order: unknown call 404, not a participant 403, ended call 409. The
// handler lets just aceitar, recusar, sair and convidar through, so whatever is not one of the
// first three is an invitation.
FakeResponse callAction(const QString& action, const QJsonObject& body, FakeServerState& state, const QString& me, qint64 nowMs)
{
    const qint64 id = body.value(QStringLiteral("chamada_id")).toInteger();
    auto it = state.calls.find(id);
    if (it == state.calls.end())
        return refusal(404, QStringLiteral("Chamada não encontrada."));
    // A reference into the state, so the changes below need no storing back. endCall may be given
    // it since it touches the history and not the map of calls.
    QJsonObject& call = it.value();
    if (stateOf(call, me).isEmpty())
        return refusal(403, QStringLiteral("Você não participa desta chamada."));
    if (isEnded(call))
        return refusal(409, QStringLiteral("Chamada encerrada."));

    if (action == u"aceitar") {
        setState(call, me, QStringLiteral("aceito"));
        // The first acceptance connects the call, even with others in a group still ringing.
        call.insert(QStringLiteral("estado"), QStringLiteral("em_curso"));
        return withCall(call);
    }
    if (action == u"recusar") {
        setState(call, me, QStringLiteral("recusado"));
        bool someoneLeft = false;
        for (const QJsonValue& p : participantsOf(call)) {
            const QString estado = p.toObject().value(QStringLiteral("estado")).toString();
            const QString user = p.toObject().value(QStringLiteral("usuario")).toString();
            // The caller does not count. If ana rings bob and carla, bob's refusal leaves carla
            // ringing and the call goes on; carla's refusal then ends it as rejeitada.
            if (user != call.value(QStringLiteral("iniciado_por")).toString() && estado != u"recusado")
                someoneLeft = true;
        }
        if (!someoneLeft && call.value(QStringLiteral("estado")).toString() != u"em_curso")
            endCall(call, QStringLiteral("rejeitada"), state, nowMs);
        return success();
    }
    if (action == u"sair") {
        setState(call, me, QStringLiteral("encerrado"));
        int accepted = 0;
        for (const QJsonValue& p : participantsOf(call))
            if (p.toObject().value(QStringLiteral("estado")).toString() == u"aceito")
                ++accepted;
        // One person alone is no call: of three who accepted, the first to leave makes it 2 and
        // the call stays, the second makes it 1 and ends it. Those still ringing are not counted,
        // so a caller leaving early ends it at 0.
        if (accepted < 2)
            endCall(call, QStringLiteral("encerrada"), state, nowMs);
        return success();
    }
    // convidar
    const QString user = body.value(QStringLiteral("usuario")).toString();
    if (!fakeUserExists(state, user))
        return refusal(404, QStringLiteral("Usuário não encontrado."));
    if (!stateOf(call, user).isEmpty() && stateOf(call, user) != u"recusado" && stateOf(call, user) != u"encerrado")
        return refusal(409, QStringLiteral("Usuário já está na chamada."));
    setState(call, user, QStringLiteral("convidado"));
    return withCall(call);
}

/// The live events a call action causes, each sent to the connections of the users it
/// concerns: a ring to whoever is rung or invited, a participant's new state to everyone
/// else in the call (and to the user's own other devices), the end to everyone.
void pushCallEvents(FakeChatServer& server, const QString& action, const QJsonObject& before, const QJsonObject& after,
                    const QString& me)
{
    // The comparison drives everything: after a refused action both copies are equal and nothing
    // is sent.
    const QString ringEvent = QStringLiteral("chamada:tocando");
    QStringList everyone;
    for (const QJsonValue& p : participantsOf(after))
        everyone << p.toObject().value(QStringLiteral("usuario")).toString();
    for (const QString& user : std::as_const(everyone)) {
        const QString was = stateOf(before, user);
        const QString now = stateOf(after, user);
        // On a start the earlier call is empty, so everyone but the caller has a new state and is
        // rung; an invitation later rings just the invited user.
        if (user == me || was == now)
            continue;
        if (now == u"tocando" || now == u"convidado") {
            QJsonObject call = served(after);
            if (now == u"convidado")
                call.insert(QStringLiteral("convidado_por"), me);
            pushWsEventToUser(server, user,
                              QJsonObject{{QStringLiteral("event"), ringEvent},
                                          {QStringLiteral("data"), QJsonObject{{QStringLiteral("chamada"), call}}}});
        }
    }
    const QString mine = stateOf(after, me);
    // On a start the caller goes from no state to aceito, which would otherwise be sent as a
    // change.
    if (action != u"iniciar" && stateOf(before, me) != mine) {
        const QJsonObject change{{QStringLiteral("event"), QStringLiteral("chamada:participante")},
                                 {QStringLiteral("data"), QJsonObject{{QStringLiteral("chamada_id"), after.value(QStringLiteral("id"))},
                                                                      {QStringLiteral("usuario"), me},
                                                                      {QStringLiteral("estado"), mine}}}};
        for (const QString& user : std::as_const(everyone))
            pushWsEventToUser(server, user, change);
    }
    // Pushed last, so a leave that ends the call gives chamada:participante first and
    // chamada:encerrada second.
    if (!isEnded(before) && isEnded(after))
        for (const QString& user : std::as_const(everyone))
            pushWsEventToUser(server, user,
                              QJsonObject{{QStringLiteral("event"), QStringLiteral("chamada:encerrada")},
                                          {QStringLiteral("data"), QJsonObject{{QStringLiteral("chamada"), served(after)}}}});
}

} // namespace

void installFakeCallsEndpoints(FakeChatServer& server)
{
    FakeChatServer* self = &server;
    server.handle(QStringLiteral("/api/call.php"), [self](const FakeRequest& request, FakeServerState& state) {
        const QString me = actingUserOf(request, state);
        if (me.isEmpty())
            return notSignedIn();
        // Has to come before the dispatch below, which would refuse sinais, ice_config and
        // sinalizar with 400.
        if (std::optional<FakeResponse> signalling = fakeCallSignalResponse(*self, request, state, me))
            return *signalling;
        if (request.method == "GET") {
            const QString action = request.queryValue(QStringLiteral("acao"));
            if (action == u"estado") {
                const qint64 id = request.queryValue(QStringLiteral("chamada_id")).toLongLong();
                if (!state.calls.contains(id))
                    return refusal(404, QStringLiteral("Chamada não encontrada."));
                return FakeResponse::json(QJsonObject{{QStringLiteral("chamada"), served(state.calls.value(id))}});
            }
            if (action == u"historico") {
                const QString contact = request.queryValue(QStringLiteral("contact"));
                QJsonArray items;
                for (const QJsonValue& item : state.callHistory.value(me))
                    if (contact.isEmpty() || item.toObject().value(QStringLiteral("peer")).toString() == contact)
                        items.append(item);
                return FakeResponse::json(QJsonObject{{QStringLiteral("items"), items}});
            }
            return refusal(400, QStringLiteral("Ação inválida."));
        }
        if (request.method != "POST")
            return refusal(405, QStringLiteral("Método não suportado."));
        const QJsonObject body = request.json();
        const QString action = body.value(QStringLiteral("acao")).toString();
        if (action == u"iniciar") {
            const qint64 id = state.nextCallId;
            FakeResponse response = startCall(body, state, me, self->nowMs());
            if (state.calls.contains(id))
                pushCallEvents(*self, action, QJsonObject(), state.calls.value(id), me);
            return response;
        }
        if (action == u"aceitar" || action == u"recusar" || action == u"sair" || action == u"convidar") {
            const qint64 id = body.value(QStringLiteral("chamada_id")).toInteger();
            // A copy, since callAction changes the stored call in place. An unknown id gives an
            // empty object here and a refusal below.
            const QJsonObject before = state.calls.value(id);
            FakeResponse response = callAction(action, body, state, me, self->nowMs());
            if (state.calls.contains(id))
                pushCallEvents(*self, action, before, state.calls.value(id), me);
            return response;
        }
        return refusal(400, QStringLiteral("Ação inválida."));
    });
}
