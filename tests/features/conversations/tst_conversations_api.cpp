/*
 * Runs the conversations API client against a fake chat server and checks both directions: how
 * replies become a snapshot or an exception, and which bytes go out for each action. A fresh rig
 * and client are built for each test, and replies come either from the server's own sidebar state
 * or from a handler set for one path. Failures fall into two kinds: a SidebarActionException
 * carrying text to show, and an HttpError for 5xx replies and dropped connections. Most tests
 * reduce these to an optional string, so a table row can name the expected outcome.
 */
#include "core/errors/http_error.h"
#include "data/http/sessionless_api_client_provider.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/domain/sidebar_action_exception.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QJsonArray>
#include <QTest>


namespace {

/// The failure of a task: the SidebarActionException's message, "HttpError" for a failure
/// of the HTTP client, or nothing when it succeeded.
std::optional<QString> failureOf(QCoro::Task<> task)
{
    // Awaiting the task rethrows what it threw. Only these two exception types are turned into
    // text; another type leaves this helper and reaches the test.
    try {
        awaitTask(std::move(task));
    } catch (const SidebarActionException& e) {
        return e.message();
    } catch (const HttpError&) {
        return QStringLiteral("HttpError");
    }
    return std::nullopt;
}

} // namespace

class TestConversationsApi : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Declared after the rig, so it is destroyed first. The client is built from a provider in the
    // rig's container and must not outlive it, which is also why cleanup() resets it first.
    std::unique_ptr<ConversationsApi> m_api;

    FakeChatServer& server() { return *m_rig->server; }
    ConversationsApi& api() { return *m_api; }
    // Needs at least one earlier action request, since last() must not be called on an empty list.
    QByteArray lastActionBody() { return server().requestsTo(ConversationsApi::actionPath).last().body; }

private slots:
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        m_api = std::make_unique<ConversationsApi>(m_rig->container->read(sessionlessApiClientProvider));
    }
    void cleanup()
    {
        m_api.reset();
        m_rig.reset();
    }

    void fetchConcatenatesTheFourArraysInOrder()
    {
        // The reply mixes valid and malformed entries to show that a bad one is skipped without
        // failing the fetch. The numbers, strings and nulls inside the arrays are dropped, and
        // archived_dms, being a string, counts as no rows.
        const QJsonObject reply{
            {"success", false}, // not read on a 2xx reply
            {"archived_groups", QJsonArray{QJsonObject{{"title", "ag"}}}},
            {"groups", QJsonArray{QJsonObject{{"title", "g1"}}, 7, "x", QJsonObject{{"title", "g2"}}}},
            {"archived_dms", "not a list"},
            {"dms", QJsonArray{QJsonObject{{"title", "d1"}}, QJsonValue()}},
            {"custom_lists",
             QJsonArray{QJsonObject{{"id", 3}, {"title", "Trabalho"}, {"items", QJsonArray{"dm:ana", " dm:ana ", "", QJsonValue(), "group:9"}}},
                        QJsonObject{{"id", 0}, {"title", "zero"}},
                        QJsonObject{{"id", "5"}, {"title", "texto"}},
                        QJsonObject{{"id", -2}},
                        QJsonObject{{"id", "abc"}},
                        "not an object"}},
        };
        server().handle(ConversationsApi::sidebarPath, FakeChatServer::replyWith(FakeResponse::json(reply)));

        const SidebarSnapshot snapshot = awaitTask(api().fetchSidebar());
        QStringList titles;
        for (const QJsonObject& row : snapshot.rows)
            titles << row.value("title").toString();
        // The result follows a fixed order, not the order of the keys above: dms, groups, archived
        // dms, archived groups. Here the third group is empty, so ag comes directly after g2.
        QCOMPARE(titles, (QStringList{"d1", "g1", "g2", "ag"}));

        // Of the six entries two survive. The id 3 is taken as it is and the text "5" is read as a
        // number, while 0, -2, "abc" and the plain string are dropped.
        QCOMPARE(snapshot.customLists.size(), 2);
        QCOMPARE(snapshot.customLists[0].id(), 3);
        // Items are trimmed before duplicates are removed, so " dm:ana " merges with the first
        // entry. The empty string and the null disappear.
        QCOMPARE(snapshot.customLists[0].items(), (QStringList{"dm:ana", "group:9"}));
        QCOMPARE(snapshot.customLists[1].id(), 5);

        const FakeRequest request = server().requestsTo(ConversationsApi::sidebarPath).last();
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(request.query.isEmpty());
    }

    // The fake server files each row under the array of its kind and archive state.
    void fetchFromTheServersState()
    {
        FakeSidebar& sidebar = server().state().sidebar;
        // Rows are added in the reverse of the expected order, so the assertion cannot pass by
        // insertion order alone. The archive flag is given once as a boolean and once as the text
        // "1", and both must count as archived.
        sidebar.addGroup(9, "Arquivado").insert("is_archived", true);
        sidebar.addDm("bob", "Bob").insert("is_archived", "1");
        sidebar.addGroup(10, "Equipe");
        sidebar.addDm("ana", "Ana");
        sidebar.addCustomList("Trabalho", {"dm:ana"});
        const SidebarSnapshot snapshot = awaitTask(api().fetchSidebar());
        QStringList titles;
        for (const QJsonObject& row : snapshot.rows)
            titles << row.value("title").toString();
        QCOMPARE(titles, (QStringList{"Ana", "Equipe", "Bob", "Arquivado"}));
        QCOMPARE(snapshot.customLists.size(), 1);
        QCOMPARE(snapshot.customLists.first().toString(), u"CustomList(id: 1, title: Trabalho, items: 1)"_qs);
    }

    void fetchWithoutBodyIsAnEmptySidebar_data()
    {
        QTest::addColumn<QByteArray>("body");
        // An empty body and a JSON null both mean a sidebar without rows. That sets them apart
        // from a 2xx reply with a page or a list, which fetchFailures expects to be an error.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("null") << QByteArray("null");
    }
    void fetchWithoutBodyIsAnEmptySidebar()
    {
        QFETCH(QByteArray, body);
        server().handle(ConversationsApi::sidebarPath, FakeChatServer::replyWith(FakeResponse::text(body, 200, "application/json")));
        const SidebarSnapshot snapshot = awaitTask(api().fetchSidebar());
        QVERIFY(snapshot.rows.isEmpty());
        QVERIFY(snapshot.customLists.isEmpty());
    }

    void fetchFailures_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4xx with error") << FakeResponse::json(QJsonObject{{"error", "  Sessão expirada \n"}}, 403)
                                        << "Sessão expirada";
        // An error text that is blank after trimming counts as missing, so the generic message
        // with the status code takes its place.
        QTest::newRow("4xx with blank error") << FakeResponse::json(QJsonObject{{"error", "  "}}, 404)
                                              << "Não foi possível carregar suas conversas (HTTP 404).";
        QTest::newRow("4xx, not json") << FakeResponse::text("<html>", 400)
                                       << "Não foi possível carregar suas conversas (HTTP 400).";
        // A 2xx status is not enough: the body must also be a JSON object, otherwise the fetch
        // fails with the status in its message.
        QTest::newRow("2xx html page") << FakeResponse::text("<html>login</html>", 200, "text/html")
                                       << "Não foi possível carregar suas conversas (HTTP 200).";
        QTest::newRow("2xx json list") << FakeResponse::json(QJsonArray{1, 2}, 200)
                                       << "Não foi possível carregar suas conversas (HTTP 200).";
        // For a 5xx the server's own error text is not used, and the failure stays an HttpError.
        QTest::newRow("5xx") << FakeResponse::json(QJsonObject{{"error", "boom"}}, 502) << "HttpError";
    }
    void fetchFailures()
    {
        QFETCH(FakeResponse, response);
        QFETCH(QString, expected);
        server().handle(ConversationsApi::sidebarPath, FakeChatServer::replyWith(response));
        // fetchSidebar() returns a task with a value, which failureOf() cannot take, so the same
        // mapping is written out here. If nothing is thrown, failure stays empty and the
        // comparison fails.
        std::optional<QString> failure;
        try {
            (void)awaitTask(api().fetchSidebar());
        } catch (const SidebarActionException& e) {
            failure = e.message();
        } catch (const HttpError&) {
            failure = QStringLiteral("HttpError");
        }
        QCOMPARE(failure, std::optional<QString>(expected));
    }

    // Bodies go out as JSON with their keys in a fixed order.
    void requestBodies()
    {
        // No handler is set here, so the fake server answers from its state. The DM, the group and
        // the list are created first so that the actions below have something to act on.
        server().state().sidebar.addDm("ana", "Ana");
        server().state().sidebar.addGroup(9, "Equipe");
        const qint64 list = server().state().sidebar.addCustomList("Trabalho");

        QCOMPARE(failureOf(api().sidebarAction("pin", "dm:ana")), std::nullopt);
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"pin","alvo":"dm:ana"})"));
        const FakeRequest pin = server().requestsTo(ConversationsApi::actionPath).last();
        QCOMPARE(pin.method, QByteArray("POST"));
        QCOMPARE(pin.header("Content-Type"), QByteArray("application/json"));

        QCOMPARE(failureOf(api().addCustomListItem(list, "group:9")), std::nullopt);
        // The bodies are compared as raw bytes, so key order matters. Here list_id comes before
        // alvo, while sidebarAction() below puts alvo first. QJsonObject sorts its keys and could
        // not produce this order.
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"custom_list_add_item","list_id":1,"alvo":"group:9"})"));

        QCOMPARE(failureOf(api().sidebarAction("custom_list_remove_item", "group:9", list)), std::nullopt);
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"custom_list_remove_item","alvo":"group:9","list_id":1})"));

        QCOMPARE(failureOf(api().createCustomList(" Família \"1\" ")), std::nullopt);
        // The title goes out with its outer blanks, its quotes escaped and í as the UTF-8 bytes C3
        // AD. A raw string literal would not interpret the \x escapes, hence the ordinary one.
        QCOMPARE(lastActionBody(), QByteArray("{\"acao\":\"custom_list_create\",\"titulo\":\" Fam\xc3\xadlia \\\"1\\\" \"}"));

        // Deletion comes last because the add and remove calls above still need the list.
        QCOMPARE(failureOf(api().deleteCustomList(list)), std::nullopt);
        QCOMPARE(lastActionBody(), QByteArray(R"({"acao":"custom_list_delete","list_id":1})"));
    }

    void markReadTarget_data()
    {
        QTest::addColumn<std::optional<QString>>("peer");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("peer") << std::optional<QString>("ana") << QByteArray(R"({"acao":"marcar_lida","alvo":"dm:ana"})");
        // An empty peer is treated like a missing one: the target falls back to the conversation
        // id, giving group:9 instead of a bare "dm:".
        QTest::newRow("empty peer") << std::optional<QString>("") << QByteArray(R"({"acao":"marcar_lida","alvo":"group:9"})");
        QTest::newRow("no peer") << std::optional<QString>() << QByteArray(R"({"acao":"marcar_lida","alvo":"group:9"})");
    }
    void markReadTarget()
    {
        QFETCH(std::optional<QString>, peer);
        QFETCH(QByteArray, body);
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(FakeResponse::json(QJsonObject{{"success", true}})));
        QCOMPARE(failureOf(api().markRead(9, peer)), std::nullopt);
        QCOMPARE(lastActionBody(), body);
    }

    // Success needs both a 2xx status and "success" exactly true.
    void actionOutcome_data()
    {
        QTest::addColumn<FakeResponse>("response");
        QTest::addColumn<std::optional<QString>>("failure");
        // Taking a QJsonValue lets the rows pass either an object or an array as the body.
        const auto json = [](const QJsonValue& v, int status = 200) { return FakeResponse::json(v, status); };
        QTest::newRow("2xx success") << json(QJsonObject{{"success", true}}) << std::optional<QString>();
        QTest::newRow("201 success") << json(QJsonObject{{"success", true}}, 201) << std::optional<QString>();
        QTest::newRow("success false with error")
            << json(QJsonObject{{"success", false}, {"error", " Sem permissão "}}) << std::optional<QString>("Sem permissão");
        // The text "true" and the number 1 are both refused; only a JSON boolean counts as
        // success.
        QTest::newRow("success as text") << json(QJsonObject{{"success", "true"}})
                                         << std::optional<QString>("A ação da lista falhou (HTTP 200).");
        QTest::newRow("success as 1") << json(QJsonObject{{"success", 1}})
                                      << std::optional<QString>("A ação da lista falhou (HTTP 200).");
        QTest::newRow("no success key") << json(QJsonObject{}) << std::optional<QString>("A ação da lista falhou (HTTP 200).");
        QTest::newRow("list body") << json(QJsonArray{true}) << std::optional<QString>("A ação da lista falhou (HTTP 200).");
        QTest::newRow("not json") << FakeResponse::text("ok") << std::optional<QString>("A ação da lista falhou (HTTP 200).");
        QTest::newRow("4xx claiming success") << json(QJsonObject{{"success", true}}, 403)
                                              << std::optional<QString>("A ação da lista falhou (HTTP 403).");
        // On a failed status the error text wins over the generic message, even when the body also
        // claims success.
        QTest::newRow("4xx with error") << json(QJsonObject{{"success", true}, {"error", "Bloqueado"}}, 409)
                                        << std::optional<QString>("Bloqueado");
        QTest::newRow("5xx") << json(QJsonObject{{"success", true}}, 500) << std::optional<QString>("HttpError");
    }
    void actionOutcome()
    {
        QFETCH(FakeResponse, response);
        QFETCH(std::optional<QString>, failure);
        server().handle(ConversationsApi::actionPath, FakeChatServer::replyWith(response));
        QCOMPARE(failureOf(api().sidebarAction("pin", "dm:ana")), failure);
    }

    void transportFailurePassesThrough()
    {
        // The connection is dropped without a reply, so there is no status or body to build a
        // message from and the client's HttpError reaches the caller unchanged.
        server().injectFault(ConversationsApi::actionPath, {.drop = true});
        QCOMPARE(failureOf(api().sidebarAction("pin", "dm:ana")), std::optional<QString>("HttpError"));
    }
};

KOVA_TEST_GUILESS_MAIN(TestConversationsApi)
#include "tst_conversations_api.moc"
