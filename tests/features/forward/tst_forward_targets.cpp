/*
 * Drives message forwarding from two sides: pure rules are called directly with table rows, while
 * request tests run against a fake chat server held by a ServerTestRig. Qt Test pairs a function
 * named x_data with x and runs init() and cleanup() around each row, so a handler or fault set by
 * one row does not reach the next. Tests first shape the server's state, then finish the
 * asynchronous call with awaitTask(), then look at the result and at what the server recorded. The
 * column names and types added in a _data function must match the QFETCH lines of its partner.
 */
#include "core/conversation/dm_conversation_id.h"
#include "data/http/api_client.h"
#include "data/http/sessionless_api_client_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/stores/cache_write_maps.h"
#include "features/forward/data/forward_sender.h"
#include "features/forward/data/frequentes_api_provider.h"
#include "features/forward/data/picker_frequent_ids.h"
#include "features/forward/domain/forward_target_rules.h"
#include "features/forward/domain/forward_texts.h"
#include "features/forward/domain/frequentes.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QTest>

// Forward targets: the request body, the outcome texts, the sheet's rules and the frequent
// recipients, against the fake chat server where a request is involved.
class TestForwardTargets : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    // These accessors hand out references into the current rig, so they are usable between init()
    // and cleanup() and must not be kept longer.
    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    ProviderContainer& container() { return *m_rig->container; }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        // The fake server treats requests as coming from this user; clearing the name is how the
        // tests sign out.
        state().actingUser = "ana";
        for (const char* user : {"ana", "bruno", "carla"})
            state().users.insert(user, QJsonObject{});
        // Group 7 has ana as a member and group 8 has nobody, which gives one group she may
        // forward to and one that is refused with "Sem acesso ao grupo 8.".
        state().groups.insert(7, QJsonObject{{"id", 7}, {"members", QJsonArray{QJsonObject{{"user_name", "ana"}}}}});
        state().groups.insert(8, QJsonObject{{"id", 8}, {"members", QJsonArray{}}});
    }
    void cleanup() { m_rig.reset(); }

    // A forward's body, byte for byte: "message_id", then the people and the groups when
    // there are any.
    void bodiesOnTheWire_data()
    {
        QTest::addColumn<QStringList>("receivers");
        QTest::addColumn<QList<qint64>>("groups");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("only a person") << QStringList{"bruno"} << QList<qint64>{}
                                       << QByteArray(R"({"message_id":42,"receivers":["bruno"]})");
        QTest::newRow("only a group") << QStringList{} << QList<qint64>{7}
                                      << QByteArray(R"({"message_id":42,"conversation_ids":[7]})");
        QTest::newRow("people and a group") << QStringList{"bruno", "carla"} << QList<qint64>{7}
                                            << QByteArray(R"({"message_id":42,"receivers":["bruno","carla"],"conversation_ids":[7]})");
    }
    void bodiesOnTheWire()
    {
        QFETCH(QStringList, receivers);
        QFETCH(QList<qint64>, groups);
        QFETCH(QByteArray, body);
        awaitTask(forwardMessages(container().read(sessionlessApiClientProvider), {42}, ForwardTargets{receivers, groups}));
        // value(0) yields a default request when nothing was recorded, so a forward that was not
        // sent shows up as a body mismatch instead of an out-of-range access.
        const FakeRequest sent = server().requestsTo("/api/forward.php").value(0);
        // Compares raw bytes because the order of the keys is part of the check; two parsed
        // QJsonObjects would be equal in whatever order the keys came.
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    void emptyTargets()
    {
        QVERIFY(ForwardTargets{}.isEmpty());
        // The outer parentheses keep the commas inside the braces from being read as separators of
        // macro arguments. The first inner list is the people, the second the groups, and one
        // group is enough to count as a target.
        QVERIFY(!(ForwardTargets{{}, {7}}).isEmpty());
    }

    void resultMessage_data()
    {
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("reason"); // "-": none
        QTest::addColumn<int>("successes");
        QTest::addColumn<QString>("text");
        // With no failures the text is just the count, and 1 alone takes the singular: 0 and 3
        // both read "mensagens encaminhadas".
        QTest::newRow("one") << 0 << "-" << 1 << "1 mensagem encaminhada";
        QTest::newRow("three") << 0 << "-" << 3 << "3 mensagens encaminhadas";
        QTest::newRow("none at all") << 0 << "-" << 0 << "0 mensagens encaminhadas";
        QTest::newRow("no success, a reason") << 2 << "Erro no servidor." << 0 << "Erro no servidor.";
        QTest::newRow("no success, no reason") << 1 << "-" << 0 << "Não foi possível encaminhar.";
        // Two failures and one success give both counts, with the reason after the dash. With no
        // success at all the counts are dropped and the reason stands alone, as two rows above.
        QTest::newRow("mixed with a reason") << 2 << "Erro no servidor." << 1 << "Encaminhadas: 1 · Falhas: 2 — Erro no servidor.";
        QTest::newRow("mixed without a reason") << 1 << "-" << 4 << "Encaminhadas: 4 · Falhas: 1";
    }
    void resultMessage()
    {
        QFETCH(int, failures);
        QFETCH(QString, reason);
        QFETCH(int, successes);
        QFETCH(QString, text);
        // The marker "-" becomes nullopt here, so the function sees a missing reason and not a
        // text with a dash in it.
        QCOMPARE(forwardResultMessage(failures, reason == "-" ? std::nullopt : std::optional<QString>(reason), successes), text);
    }

    void failureReason_data()
    {
        QTest::addColumn<int>("status"); // -1: no response
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("reason");
        // The rows fix an order of precedence: a non-blank text under "error" wins whatever the
        // status, trimmed from "  Apagada. " to "Apagada."; then comes the case of no response,
        // and after that the status picks the text.
        QTest::newRow("error text wins over 404") << 404 << QJsonValue(QJsonObject{{"error", "  Apagada. "}}) << "Apagada.";
        QTest::newRow("blank error text") << 404 << QJsonValue(QJsonObject{{"error", "   "}}) << "Mensagem não encontrada.";
        // A number under "error" is not turned into text, so the 403 decides as if the key were
        // absent.
        QTest::newRow("error not a text") << 403 << QJsonValue(QJsonObject{{"error", 5}}) << "Sem permissão para encaminhar.";
        QTest::newRow("no response") << -1 << QJsonValue() << "Falha de conexão.";
        QTest::newRow("no response, error text") << -1 << QJsonValue(QJsonObject{{"error", "x"}}) << "x";
        QTest::newRow("401") << 401 << QJsonValue() << "Sem permissão para encaminhar.";
        QTest::newRow("403") << 403 << QJsonValue("texto") << "Sem permissão para encaminhar.";
        QTest::newRow("409 without a body") << 409 << QJsonValue() << "Não foi possível encaminhar (erro 409).";
        // A reply with status 200 also ends up here when it does not report success, and its code
        // is quoted like that of another status without a text of its own.
        QTest::newRow("200 without success") << 200 << QJsonValue(QJsonObject{}) << "Não foi possível encaminhar (erro 200).";
        // 499 and 500 sit on both sides of the boundary: the first still quotes its number, the
        // second gets the general server text.
        QTest::newRow("499") << 499 << QJsonValue() << "Não foi possível encaminhar (erro 499).";
        QTest::newRow("500") << 500 << QJsonValue() << "Erro no servidor.";
        QTest::newRow("503") << 503 << QJsonValue(QJsonArray{}) << "Erro no servidor.";
    }
    void failureReason()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, reason);
        QCOMPARE(forwardFailureReason(status < 0 ? std::nullopt : std::optional<int>(status), body), reason);
    }

    // The reasons a forward request against the server gives, as the chat screen reads them.
    void forwardAgainstTheServer_data()
    {
        QTest::addColumn<qint64>("messageId");
        QTest::addColumn<QStringList>("receivers");
        QTest::addColumn<QList<qint64>>("groups");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // empty: forwarded
        QTest::newRow("forwarded") << qint64(42) << QStringList{"bruno"} << QList<qint64>{7} << "" << "";
        QTest::newRow("message gone") << qint64(13) << QStringList{"bruno"} << QList<qint64>{} << "" << "Mensagem não encontrada.";
        QTest::newRow("unknown user") << qint64(42) << QStringList{"zeca"} << QList<qint64>{} << "" << "Usuário não encontrado: zeca";
        QTest::newRow("foreign group") << qint64(42) << QStringList{} << QList<qint64>{8} << "" << "Sem acesso ao grupo 8.";
        QTest::newRow("no targets") << qint64(42) << QStringList{} << QList<qint64>{} << "" << "Escolha ao menos um destino.";
        QTest::newRow("signed out") << qint64(42) << QStringList{"bruno"} << QList<qint64>{} << "signed out" << "Não autenticado.";
        QTest::newRow("403 without a text") << qint64(42) << QStringList{"bruno"} << QList<qint64>{} << "403" << "Sem permissão para encaminhar.";
        // A bare 503 would read "Erro no servidor."; the injected fault's reply brings an error
        // text of its own, which takes precedence.
        QTest::newRow("server failure") << qint64(42) << QStringList{"bruno"} << QList<qint64>{} << "503" << "injected failure";
        QTest::newRow("dropped connection") << qint64(42) << QStringList{"bruno"} << QList<qint64>{} << "drop" << "Falha de conexão.";
    }
    void forwardAgainstTheServer()
    {
        QFETCH(qint64, messageId);
        QFETCH(QStringList, receivers);
        QFETCH(QList<qint64>, groups);
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        // Marked missing for each row, but "message gone" is the one row that forwards message 13;
        // the rest use 42 and are not affected.
        state().missingMessageIds.insert(13);
        // The fault has to be in place before the post below. The 403 handler answers with an
        // empty object on purpose: without an error text, the status must supply the reason.
        if (fault == "signed out")
            state().actingUser.clear();
        else if (fault == "403")
            server().handle("/api/forward.php", [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonObject{}, 403); });
        else if (fault == "503")
            server().injectFault("/api/forward.php", {.status = 503});
        else if (fault == "drop")
            server().injectFault("/api/forward.php", {.drop = true});

        OrderedJsonMembers body = ForwardTargets{receivers, groups}.toRequestBody(messageId);
        // Added to the ordered body after toRequestBody() has filled it; the success branch below
        // checks that the flag arrived at the server.
        body.append({"suppress_forwarded_from", true});
        std::optional<int> status;
        QJsonValue reply;
        try {
            const HttpResponse response =
                awaitTask(m_rig->api().post("/api/forward.php", orderedJsonObject(body), "application/json"));
            status = response.statusCode;
            reply = response.json;
        } catch (const HttpError& error) {
            // An error that carries a response is read like a normal reply, status and body alike.
            // After a dropped connection there is none, so status stays nullopt and reply stays
            // null, which forwardFailureReason() reports as "Falha de conexão.".
            if (error.response()) {
                status = error.statusCode();
                reply = error.response()->json;
            }
        }
        // toObject() turns a null or non-object reply into an empty object, so the lookup gives
        // Undefined and the comparison is false. Just the boolean true counts as success, not 1 or
        // "true".
        const bool forwarded = reply.toObject().value("success") == QJsonValue(true);
        QCOMPARE(forwarded, reason.isEmpty());
        if (forwarded) {
            QCOMPARE(state().forwards.size(), 1);
            QCOMPARE(state().forwards[0].value("suppress_forwarded_from"), QJsonValue(true));
            QCOMPARE(forwardResultMessage(0, std::nullopt, 1), QString("1 mensagem encaminhada"));
            return;
        }
        QCOMPARE(forwardFailureReason(status, reply), reason);
        // A refused forward must also leave no trace at the server, not merely return the right
        // text.
        QVERIFY(state().forwards.isEmpty());
    }

    void conversationAfterForward()
    {
        // People go before groups: the blank name is skipped, " ana " is trimmed, and her direct
        // conversation is chosen although group 7 is there too.
        QCOMPARE(conversaAposEncaminhar({{"  ", " ana "}, {7}}), std::optional<qint64>(dmConversationId(u"ana")));
        // With no usable name the groups are tried, and ids that are not positive are passed over:
        // 0 and -3 are skipped and 7 is the answer. If nothing usable remains the result is
        // nullopt, as in the next two checks.
        QCOMPARE(conversaAposEncaminhar({{" "}, {0, -3, 7}}), std::optional<qint64>(7));
        QCOMPARE(conversaAposEncaminhar({{}, {0}}), std::nullopt);
        QCOMPARE(conversaAposEncaminhar({}), std::nullopt);
    }

    void searchMatch_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("username"); // "-": none
        QTest::addColumn<bool>("matches");
        // The leading at signs are dropped and "Ana" is then found inside "Mariana", without
        // regard to case. A search with nothing left after this matches everything, as the next
        // two rows show.
        QTest::newRow("at signs then Ana") << "@@Ana" << "Mariana" << "-" << true;
        QTest::newRow("blank search") << "   " << "Qualquer" << "-" << true;
        QTest::newRow("only at signs") << " @@ " << "Qualquer" << "-" << true;
        QTest::newRow("by user name") << "bru" << "Bruno B" << "zz_bru" << true;
        // The blank in "b z" spans the end of the label and the start of the user name, so the two
        // are searched as one text, "Bruno B zz".
        QTest::newRow("across label and user name") << "b z" << "Bruno B" << "zz" << true;
        QTest::newRow("empty user name adds nothing") << "b " << "Bruno B" << "" << true;
        QTest::newRow("no match") << "carla" << "Bruno" << "bruno" << false;
        QTest::newRow("case") << "MARI" << "mariana" << "-" << true;
    }
    void searchMatch()
    {
        QFETCH(QString, search);
        QFETCH(QString, label);
        QFETCH(QString, username);
        QFETCH(bool, matches);
        QCOMPARE(forwardTargetMatches(search, label, username == "-" ? std::nullopt : std::optional<QString>(username)), matches);
    }

    void hiddenTargets()
    {
        // Both sides are trimmed and compared without case, so " Ana " meets "  ANA". The later
        // checks add that a blank name is not hidden even by a blank entry, and that whole names
        // must agree: "anabela" does not hide "ana".
        QVERIFY(destinoOculto(" Ana ", {"x", "  ANA"}));
        QVERIFY(!destinoOculto("ana", {}));
        QVERIFY(!destinoOculto("  ", {"", " "}));
        QVERIFY(!destinoOculto("ana", {"anabela"}));
    }

    void frequentIdsFromTheReply()
    {
        QList<QJsonObject> seven;
        for (int i = 1; i <= 7; ++i)
            seven << QJsonObject{{"conversation_id", i * 10}};
        // The seven entries carry ids 10 to 70; the list stops after five, in the order received.
        QCOMPARE(idsFrequentesDaResposta(seven), (QList<qint64>{10, 20, 30, 40, 50}));
        // Traced through: "12" as text is read as 12, id 0 falls back to the peer and gives the
        // conversation with bia, "x" and the blank peer give nothing, 12 comes again and is kept,
        // and 3.0 becomes 3. Six entries thus leave four ids, with duplicates still among them.
        QCOMPARE(idsFrequentesDaResposta({QJsonObject{{"conversation_id", "12"}},
                                          QJsonObject{{"conversation_id", 0}, {"peer", "  bia "}},
                                          QJsonObject{{"conversation_id", "x"}},
                                          QJsonObject{{"peer", "  "}},
                                          QJsonObject{{"conversation_id", 12}},
                                          QJsonObject{{"conversation_id", 3.0}}}),
                 (QList<qint64>{12, dmConversationId(u"bia"), 12, 3}));
    }

    void localRanking_data()
    {
        QTest::addColumn<QList<Uso>>("usos");
        QTest::addColumn<QList<qint64>>("ids");
        // Conversations 1 and 2 both have count 3, so the later time, 20 against 10, puts 2 first.
        // Conversation 3 has the latest time but a count of 0, and is dropped.
        QTest::newRow("ties by time") << QList<Uso>{{1, 3, 10}, {2, 3, 20}, {3, 0, 99}} << QList<qint64>{2, 1};
        // A count of 5 beats a count of 1 although its time is far older, and a negative count is
        // dropped like zero.
        QTest::newRow("count first") << QList<Uso>{{1, 1, 99}, {2, 5, 1}, {3, -1, 5}} << QList<qint64>{2, 1};
        QTest::newRow("at most five")
            << QList<Uso>{{1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}, {5, 5, 1}, {6, 6, 1}} << QList<qint64>{6, 5, 4, 3, 2};
        QTest::newRow("nothing") << QList<Uso>{} << QList<qint64>{};
    }
    void localRanking()
    {
        QFETCH(QList<Uso>, usos);
        QFETCH(QList<qint64>, ids);
        QCOMPARE(rankearFrequentes(usos), ids);
    }

    void sections()
    {
        const QList<DestinoOrdenavel> targets{{"u:a", 1, 50}, {"g:4", 4, 10}, {"u:b", 2, 90}, {"g:9", 9, 5}, {"u:c", 3, 0}};
        const SecoesDeDestinos s = dividirEmSecoes(targets, {9, 4});
        QCOMPARE(s.frequentes, (QList<DestinoOrdenavel>{{"g:9", 9, 5}, {"g:4", 4, 10}}));
        // The remaining targets are ordered by their last value, highest first: 90, 50, 0. Their
        // order in the input, where u:a came before u:b, does not matter.
        QCOMPARE(s.demais, (QList<DestinoOrdenavel>{{"u:b", 2, 90}, {"u:a", 1, 50}, {"u:c", 3, 0}}));

        // Id 4 is listed first and again last, yet 9 still comes before it, and g:4 appears once:
        // a repeated id must not duplicate its target.
        const SecoesDeDestinos repeated = dividirEmSecoes(targets, {4, 9, 4});
        QCOMPARE(repeated.frequentes, (QList<DestinoOrdenavel>{{"g:9", 9, 5}, {"g:4", 4, 10}}));
        QVERIFY(dividirEmSecoes(targets, {}).frequentes.isEmpty());
    }

    void frequentRecipients()
    {
        auto api = container().read(frequentesApiProvider);
        auto db = container().read(appDatabaseProvider);
        const qint64 now = m_rig->clock->nowMs();
        const qint64 day = 24LL * 60 * 60 * 1000;
        int id = 1;
        // Stores one text message in the local database. The shared counter gives each call a
        // fresh id, which keeps the rows distinct.
        const auto sent = [&](qint64 conversation, qint64 at, const char* sender = "ana") {
            awaitTask(db->insertMessage(CacheWriteMaps::message({{"id", id++}, {"conversation_id", conversation},
                {"sender", sender}, {"message", "oi"}, {"msg_type", "text"}, {"timestamp", at}})));
        };
        sent(5, now - day);
        sent(5, now - 2 * day);
        sent(6, now - 3 * day);
        // Conversations 5 and 6 now have two sends each; the latest to 6 is half a day old and the
        // latest to 5 a full day, so 6 ranks first.
        sent(6, now - day / 2);
        sent(7, now - 100 * day); // too old
        // Written by bruno, so conversation 8 must not show up among ana's frequent ones.
        sent(8, now - day, "bruno");

        // Without a list at the server: the user's own sends.
        QCOMPARE(awaitTask(pickerFrequentIds(api, db, QString("ANA"), now)), (QList<qint64>{6, 5}));
        // Without a user name there is nobody whose sends could be counted, so the result is empty
        // despite the stored messages.
        QCOMPARE(awaitTask(pickerFrequentIds(api, db, std::nullopt, now)), QList<qint64>{});
        // The server's list wins.
        state().frequentTargets.insert("ana", QJsonArray{QJsonObject{{"conversation_id", 44}}, 3, QJsonObject{{"peer", "bruno"}}});
        // The server's list has three entries, but the bare number 3 is not an object and is left
        // out.
        QCOMPARE(awaitTask(api->listar()).size(), 2);
        QCOMPARE(awaitTask(pickerFrequentIds(api, db, QString("ana"), now)), (QList<qint64>{44, dmConversationId(u"bruno")}));
    }

    void frequentListNeverFails_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("not a list") << "object";
        QTest::newRow("not an object") << "array";
        QTest::newRow("refused") << "403";
        QTest::newRow("server failure") << "503";
        QTest::newRow("dropped connection") << "drop";
        QTest::newRow("signed out") << "401";
    }
    void frequentListNeverFails()
    {
        QFETCH(QString, reply);
        // The server does have a list to give, so an empty result below has to come from the
        // failure and not from a lack of data.
        state().frequentTargets.insert("ana", QJsonArray{QJsonObject{{"conversation_id", 44}}});
        const QString path = "/api/frequent_targets.php";
        if (reply == "object")
            server().handle(path, [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonObject{{"frequentes", 4}}); });
        else if (reply == "array")
            server().handle(path, [](const FakeRequest&, FakeServerState&) { return FakeResponse::json(QJsonArray{QJsonObject{}}); });
        else if (reply == "403")
            server().handle(path, [](const FakeRequest&, FakeServerState& s) {
                // The refusal carries a perfectly readable list, which shows that the status is
                // honoured before the body.
                return FakeResponse::json(QJsonObject{{"frequentes", s.frequentTargets.value("ana")}}, 403);
            });
        else if (reply == "503")
            server().injectFault(path, {.status = 503});
        else if (reply == "drop")
            server().injectFault(path, {.drop = true});
        else
            state().actingUser.clear();
        auto api = container().read(frequentesApiProvider);
        // listar() has to answer with an empty list; an exception would come out of awaitTask()
        // and fail the row.
        QVERIFY(awaitTask(api->listar()).isEmpty());
    }
};

// Because the Q_OBJECT class is defined in a .cpp file, moc's output has to be included after it,
// as below; without that the meta-object code would be missing at link time.
KOVA_TEST_GUILESS_MAIN(TestForwardTargets)
#include "tst_forward_targets.moc"
