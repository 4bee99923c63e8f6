/*
 * Runs the broadcast list parser and repository against a fake chat server and compares values,
 * error texts and request bytes. init() builds a fresh rig for each test, holding the server, its
 * state and the container the repository is read from. A test sets replies or faults first, then
 * awaits a repository call, then checks the Result or the recorded request. Rows for the
 * data-driven tests come from the slot of the same name ending in _data. Tests that set no reply,
 * such as createReadAndSend(), rely on the fake server's own handling of lists.
 */
#include "core/json/json_type_error.h"
#include "features/broadcast/data/broadcast_providers.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"

#include <QJsonArray>
#include <QTest>

// Broadcast lists data: the strict reading of a list, the two endpoints through the
// repository against the fake chat server, and the failure texts.
class TestBroadcastData : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;

    // Usable only between init() and cleanup(), since the rig pointer is null outside a running
    // test. The same holds for state() and repo().
    FakeChatServer& server() { return *m_rig->server; }
    FakeServerState& state() { return m_rig->server->state(); }
    BroadcastRepository& repo() { return *m_rig->container->read(broadcastRepositoryProvider); }

    // Must run before the repository call it is meant for. The reply is tied to the path alone, so
    // one set on broadcast_lists.php answers list(), get() and create() alike.
    void replyOn(const QString& path, FakeResponse response) { server().handle(path, FakeChatServer::replyWith(response)); }

private slots:
    // Qt Test calls this before each test function and again before each data row, so replies,
    // recorded requests and stored lists do not carry over from row to row.
    void init()
    {
        m_rig = std::make_unique<ServerTestRig>();
        state().actingUser = "ana";
        // The names that later appear as members are registered beside the acting user, with empty
        // records.
        for (const char* user : {"ana", "bruno", "carla"})
            state().users.insert(user, QJsonObject{});
    }
    void cleanup() { m_rig.reset(); }

    void parsing_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<qint64>("size"); // -1: memberCount absent
        // Tells whether memberCount is set. When it is not, size() is expected to be the number of
        // members kept, so the size column holds 0 or that number and not a marker for absence.
        QTest::addColumn<bool>("hasCount");
        // The server's count wins over the names listed: two members but a member_count of 5 give
        // a size of 5.
        QTest::newRow("complete") << QJsonObject{{"id", 3}, {"title", "Amigos"}, {"members", QJsonArray{"ana", "bia"}}, {"member_count", 5}}
                                  << qint64(3) << "Amigos" << QStringList{"ana", "bia"} << qint64(5) << true;
        QTest::newRow("name when no title") << QJsonObject{{"id", 1}, {"name", "Time"}} << qint64(1) << "Time" << QStringList{} << qint64(0) << false;
        // A null title counts as absent and lets name take over. The missing id reads as 0, so
        // absence is accepted where a wrong type is not (see strictNumbers).
        QTest::newRow("name when title is null") << QJsonObject{{"title", QJsonValue::Null}, {"name", "Time"}} << qint64(0) << "Time"
                                                 << QStringList{} << qint64(0) << false;
        QTest::newRow("neither title nor name") << QJsonObject{} << qint64(0) << "" << QStringList{} << qint64(0) << false;
        QTest::newRow("numeric title as text") << QJsonObject{{"title", 42}} << qint64(0) << "42" << QStringList{} << qint64(0) << false;
        // Of five elements the empty text, the number 7 and the object are dropped, which leaves
        // two names and a size of 2. A number is not turned into text here, unlike the title 42 in
        // the row above.
        QTest::newRow("members keep non-empty texts only")
            << QJsonObject{{"members", QJsonArray{"ana", "", 7, QJsonObject{}, "bia"}}} << qint64(0) << "" << QStringList{"ana", "bia"}
            << qint64(2) << false;
        QTest::newRow("members not a list") << QJsonObject{{"members", "ana"}} << qint64(0) << "" << QStringList{} << qint64(0) << false;
        // Fractions are cut, not rounded: 3.9 gives 3 and 7.8 gives 7.
        QTest::newRow("count truncated") << QJsonObject{{"member_count", 3.9}, {"id", 7.8}} << qint64(7) << "" << QStringList{} << qint64(3)
                                         << true;
        // A null member_count is treated as missing, so the size falls back to the two members and
        // memberCount stays unset.
        QTest::newRow("null count") << QJsonObject{{"member_count", QJsonValue::Null}, {"members", QJsonArray{"a", "b"}}} << qint64(0) << ""
                                    << QStringList{"a", "b"} << qint64(2) << false;
    }
    void parsing()
    {
        QFETCH(QJsonObject, json);
        QFETCH(qint64, id);
        QFETCH(QString, title);
        QFETCH(QStringList, members);
        QFETCH(qint64, size);
        QFETCH(bool, hasCount);
        const BroadcastList list = BroadcastList::fromJson(json);
        QCOMPARE(list.id, id);
        QCOMPARE(list.title, title);
        QCOMPARE(list.members, members);
        // Checked apart from size(), because a size of 2 looks the same whether it came from the
        // server's count or from the members.
        QCOMPARE(list.memberCount.has_value(), hasCount);
        QCOMPARE(list.size(), size);
    }

    void strictNumbers_data()
    {
        QTest::addColumn<QJsonObject>("json");
        // A text is refused even when it holds digits, and a boolean does not pass for 0 or 1.
        // Null and missing keys are the accepted forms of absence, covered by the parsing rows.
        QTest::newRow("id as text") << QJsonObject{{"id", "3"}};
        QTest::newRow("id as boolean") << QJsonObject{{"id", true}};
        QTest::newRow("count as text") << QJsonObject{{"id", 3}, {"member_count", "2"}};
        QTest::newRow("count as list") << QJsonObject{{"member_count", QJsonArray{}}};
    }
    void strictNumbers()
    {
        QFETCH(QJsonObject, json);
        // Any other exception type fails the row too, so callers may rely on catching
        // JsonTypeError.
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BroadcastList::fromJson(json));
    }

    // The reads judge a reply by its body only; a bad element fails the whole list.
    void listReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<int>("count"); // -1: an Err
        QTest::addColumn<QString>("error");
        // Elements that are not objects are passed over: of four elements, 5 and "x" go and two
        // lists remain. An object with a bad field is handled differently, as the last row shows.
        QTest::newRow("two lists, other elements skipped")
            << 200 << QJsonValue(QJsonObject{{"lists", QJsonArray{QJsonObject{{"id", 1}}, 5, "x", QJsonObject{{"id", 2}}}}}) << 2 << "";
        QTest::newRow("null error accepted") << 200 << QJsonValue(QJsonObject{{"error", QJsonValue::Null}, {"lists", QJsonArray{}}}) << 0
                                             << "";
        // The 404 is ignored because the body holds lists and no error.
        QTest::newRow("404 with lists accepted") << 404 << QJsonValue(QJsonObject{{"lists", QJsonArray{}}}) << 0 << "";
        // A lists value of the wrong type reads as no lists, not as a failure.
        QTest::newRow("lists as an object") << 200 << QJsonValue(QJsonObject{{"lists", QJsonObject{}}}) << 0 << "";
        QTest::newRow("error text") << 403 << QJsonValue(QJsonObject{{"error", "Proibido"}}) << -1 << "Falha ao listar transmissões: Proibido";
        // For these reads the presence of an error text is what counts, even an empty one, so the
        // message ends right after the colon and space.
        QTest::newRow("empty error text") << 200 << QJsonValue(QJsonObject{{"error", ""}}) << -1 << "Falha ao listar transmissões: ";
        QTest::newRow("body a list") << 200 << QJsonValue(QJsonArray{}) << -1 << "Resposta inesperada ao listar transmissões.";
        // The text id "2" breaks the strict reading of the second element, and the good first
        // element is lost with it. The caller gets the fixed text, without any detail of the
        // cause.
        QTest::newRow("one malformed id") << 200
                                          << QJsonValue(QJsonObject{{"lists", QJsonArray{QJsonObject{{"id", 1}}, QJsonObject{{"id", "2"}}}}})
                                          << -1 << "Falha ao listar transmissões.";
    }
    void listReplies()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(int, count);
        QFETCH(QString, error);
        // The row's body is a QJsonValue, so the matching json() overload is picked here. A body
        // that is neither list nor object would become an empty object through toObject().
        replyOn("/api/broadcast_lists.php", body.isArray() ? FakeResponse::json(body.toArray(), status)
                                                           : FakeResponse::json(body.toObject(), status));
        // Only the malformed row ends in this exact text, and it also logs a warning. The
        // expectation must be registered before the call, and Qt Test fails the row if the warning
        // never comes.
        if (error == "Falha ao listar transmissões.")
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^broadcast\\.list failed"));
        const Result<QList<BroadcastList>> lists = awaitTask(repo().list());
        if (count < 0) {
            QVERIFY(!lists.isOk());
            QCOMPARE(lists.error(), error);
        } else {
            QVERIFY(lists.isOk());
            QCOMPARE(lists.value().size(), count);
        }
    }

    void getNeedsAListObject()
    {
        // An empty array under "list" is refused just as a missing key would be reported: get()
        // needs an object there and does not return an empty list in its place.
        replyOn("/api/broadcast_lists.php", FakeResponse::json(QJsonObject{{"list", QJsonArray{}}}));
        const Result<BroadcastList> list = awaitTask(repo().get(3));
        QVERIFY(!list.isOk());
        QCOMPARE(list.error(), QStringLiteral("Resposta sem campo list."));
    }

    // A write the server refused, or a created list without an id, is never taken for done.
    void writeReplies_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<qint64>("id"); // 0 with an error: an Err
        QTest::addColumn<QString>("error");
        QTest::newRow("create ok") << "create" << 200 << QJsonObject{{"id", 9}} << qint64(9) << "";
        QTest::newRow("create without id") << "create" << 200 << QJsonObject{} << qint64(0) << "Resposta inesperada ao criar lista.";
        // An id of 0 is handled like a missing one, even with a 201, because create() must hand
        // back an id that can be read afterwards.
        QTest::newRow("create with id 0") << "create" << 201 << QJsonObject{{"id", 0}} << qint64(0) << "Resposta inesperada ao criar lista.";
        QTest::newRow("create 400 with a text") << "create" << 400 << QJsonObject{{"error", "Nome curto"}} << qint64(0)
                                                << "Falha ao criar lista: Nome curto";
        // The body carries a usable id, yet the 403 decides. Writes look at the status, unlike the
        // reads above, which accept a 404 with lists.
        QTest::newRow("create 403 without a text") << "create" << 403 << QJsonObject{{"id", 4}} << qint64(0) << "Falha ao criar lista.";
        QTest::newRow("send ok") << "send" << 200 << QJsonObject{{"id", 12}} << qint64(12) << "";
        // send() does not need an id to succeed and answers 0 without one, whereas create() fails
        // on the same lack.
        QTest::newRow("send ok without id") << "send" << 200 << QJsonObject{{"ok", true}} << qint64(0) << "";
        QTest::newRow("send 404 without a text") << "send" << 404 << QJsonObject{} << qint64(0) << "Falha ao enviar transmissão.";
        QTest::newRow("send 429 with a text") << "send" << 429 << QJsonObject{{"error", "Devagar"}} << qint64(0)
                                              << "Falha ao enviar transmissão: Devagar";
    }
    void writeReplies()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QJsonObject, body);
        QFETCH(qint64, id);
        QFETCH(QString, error);
        replyOn(operation == "create" ? "/api/broadcast_lists.php" : "/api/broadcast_send.php", FakeResponse::json(body, status));
        const Result<qint64> answer =
            operation == "create" ? awaitTask(repo().create("Lista", {"bruno"})) : awaitTask(repo().send("n-1", 5, "Oi"));
        // An empty error text marks a row that must succeed. The id column is compared only for
        // those rows, so the 0 in failing rows is never looked at.
        QCOMPARE(answer.isOk(), error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(answer.value(), id);
        else
            QCOMPARE(answer.error(), error);
    }

    void transportFailuresGiveTheFixedTexts_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("text");
        QTest::newRow("list") << "list" << "Falha ao listar transmissões.";
        QTest::newRow("get") << "get" << "Falha ao ler lista.";
        QTest::newRow("create") << "create" << "Falha ao criar lista.";
        QTest::newRow("send") << "send" << "Falha ao enviar transmissão.";
    }
    void transportFailuresGiveTheFixedTexts()
    {
        QFETCH(QString, operation);
        QFETCH(QString, text);
        // Both endpoints fail, so the row need not say which path its operation uses.
        for (const char* path : {"/api/broadcast_lists.php", "/api/broadcast_send.php"})
            server().injectFault(path, {.status = 503});
        // The pattern wants the operation's name at the start and HttpError on the second line of
        // the warning. As an expected message that never arrives fails the test, this also checks
        // that each failure is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^broadcast\\." + operation + " failed\\n  error: HttpError"));
        QString error;
        // The four calls return different Result types, so each branch keeps only the error text,
        // which is what they have in common.
        if (operation == "list")
            error = awaitTask(repo().list()).error();
        else if (operation == "get")
            error = awaitTask(repo().get(1)).error();
        else if (operation == "create")
            error = awaitTask(repo().create("L", {"bruno"})).error();
        else
            error = awaitTask(repo().send("n", 1, "Oi")).error();
        QCOMPARE(error, text);
    }

    // The bodies, byte for byte: their keys in the server's order.
    void bodiesOnTheWire_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        // QJsonObject would sort the keys and put members before title, so the body is compared as
        // bytes. The members also stay in the order given, carla before bruno.
        QTest::newRow("create") << "create" << "/api/broadcast_lists.php"
                                << QByteArray(R"({"title":"Família","members":["carla","bruno"]})");
        // The nonce is the first argument of send() but the last key of the body. Sorted keys
        // would have put it first.
        QTest::newRow("send") << "send" << "/api/broadcast_send.php"
                              << QByteArray(R"({"list_id":9,"message":"Olá a todos","client_nonce":"nonce-1"})");
    }
    void bodiesOnTheWire()
    {
        QFETCH(QString, operation);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // One reply serves both operations, as create() needs an id other than 0 to succeed.
        replyOn(path, FakeResponse::json(QJsonObject{{"id", 9}}));
        if (operation == "create")
            QVERIFY(awaitTask(repo().create("Família", {"carla", "bruno"})).isOk());
        else
            QVERIFY(awaitTask(repo().send("nonce-1", 9, "Olá a todos")).isOk());
        // With no recorded request, value(0) gives a default FakeRequest, so the comparisons below
        // fail cleanly instead of reading past the end.
        const FakeRequest sent = server().requestsTo(path).value(0);
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("Content-Type"), QByteArray("application/json"));
    }

    // Against the fake server's own lists: a list made is read back, and a send reaches it.
    void createReadAndSend()
    {
        // No reply is set on the path, so the fake server stores the list itself and picks the id
        // that the next call reads back.
        const Result<qint64> created = awaitTask(repo().create("Família", {"carla", "bruno"}));
        QVERIFY(created.isOk());
        const Result<BroadcastList> read = awaitTask(repo().get(created.value()));
        QVERIFY(read.isOk());
        QCOMPARE(read.value().title, QStringLiteral("Família"));
        // The members come back in the order they were sent, and the acting user is not added to
        // them.
        QCOMPARE(read.value().members, (QStringList{"carla", "bruno"}));
        QCOMPARE(awaitTask(repo().list()).value().size(), 1);

        QVERIFY(awaitTask(repo().send("nonce-1", created.value(), "Olá")).isOk());
        // Looks into the server's state, since an Ok from send() alone would not show that the
        // broadcast was recorded.
        QCOMPARE(state().broadcasts.sends.size(), 1);
    }

    void providersKeepTheirFirstAnswerUntilRefreshed()
    {
        auto& container = *m_rig->container;
        const auto first = container.read(broadcastListsProvider);
        QVERIFY(awaitTask(first->result()).isEmpty());
        // The repository writes to the server without touching the provider, which is why the next
        // read still gives the old answer.
        QVERIFY(awaitTask(repo().create("Nova", {"bruno"})).isOk());
        QCOMPARE(container.read(broadcastListsProvider), first); // still the first answer
        // After this the next read builds a new object, which fetches again and finds the one
        // list. Code that creates a list has to invalidate the provider if it wants the change
        // shown.
        container.invalidate(broadcastListsProvider);
        QCOMPARE(awaitTask(container.read(broadcastListsProvider)->result()).size(), 1);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is declared in a .cpp file.
KOVA_TEST_GUILESS_MAIN(TestBroadcastData)
#include "tst_broadcast_data.moc"
