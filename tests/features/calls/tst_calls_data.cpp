/*
 * Exercises the calls feature from JSON parsing up to its providers, with a fake chat server in
 * place of the real one. The model tests feed hand-built objects to fromJson; the rest go through
 * a repository or API taken from the rig's provider container and then look at the returned value,
 * the request the server received or the log. A fresh rig surrounds each test and each data row,
 * so server state and cached providers do not carry over. Who is calling is decided on the server
 * by actingUser, which a test changes to play the other side.
 */
#include "core/json/json_type_error.h"
#include "features/auth/data/session_watch_provider.h"
#include "features/calls/data/calls_providers.h"
#include "features/calls/domain/call_reply_target.h"
#include "services/session/session_providers.h"
#include "services/session/session_scope_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/log_capture.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QTest>

namespace {

// A fixed clock in local time, passed to fromJson so that the fallback for an absent time can be
// compared exactly.
const QDateTime kNow(QDate(2024, 5, 1), QTime(12, 0));

// Builds the smallest usable call, id 7 in conversation 3, and applies the given members on top.
// An undefined value takes the key out, so {"id", Undefined} yields an object holding just
// conversation_id, which is how the "absent" rows are made.
QJsonObject callJson(std::initializer_list<QPair<QString, QJsonValue>> members)
{
    QJsonObject o{{"id", 7}, {"conversation_id", 3}};
    for (const auto& [k, v] : members) {
        if (v.isUndefined())
            o.remove(k);
        else
            o.insert(k, v);
    }
    return o;
}

} // namespace

// Calls data: the call and history models, the API and repository against the fake chat
// server, and the providers.
class TestCallsData : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    // These helpers read through the container on each use instead of keeping a pointer. That
    // matters in recordingFlags, where repo() must return the new repository once the session
    // scope has been invalidated.
    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    ProviderContainer& container() { return *m_rig->container; }
    CallsRepository& repo() { return *container().read(callsRepositoryProvider); }
    CallsApi& api() { return *container().read(callsApiProvider); }

private slots:
    // Qt Test runs this before each test function and again before each data row, so a handler or
    // fault installed for one row cannot reach the next.
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        // Requests count as Ana's until a test assigns another name here; the client side stays
        // the same object throughout.
        state().actingUser = "ana";
        state().users.insert("ana", QJsonObject{{"display_name", "Ana"}});
        state().users.insert("bruno", QJsonObject{{"display_name", "Bruno"}});
        state().users.insert("carla", QJsonObject{});
        // Conversation 40 is the group that ring(40, ...) calls. Its three members become the
        // participants of that call.
        state().groups.insert(40, QJsonObject{{"id", 40},
                                              {"title", "Time"},
                                              {"members", QJsonArray{QJsonObject{{"user_name", "ana"}},
                                                                     QJsonObject{{"user_name", "bruno"}},
                                                                     QJsonObject{{"user_name", "carla"}}}}});
    }
    void cleanup() { m_rig.reset(); }

    // --- Models -----------------------------------------------------------------------

    void callState_data()
    {
        // The estado texts are matched exactly. Three different endings fold into Ended, and
        // whatever is not recognised, including an empty, absent or capitalised text, counts as
        // Ringing.
        QTest::addColumn<QJsonValue>("estado");
        QTest::addColumn<int>("state");
        QTest::newRow("em_curso") << QJsonValue("em_curso") << int(CallState::Active);
        QTest::newRow("encerrada") << QJsonValue("encerrada") << int(CallState::Ended);
        QTest::newRow("rejeitada") << QJsonValue("rejeitada") << int(CallState::Ended);
        QTest::newRow("perdida") << QJsonValue("perdida") << int(CallState::Ended);
        QTest::newRow("tocando") << QJsonValue("tocando") << int(CallState::Ringing);
        QTest::newRow("empty") << QJsonValue("") << int(CallState::Ringing);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << int(CallState::Ringing);
        QTest::newRow("capitalised") << QJsonValue("Encerrada") << int(CallState::Ringing);
    }
    void callState()
    {
        QFETCH(QJsonValue, estado);
        QFETCH(int, state);
        QCOMPARE(int(Call::fromJson(callJson({{"estado", estado}})).state), state);
    }

    void participants_data()
    {
        // Two lists come out of one array: peers has everyone named in it, activePeers just those
        // still in the call or being called.
        QTest::addColumn<QJsonValue>("participantes");
        QTest::addColumn<QStringList>("peers");
        QTest::addColumn<QStringList>("active");
        const auto p = [](QJsonValue user, QJsonValue estado) {
            QJsonObject o{{"usuario", user}};
            // Leaves the key out altogether, so the row covers a participant without a state and
            // not one with a null state.
            if (!estado.isUndefined())
                o.insert("estado", estado);
            return QJsonValue(o);
        };
        // aceito, tocando and convidado count as active; recusado, encerrado and perdido do not.
        // Both lists keep the order of the array.
        QTest::newRow("states")
            << QJsonValue(QJsonArray{p("ana", "aceito"), p("bruno", "tocando"), p("carla", "convidado"), p("duda", "recusado"),
                                     p("eva", "encerrado"), p("rui", "perdido")})
            << QStringList{"ana", "bruno", "carla", "duda", "eva", "rui"} << QStringList{"ana", "bruno", "carla"};
        QTest::newRow("no state is inactive") << QJsonValue(QJsonArray{p("ana", QJsonValue::Undefined)})
                                              << QStringList{"ana"} << QStringList{};
        // An entry that is a bare string carries no state, so it can be a peer but not an active
        // one.
        QTest::newRow("plain strings are peers only") << QJsonValue(QJsonArray{"ana", p("bruno", "aceito")})
                                                      << QStringList{"ana", "bruno"} << QStringList{"bruno"};
        // An entry without a usable user is kept as its own compact JSON text, with keys in sorted
        // order, and the number 5 becomes "5". Neither is active, even though the first one says
        // aceito.
        QTest::newRow("null user") << QJsonValue(QJsonArray{QJsonObject{{"usuario", QJsonValue::Null}, {"estado", "aceito"}}, 5})
                                   << QStringList{"{\"estado\":\"aceito\",\"usuario\":null}", "5"} << QStringList{};
        QTest::newRow("numeric user") << QJsonValue(QJsonArray{p(12, "aceito")}) << QStringList{"12"} << QStringList{"12"};
        // An object in place of the array is read as no participants and raises no error, unlike
        // the wrongly typed fields in strictCallTyping.
        QTest::newRow("object, not an array") << QJsonValue(QJsonObject{{"ana", "aceito"}}) << QStringList{} << QStringList{};
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QStringList{} << QStringList{};
    }
    void participants()
    {
        QFETCH(QJsonValue, participantes);
        QFETCH(QStringList, peers);
        QFETCH(QStringList, active);
        const Call call = Call::fromJson(callJson({{"participantes", participantes}}));
        QCOMPARE(call.peers, peers);
        QCOMPARE(call.activePeers, active);
        // copyWith replaces peers alone: the copy has "x" as its peer while activePeers and the id
        // still come from the source call.
        const Call copy = call.copyWith({"x"});
        QCOMPARE(copy.peers, QStringList{"x"});
        QCOMPARE(copy.activePeers, active);
        QCOMPARE(copy.id, call.id);
    }

    void callTimesAndTexts()
    {
        // The start has no zone and is read as local time, whereas the end has a Z and is UTC. The
        // caller's name is trimmed before display.
        Call call = Call::fromJson(callJson({{"modo", "video"},
                                             {"iniciado_em", "2024-04-30 08:15:00"},
                                             {"encerrada_em", "2024-04-30T08:20:00Z"},
                                             {"iniciado_por", "ana"},
                                             {"iniciado_por_nome", "  Ana A "},
                                             {"convidado_por", "bruno"}}),
                                   kNow);
        QCOMPARE(call.id, 7);
        QCOMPARE(call.conversationId, 3);
        QVERIFY(call.kind == CallKind::Video);
        QCOMPARE(call.startedAt, QDateTime(QDate(2024, 4, 30), QTime(8, 15)));
        // Compares instants, not QDateTime fields, so the check holds in whatever time zone the
        // machine runs.
        QCOMPARE(call.endedAt->toMSecsSinceEpoch(), QDateTime(QDate(2024, 4, 30), QTime(8, 20), Qt::UTC).toMSecsSinceEpoch());
        QCOMPARE(call.displayNameOrCaller(), std::optional<QString>("Ana A"));
        QCOMPARE(call.invitedBy, std::optional<QString>("bruno"));

        // The mode match is case-sensitive, so "VIDEO" falls back to audio. A bare date means
        // local midnight, and an end time that cannot be parsed leaves endedAt unset instead of
        // failing the call.
        call = Call::fromJson(callJson({{"modo", "VIDEO"}, {"iniciado_em", "2024-04-30"}, {"encerrada_em", "depois"}}), kNow);
        QVERIFY(call.kind == CallKind::Audio);
        QCOMPARE(call.startedAt, QDateTime(QDate(2024, 4, 30), QTime(0, 0)));
        QVERIFY(!call.endedAt);
        QVERIFY(!call.displayNameOrCaller());

        // With no id the call gets 0, and with no start time it gets the passed kNow. A name of
        // blanks counts as none, so the display falls back to the caller, whose own blanks are
        // kept: " ana " stays as it is.
        call = Call::fromJson(callJson({{"id", QJsonValue::Undefined}, {"iniciado_por", " ana "}, {"iniciado_por_nome", "  "}}), kNow);
        QCOMPARE(call.id, 0);
        QCOMPARE(call.startedAt, kNow);
        QCOMPARE(call.displayNameOrCaller(), std::optional<QString>(" ana "));
    }

    void strictCallTyping_data()
    {
        // Typing is strict for the id, conversation and text fields: a wrong JSON type throws
        // instead of being converted. The readable column says which values still pass.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("readable");
        QTest::newRow("id as numeric text") << "id" << QJsonValue("7") << false;
        // A fraction is still a JSON number, so it is accepted and cut, not rounded: 7.9 gives 7,
        // which strictCallTyping checks.
        QTest::newRow("id as a fraction") << "id" << QJsonValue(7.9) << true;
        QTest::newRow("conversation id as text") << "conversation_id" << QJsonValue("3") << false;
        QTest::newRow("modo as number") << "modo" << QJsonValue(1) << false;
        QTest::newRow("estado as boolean") << "estado" << QJsonValue(true) << false;
        QTest::newRow("caller as number") << "iniciado_por" << QJsonValue(5) << false;
        QTest::newRow("caller name as array") << "iniciado_por_nome" << QJsonValue(QJsonArray{}) << false;
        QTest::newRow("inviter as object") << "convidado_por" << QJsonValue(QJsonObject{}) << false;
        // Null is read like an absent inviter, while an object in the same field throws.
        QTest::newRow("inviter null") << "convidado_por" << QJsonValue(QJsonValue::Null) << true;
        // Start times are lenient where other fields are strict: a number here does not throw. The
        // history's sort_time behaves differently and rejects a number.
        QTest::newRow("start time as number") << "iniciado_em" << QJsonValue(5) << true;
    }
    void strictCallTyping()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, readable);
        bool threw = false;
        // The exception has to name the offending key, since that name ends up in the log line
        // that strictHistoryTyping expects.
        try {
            const Call call = Call::fromJson(callJson({{key, value}}));
            if (key == "id")
                QCOMPARE(call.id, 7);
        } catch (const JsonTypeError& e) {
            threw = true;
            QCOMPARE(e.key(), key);
        }
        QCOMPARE(!threw, readable);
    }

    void replyTarget_data()
    {
        QTest::addColumn<QString>("caller"); // "-": none
        QTest::addColumn<QString>("invitedBy");
        QTest::addColumn<QString>("target");
        // The inviter is preferred over the caller, and the chosen name is returned trimmed: "ana"
        // with " bruno " gives "bruno".
        QTest::newRow("inviter wins") << "ana" << " bruno " << "bruno";
        // A blank inviter counts as none, so the caller is used, trimmed from "  ana  " to "ana".
        // When both are blank or absent the result is an empty string.
        QTest::newRow("blank inviter") << "  ana  " << "   " << "ana";
        QTest::newRow("no inviter") << "ana" << "-" << "ana";
        QTest::newRow("nobody") << "-" << "-" << "";
        QTest::newRow("blank caller") << "  " << "-" << "";
    }
    void replyTarget()
    {
        QFETCH(QString, caller);
        QFETCH(QString, invitedBy);
        QFETCH(QString, target);
        // Test data columns hold plain strings, so "-" stands for nullopt; this keeps an absent
        // name distinct from a blank one.
        const auto opt = [](const QString& s) { return s == "-" ? std::nullopt : std::optional<QString>(s); };
        QCOMPARE(callReplyTarget(opt(caller), opt(invitedBy)), target);
    }

    void historyKind_data()
    {
        // The kind is derived from words in the Portuguese subtitle, without regard to case and
        // with "não" or "nao" alike. The highlight flag decides just when no word matches.
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("highlight");
        QTest::addColumn<int>("kind");
        // The word wins over the flag: this entry is highlighted and still Completed.
        QTest::newRow("connected") << "Chamada conectada · 2 min" << true << int(CallHistoryKind::Completed);
        QTest::newRow("not answered, capitalised") << "Não atendida" << false << int(CallHistoryKind::Missed);
        QTest::newRow("not answered, unaccented") << "nao atendida" << false << int(CallHistoryKind::Missed);
        QTest::newRow("lost") << "Chamada perdida" << false << int(CallHistoryKind::Missed);
        QTest::newRow("declined") << "RECUSADA" << false << int(CallHistoryKind::Rejected);
        QTest::newRow("cancelled") << "Cancelada por você" << false << int(CallHistoryKind::Canceled);
        // Same subtitle as the next row; the flag alone turns Unknown into Missed.
        QTest::newRow("no rule, highlighted") << "Chamada" << true << int(CallHistoryKind::Missed);
        QTest::newRow("no rule") << "Chamada" << false << int(CallHistoryKind::Unknown);
        // Precedence follows the order of the rules, not of the words: "recusada" stands first in
        // the text, yet "conectada" is tested earlier and gives Completed. Reordering the rules
        // would change this result.
        QTest::newRow("first rule wins") << "recusada, depois conectada" << false << int(CallHistoryKind::Completed);
    }
    void historyKind()
    {
        QFETCH(QString, subtitle);
        QFETCH(bool, highlight);
        QFETCH(int, kind);
        // With sort_time and peer left out, the entry takes kNow and an empty peer, so an
        // incomplete entry can still be sorted.
        const CallHistoryEntry entry =
            CallHistoryEntry::fromJson(QJsonObject{{"subtitle", subtitle}, {"missed_highlight", highlight}}, kNow);
        QCOMPARE(int(entry.kind), kind);
        QCOMPARE(entry.sortTime, kNow);
        QCOMPARE(entry.peer, QString());
    }

    void historyItems()
    {
        // The list holds two elements, but the bare 5 is not an object and is skipped, leaving one
        // entry. The "grp:40" peer is what makes that entry a group.
        state().callHistory.insert("ana", QJsonArray{5, QJsonObject{{"peer", "grp:40"}, {"display_peer", "Time"},
                                                                   {"subtitle", "Chamada cancelada"},
                                                                   {"sort_time", "2024-04-30T08:00:00Z"}}});
        const Result<QList<CallHistoryEntry>> history = awaitTask(repo().fetchHistory(std::nullopt));
        QVERIFY(history.isOk());
        QCOMPARE(history.value().size(), 1);
        const CallHistoryEntry entry = history.value()[0];
        QVERIFY(entry.isGroup());
        QVERIFY(entry.kind == CallHistoryKind::Canceled);
        QCOMPARE(entry.displayPeer, QString("Time"));
        // The server's UTC time is converted to local time for the entry, while the instant must
        // stay 08:00 UTC; the two checks cover both halves.
        QCOMPARE(entry.sortTime.timeSpec(), Qt::LocalTime);
        QCOMPARE(entry.sortTime.toMSecsSinceEpoch(), QDateTime(QDate(2024, 4, 30), QTime(8, 0), Qt::UTC).toMSecsSinceEpoch());
    }

    void strictHistoryTyping_data()
    {
        // These values are objects with one wrongly typed field. Skipping applies to elements that
        // are no object at all; a wrong type inside an object is an error.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("peer as number") << "peer" << QJsonValue(5);
        QTest::newRow("subtitle as boolean") << "subtitle" << QJsonValue(false);
        QTest::newRow("display peer as object") << "display_peer" << QJsonValue(QJsonObject{});
        QTest::newRow("highlight as number") << "missed_highlight" << QJsonValue(1);
        QTest::newRow("highlight as text") << "missed_highlight" << QJsonValue("true");
        QTest::newRow("sort time as number") << "sort_time" << QJsonValue(1700000000);
    }
    void strictHistoryTyping()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        // The first entry is valid on purpose: one bad entry fails the whole fetch and no partial
        // list is returned.
        state().callHistory.insert("ana", QJsonArray{QJsonObject{{"peer", "bruno"}}, QJsonObject{{key, value}}});
        // Has to be registered before the fetch. Qt Test fails the test if the expected message
        // does not arrive, so this also proves that the error is logged as critical with the key
        // in it.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^calls.fetchHistory unexpected\n  error: JsonTypeError: \"" + key));
        const Result<QList<CallHistoryEntry>> history = awaitTask(repo().fetchHistory(std::nullopt));
        QCOMPARE(history.error(), QString("Falha inesperada."));
        // The user sees a general text, while the typed cause stays available to the caller.
        QVERIFY(history.cause().holds<JsonTypeError>());
    }

    // --- The API against the server ------------------------------------------------

    void aCallFromRingToHistory()
    {
        // A conversation id of 0 means none is given, so the peer decides whom to call.
        Result<Call> rung = awaitTask(repo().ring(0, CallKind::Video, QString("bruno")));
        QVERIFY2(rung.isOk(), qPrintable(rung.toString()));
        const Call call = rung.value();
        QVERIFY(call.state == CallState::Ringing);
        QVERIFY(call.kind == CallKind::Video);
        // The caller is listed as a participant beside the person called. The display name comes
        // from the user record that init() put on the server.
        QCOMPARE(call.peers, (QStringList{"ana", "bruno"}));
        QCOMPARE(call.initiatedBy, std::optional<QString>("ana"));
        QCOMPARE(call.displayNameOrCaller(), std::optional<QString>("Ana"));

        // From here the same client speaks as Bruno, so the call can be answered without a second
        // container.
        state().actingUser = "bruno";
        const Result<Call> answered = awaitTask(repo().answer(call.id));
        QVERIFY(answered.isOk());
        QVERIFY(answered.value().state == CallState::Active);
        QCOMPARE(server().requestsTo("/api/call.php").last().json(), (QJsonObject{{"acao", "aceitar"}, {"chamada_id", call.id}}));

        // Carla counts as active as soon as she is invited, before she answers.
        const Result<Call> invited = awaitTask(repo().invite(call.id, "carla"));
        QVERIFY(invited.isOk());
        QCOMPARE(invited.value().activePeers, (QStringList{"ana", "bruno", "carla"}));

        // The API is called directly here and gives a plain Call, not a Result; its failures
        // arrive as exceptions.
        const Call polled = awaitTask(api().estado(call.id));
        QCOMPARE(server().requestsTo("/api/call.php").last().query.toString(), "acao=estado&chamada_id=" + QString::number(call.id));
        QVERIFY(polled.state == CallState::Active);

        QVERIFY(awaitTask(repo().leave(call.id)).isOk());
        QCOMPARE(server().requestsTo("/api/call.php").last().json(), (QJsonObject{{"acao", "sair"}, {"chamada_id", call.id}}));
        state().actingUser = "ana";
        QVERIFY(awaitTask(repo().leave(call.id)).isOk()); // already ended: the reply's error is not read
        // An ended call can still be queried; the poll reports Ended instead of failing.
        QVERIFY(awaitTask(api().estado(call.id)).state == CallState::Ended);

        // Read as Ana again, and filtered by contact. The call was answered before it ended, so
        // its entry is Completed.
        const Result<QList<CallHistoryEntry>> mine = awaitTask(repo().fetchHistory(QString("bruno")));
        QCOMPARE(server().requestsTo("/api/call.php").last().queryValue("contact"), QString("bruno"));
        QVERIFY(mine.isOk());
        QCOMPARE(mine.value().size(), 1);
        QVERIFY(mine.value()[0].kind == CallHistoryKind::Completed);
        QCOMPARE(mine.value()[0].displayPeer, QString("Bruno"));
        // An empty contact must not be sent as an empty filter; the query item is left out.
        QVERIFY(awaitTask(repo().fetchHistory(QString(""))).isOk());
        QVERIFY(!server().requestsTo("/api/call.php").last().query.hasQueryItem("contact"));
    }

    // The ring's body, byte for byte: "acao", "modo", then whom to call; a peer wins over the
    // conversation. An invitation into the call rung: "acao", the call, then the user.
    void ringBodiesOnTheWire_data()
    {
        // The bodies are compared as bytes, so key order counts. QJsonObject sorts its keys and
        // would write "contact" before "modo", so a ring body serialised straight from one would
        // not match.
        QTest::addColumn<qint64>("conversationId");
        QTest::addColumn<bool>("video");
        QTest::addColumn<QString>("peer");
        QTest::addColumn<QString>("invited"); // empty: the ring's body
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a contact, video") << qint64(0) << true << "bruno" << ""
                                          << QByteArray(R"({"acao":"iniciar","modo":"video","contact":"bruno"})");
        QTest::newRow("a conversation") << qint64(40) << false << "" << ""
                                        << QByteArray(R"({"acao":"iniciar","modo":"audio","conversation_id":40})");
        QTest::newRow("the peer wins") << qint64(7) << false << "carla" << ""
                                       << QByteArray(R"({"acao":"iniciar","modo":"audio","contact":"carla"})");
        // The row first rings Bruno to obtain a call, then invites Carla into it. 900 is the id a
        // fresh fake server gives its first call, and ringBodiesOnTheWire checks that before
        // relying on it.
        QTest::newRow("an invitation") << qint64(0) << false << "bruno" << "carla"
                                       << QByteArray(R"({"acao":"convidar","chamada_id":900,"usuario":"carla"})");
    }
    void ringBodiesOnTheWire()
    {
        QFETCH(qint64, conversationId);
        QFETCH(bool, video);
        QFETCH(QString, peer);
        QFETCH(QString, invited);
        QFETCH(QByteArray, body);
        // The peer is passed even when empty, so the conversation row also shows that an empty
        // peer is treated as none and conversation 40 is used.
        const Result<Call> rung = awaitTask(repo().ring(conversationId, video ? CallKind::Video : CallKind::Audio, peer));
        QVERIFY(rung.isOk());
        if (!invited.isEmpty()) {
            QCOMPARE(rung.value().id, qint64(900));
            QVERIFY(awaitTask(repo().invite(rung.value().id, invited)).isOk());
        }
        // For the invitation row the ring came first, so the last request is the one under test.
        const FakeRequest sent = server().requestsTo("/api/call.php").last();
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    void ringWithNeitherPeerNorConversationSendsNothing()
    {
        // The check happens before any network use: the Result carries the error text, a warning
        // is logged and the server's request list stays empty.
        QTest::ignoreMessage(QtWarningMsg, "calls.ring failed: Informe conversation_id ou peer.");
        const Result<Call> nothing = awaitTask(repo().ring(0, CallKind::Audio, std::nullopt));
        QCOMPARE(nothing.error(), QString("Informe conversation_id ou peer."));
        QVERIFY(server().requests().isEmpty());
    }

    void declineOfAGroupCall()
    {
        const Call call = awaitTask(repo().ring(40, CallKind::Audio, std::nullopt)).value();
        // Ringing a group makes its members active at once, the caller included, though nobody has
        // answered yet.
        QCOMPARE(call.activePeers, (QStringList{"ana", "bruno", "carla"}));
        state().actingUser = "bruno";
        QVERIFY(awaitTask(repo().decline(call.id)).isOk());
        QCOMPARE(server().requestsTo("/api/call.php").last().json(), (QJsonObject{{"acao", "recusar"}, {"chamada_id", call.id}}));
        // A decline removes just the one who declined; Carla is still being called and stays
        // active.
        QCOMPARE(awaitTask(api().estado(call.id)).activePeers, (QStringList{"ana", "carla"}));
    }

    // Each operation against each way a reply can fail, with the text the user sees.
    void failures_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text"); // "-": success
        // These operations expect a "chamada" object in the reply, so they get two extra rows
        // about its shape. Seven operations with seven failures each, plus those two for four of
        // them, make 57 rows.
        const QStringList withCall{"ring", "answer", "invite", "estado"};
        const QStringList withoutReply{"decline", "leave"};
        const QStringList gets{"estado", "history"};
        const QStringList all = withCall + withoutReply + QStringList{"history"};
        for (const QString& op : all) {
            // decline and leave succeed whatever error text the server sends with a 200 or 403,
            // because the user is hanging up anyway.
            const bool ignoresReply = withoutReply.contains(op);
            const auto row = [&](const char* failure, const QString& text) {
                QTest::newRow(qPrintable(op + ": " + failure)) << op << QString(failure) << text;
            };
            row("error text with 403", ignoresReply ? "-" : "Sem permissão.");
            row("error text with 200", ignoresReply ? "-" : "Chamada encerrada.");
            // An empty error text fails a read, never an action.
            row("empty error text with 200", gets.contains(op) ? "" : "-");
            // Ignoring the error text has limits: decline and leave still fail on a body that is
            // no object, on a 503, on a bare 500 and on a dropped connection.
            row("body not an object", "Resposta inesperada do servidor.");
            row("503 with an error text", "injected failure");
            row("500 without a body", "Falha de rede.");
            row("dropped connection", "Falha de rede.");
            if (withCall.contains(op)) {
                // The two rows differ in text: a "chamada" that is no object is an unexpected
                // reply, while a wrongly typed field inside it surfaces as an unexpected error.
                row("no call object", "Resposta inesperada do servidor.");
                row("id as numeric text", "Falha inesperada.");
            }
        }
    }
    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, failure);
        QFETCH(QString, text);
        const QString path = "/api/call.php";
        const QJsonObject goodCall{{"id", 9}, {"estado", "em_curso"}};
        // The response is captured by value because the handler stays in the server after this
        // lambda's argument is gone.
        const auto reply = [this, path](FakeResponse response) {
            server().handle(path, [response](const FakeRequest&, FakeServerState&) { return response; });
        };
        // The replies that carry an error text with 200 also hold a good call, and the empty-error
        // one an empty item list too, so the error member alone can cause a failure.
        if (failure == "error text with 403")
            reply(FakeResponse::json(QJsonObject{{"error", "Sem permissão."}}, 403));
        else if (failure == "error text with 200")
            reply(FakeResponse::json(QJsonObject{{"error", "Chamada encerrada."}, {"chamada", goodCall}}));
        else if (failure == "empty error text with 200")
            reply(FakeResponse::json(QJsonObject{{"error", ""}, {"chamada", goodCall}, {"items", QJsonArray{}}}));
        else if (failure == "body not an object")
            reply(FakeResponse::json(QJsonArray{goodCall}));
        else if (failure == "503 with an error text")
            server().injectFault(path, {.status = 503});
        else if (failure == "500 without a body")
            reply(FakeResponse::text("", 500));
        else if (failure == "dropped connection")
            server().injectFault(path, {.drop = true});
        else if (failure == "no call object")
            reply(FakeResponse::json(QJsonObject{{"chamada", 9}, {"items", QJsonArray{}}}));
        else if (failure == "id as numeric text")
            reply(FakeResponse::json(QJsonObject{{"chamada", QJsonObject{{"id", "9"}}}}));

        Result<void> outcome = Ok();
        // Reduces the differently typed Results to one Result<void>, keeping error and cause, so a
        // single comparison at the end serves the seven operations.
        const auto keep = [&outcome](const auto& result) {
            outcome = result.isOk() ? Result<void>(Ok()) : Result<void>(Err(result.error(), result.cause()));
        };
        const QString tag = operation == "history" ? "calls.fetchHistory" : "calls." + operation;
        // estado goes to the API without the repository, which does the logging. Expecting a
        // message for it would fail the test, since none would come.
        if (operation != "estado") {
            // A type error is logged as critical and spans lines, so just its beginning is
            // matched. Other failures are warnings compared in full.
            if (text == "Falha inesperada.")
                QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^" + tag + " unexpected\n  error: JsonTypeError"));
            else if (text != "-")
                QTest::ignoreMessage(QtWarningMsg, qPrintable(tag + " failed: " + text));
        }
        if (operation == "ring")
            keep(awaitTask(repo().ring(40, CallKind::Audio, std::nullopt)));
        else if (operation == "answer")
            keep(awaitTask(repo().answer(9)));
        else if (operation == "invite")
            keep(awaitTask(repo().invite(9, "carla")));
        else if (operation == "decline")
            keep(awaitTask(repo().decline(9)));
        else if (operation == "leave")
            keep(awaitTask(repo().leave(9)));
        else if (operation == "history")
            keep(awaitTask(repo().fetchHistory(std::nullopt)));
        else {
            // The call engine polls the API itself and handles its exceptions.
            try {
                // Turns the exceptions into the same texts the repository would give, so the
                // estado rows can share the table.
                awaitTask(api().estado(9));
            } catch (const AppException& e) {
                outcome = Err(e.message());
            } catch (const JsonTypeError&) {
                outcome = Err("Falha inesperada.");
            }
        }
        if (text == "-")
            QVERIFY2(outcome.isOk(), qPrintable(outcome.toString()));
        else
            QCOMPARE(outcome.error(), text);
    }

    // A refused decline or leave still answers Ok, so the caller's local hang-up goes
    // ahead, and the refusal is logged.
    void refusedHangUpIsLoggedAndTheLocalHangUpGoesOn_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("logged"); // "": nothing logged
        for (const QString op : {"decline", "leave"}) {
            const QString tag = "calls." + op;
            const auto row = [&](const char* name, int status, const QString& error, const QString& logged) {
                QTest::newRow(qPrintable(op + ": " + name)) << op << status << error << logged;
            };
            row("403 with an error", 403, "Sem permissão.",
                tag + " refused by the server (call 9, HTTP 403): Sem permissão.; hanging up locally anyway");
            row("200 with an error", 200, "Chamada encerrada.",
                tag + " refused by the server (call 9, HTTP 200): Chamada encerrada.; hanging up locally anyway");
            // The status alone makes this a refusal: with an empty error text the line just ends
            // without one. The same empty text with a 200 is no refusal and logs nothing.
            row("409 without an error", 409, "", tag + " refused by the server (call 9, HTTP 409); hanging up locally anyway");
            row("200 with an empty error", 200, "", "");
        }
    }
    void refusedHangUpIsLoggedAndTheLocalHangUpGoesOn()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QString, errorText);
        QFETCH(QString, logged);
        const QJsonObject body = QJsonObject{{"error", errorText}};
        server().handle("/api/call.php", FakeChatServer::replyWith(FakeResponse::json(body, status)));
        // Started before the operation so that its lines are caught, and after the handler is in
        // place.
        LogCapture log;
        const Result<void> outcome = awaitTask(operation == "decline" ? repo().decline(9) : repo().leave(9));
        QVERIFY2(outcome.isOk(), qPrintable(outcome.toString()));
        // A refused hang-up is sent once and not repeated.
        QCOMPARE(server().requestsTo("/api/call.php").size(), 1);
        // Keeps just the lines of the calls feature, so logging from other parts cannot upset the
        // comparison.
        QStringList refusals;
        for (const QString& line : log.lines())
            if (line.startsWith("calls."))
                refusals << line;
        QCOMPARE(refusals, logged.isEmpty() ? QStringList() : QStringList{logged});
    }

    void anEmptyErrorTextFailsTheStatePoll()
    {
        // One reply is used for three operations: the two reads fail on the empty error text,
        // while answer ignores it and takes the call.
        server().handle("/api/call.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::json(QJsonObject{{"error", ""}, {"chamada", QJsonObject{{"id", 9}}}});
        });
        QVERIFY_THROWS_EXCEPTION(ServerException, awaitTask(api().estado(9)));
        // The trailing blank is part of the match, since the message ends with the empty error
        // text.
        QTest::ignoreMessage(QtWarningMsg, "calls.fetchHistory failed: ");
        QCOMPARE(awaitTask(repo().fetchHistory(std::nullopt)).toString(), QString("Err(, cause: ServerException())"));
        QVERIFY(awaitTask(repo().answer(9)).isOk());
    }

    void recordingFlags()
    {
        // The flag belongs to a call id and lives in the repository, so it goes when the
        // repository does.
        QVERIFY(!repo().isRecording(5));
        awaitTask(repo().setRecording(5, true));
        QVERIFY(repo().isRecording(5));
        awaitTask(repo().setRecording(5, false));
        QVERIFY(!repo().isRecording(5));
        // Left switched on deliberately; otherwise the check after the invalidation would hold
        // even if the old repository were still in use.
        awaitTask(repo().setRecording(6, true));
        container().invalidate(sessionScopeProvider);
        QVERIFY(!repo().isRecording(6)); // a new session's repository starts with none
    }

    void historyProvider()
    {
        state().callHistory.insert("ana", QJsonArray{QJsonObject{{"peer", "bruno"}, {"subtitle", "Chamada conectada"}}});
        // The lease stands for an open screen and keeps the provider alive.
        auto screen = container().lease(callHistoryProvider(QString()));
        auto all = screen.get();
        QCOMPARE(awaitTask(all->result()).size(), 1);
        QVERIFY(container().exists(callHistoryProvider(QString())));
        // A second lease on the same key yields the same object, and releasing that temporary does
        // not end the provider while the first lease is held.
        QVERIFY(container().lease(callHistoryProvider(QString())).get() == all);
        state().callHistory.insert("ana", QJsonArray{});
        // The server's list is already empty here, yet the provider still shows one entry: it does
        // not fetch again by itself.
        QCOMPARE(screen.get()->value()->size(), 1); // cached

        // A session change discards the cached history even though the screen still holds its
        // lease. The next get() on that lease builds a new provider, which fetches the now empty
        // list.
        container().read(sessionWatchProvider)->set(SessionPhase::Authenticated, "ana");
        QVERIFY(!container().exists(callHistoryProvider(QString())));
        QCOMPARE(awaitTask(screen.get()->result()).size(), 0);
        // Giving up the last lease disposes of the provider.
        screen.reset(); // the screen closed
        QVERIFY(!container().exists(callHistoryProvider(QString())));

        server().injectFault("/api/call.php", {.status = 503});
        QTest::ignoreMessage(QtWarningMsg, "calls.fetchHistory failed: injected failure");
        // Another contact is another provider instance, so this one fetches anew and meets the
        // injected fault.
        auto contact = container().lease(callHistoryProvider(QString("bruno")));
        auto failed = contact.get();
        // The failure reaches both ways of reading: result() throws, and errorMessage() keeps the
        // text for display.
        QVERIFY_THROWS_EXCEPTION(AppException, awaitTask(failed->result()));
        QCOMPARE(failed->errorMessage(), QString("injected failure"));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output must be included after the
// definition or the program will not link.
KOVA_TEST_GUILESS_MAIN(TestCallsData)
#include "tst_calls_data.moc"
